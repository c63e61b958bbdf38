/*
 * Lays out JSON with // comments in one fixed style without changing what it says. formatContent
 * first parses the text for its meaning, then has Reader build a tree of Nodes and Items that
 * keeps scalars and keys as written and ties each kept comment to a place. Writer walks that tree
 * and puts a node on one line where it fits in kWidth, else breaks it up, asking flatWidth at each
 * level. The result is parsed again and returned only if its meaning equals the first. The tree
 * must be complete before the first width is asked, because widths are cached in the nodes.
 */
#include "platform/content/ContentFormat.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentLimits.h"
#include "platform/core/MessageText.h"

namespace cb::content {

namespace {

struct Node;

// One member of an object or one element of a list, with the comments that travel with it. Item
// and Node hold each other, hence the declaration above and the pointer here.
struct Item {
    std::string key;  // as written, quotes included; empty in a list
    std::unique_ptr<Node> value;
    std::vector<std::string> before;  // comment lines above it
    std::string after;                // a comment at the end of its line
    bool blankBefore = false;
};

// The largest std::size_t, so it must be tested before it enters a sum: kHasComments + 1 wraps to
// 0 and would seem to fit on a line.
constexpr std::size_t kHasComments = std::string::npos;

struct Node {
    enum Kind { Scalar, Object, List } kind = Scalar;
    std::string text;  // a scalar as written
    std::vector<Item> items;
    std::vector<std::string> closing;  // comment lines before the closing bracket
    bool blankBeforeClosing = false;
    // Its width on one line (kHasComments when it holds a comment), worked out once: the writer
    // asks at every level, and a deep file would otherwise be walked once per level above.
    mutable std::optional<std::size_t> flatWidth;
};

// A recursive descent over `text_`, which is a view: the caller's text must outlive the reader. It
// does not judge scalars (`tru` would pass as one), so it relies on parseJson having accepted the
// text first.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The document: comments above the value, the value, comments after it.
    bool document(std::vector<std::string>& head, std::unique_ptr<Node>& root, std::vector<std::string>& tail) {
        bool blank = false;
        skip(head, blank);
        root = value();
        if (!root) return false;
        std::string trailing;
        // A comment on the line where the value ends becomes the first of `tail`, and so gets a
        // line of its own in the layout.
        if (takeTrailing(trailing)) tail.push_back(trailing);
        skip(tail, blank);
        if (pos_ != text_.size()) return fail("text after the end of the document");
        return true;
    }

    std::string problem() const { return problem_; }

private:
    bool fail(std::string what) {
        // The first problem stays: callers further up may fail in turn, but the line and words of
        // the innermost one are what the user needs.
        if (problem_.empty()) problem_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }

    // Whitespace and own-line comments; `blank` tells whether an empty line was passed.
    void skip(std::vector<std::string>& comments, bool& blank) {
        int newlines = 0;
        blank = false;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                // Lines are counted here alone. That holds because comments stop before their '\n'
                // and a text may not contain one, so each line end passes through this loop.
                ++line_;
                if (++newlines >= 2) blank = true;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                std::size_t end = text_.find('\n', pos_);
                if (end == std::string_view::npos) end = text_.size();
                std::string comment(text_.substr(pos_, end - pos_));
                while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\r')) comment.pop_back();
                comments.push_back(comment);
                pos_ = end;
                // The comment's own line end then counts as the first newline, so it takes an
                // empty line to reach two. `blank` is not reset: an empty line before or after the
                // comment marks the whole run.
                newlines = 0;
            } else {
                break;
            }
        }
    }

    // A `//` comment on the rest of the current line.
    bool takeTrailing(std::string& comment) {
        // A local position, so that when no comment is found nothing is consumed and skip still
        // sees the whitespace.
        std::size_t p = pos_;
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r')) ++p;
        if (text_.substr(p, 2) != "//") return false;
        std::size_t end = text_.find('\n', p);
        if (end == std::string_view::npos) end = text_.size();
        comment = std::string(text_.substr(p, end - p));
        while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\r')) comment.pop_back();
        pos_ = end;
        return true;
    }

    std::unique_ptr<Node> value() {
        if (pos_ >= text_.size()) return fail("the document ends early"), nullptr;
        // Bounds the recursion here, and with it that of flatWidth and Writer, which go as deep as
        // the tree. A scalar counts as a level too: 128 nested brackets pass when the innermost is
        // empty, but not with a value inside.
        if (++depth_ > 128) return fail("nested too deep"), nullptr;
        auto node = std::make_unique<Node>();
        char c = text_[pos_];
        bool ok;
        if (c == '{' || c == '[') ok = container(*node, c == '{');
        else if (c == '"') ok = string(node->text);
        else ok = scalar(node->text);
        --depth_;
        return ok ? std::move(node) : nullptr;
    }

    bool string(std::string& out) {
        std::size_t start = pos_++;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            if (text_[pos_] == '\n') return fail("a text runs past the end of its line");
            // A backslash takes the next character with it, so \" does not end the text. The step
            // may overshoot the end, which the check after the loop reports as a text not closed.
            pos_ += text_[pos_] == '\\' ? 2 : 1;
        }
        if (pos_ >= text_.size()) return fail("a text is not closed");
        ++pos_;
        out = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    bool scalar(std::string& out) {
        std::size_t start = pos_;
        // Stopping at '/' leaves the comment in `1// note` for takeTrailing. The value is kept as
        // spelled, so 1.50 does not become 1.5.
        while (pos_ < text_.size() && std::string_view("{}[]:,\" \t\r\n/").find(text_[pos_]) == std::string_view::npos)
            ++pos_;
        if (pos_ == start) return fail(std::string("unexpected '") + text_[pos_] + "'");
        out = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    bool container(Node& node, bool object) {
        node.kind = object ? Node::Object : Node::List;
        const char close = object ? '}' : ']';
        ++pos_;
        std::vector<std::string> pending;
        bool blank = false;
        std::string trailing;
        // A comment right after the opening bracket moves above the first member, or before the
        // closing bracket when there are no members.
        if (takeTrailing(trailing)) pending.push_back(trailing);
        while (true) {
            std::vector<std::string> comments;
            skip(comments, blank);
            pending.insert(pending.end(), comments.begin(), comments.end());
            if (pos_ >= text_.size()) return fail("a bracket is not closed");
            if (text_[pos_] == close) {
                ++pos_;
                node.closing = std::move(pending);
                node.blankBeforeClosing = blank && !node.items.empty() && !node.closing.empty();
                return true;
            }
            Item item;
            item.before = std::move(pending);
            pending.clear();
            item.blankBefore = blank && !node.items.empty();
            if (object) {
                if (text_[pos_] != '"') return fail("expected a key in quotes");
                if (!string(item.key)) return false;
                std::vector<std::string> ignored;
                skip(ignored, blank);
                if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':' after a key");
                ++pos_;
                skip(ignored, blank);
                // Item has no place for a comment here, so it is refused rather than lost.
                if (!ignored.empty()) return fail("a comment between a key and its value");
            }
            item.value = value();
            if (!item.value) return false;
            std::vector<std::string> ignored;
            takeTrailing(item.after);
            skip(ignored, blank);
            if (!ignored.empty()) {
                // Comments between a value and its comma belong above the next member.
                pending = std::move(ignored);
            }
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                // A comment before the comma has already taken the place. In `1 // a`, then `, //
                // b` on the next line, "// a" stays with the value, and "// b" is picked up by the
                // next skip and goes above the following member.
                if (item.after.empty()) takeTrailing(item.after);
            } else if (pos_ < text_.size() && text_[pos_] != close) {
                return fail(std::string("expected ',' or '") + close + "'");
            }
            node.items.push_back(std::move(item));
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    int depth_ = 0;
    std::string problem_;
};

// The width of the node on one line, or kHasComments.
std::size_t flatWidth(const Node& node) {
    if (node.flatWidth) return *node.flatWidth;
    std::size_t width = node.text.size();
    if (node.kind != Node::Scalar) {
        width = node.closing.empty() ? 2 : kHasComments;
        for (std::size_t i = 0; i < node.items.size() && width != kHasComments; ++i) {
            const Item& item = node.items[i];
            const std::size_t value = flatWidth(*item.value);
            if (!item.before.empty() || !item.after.empty() || value == kHasComments) width = kHasComments;
            else width += (i ? 2 : 0) + (node.kind == Node::Object ? item.key.size() + 2 : 0) + value;
        }
    }
    node.flatWidth = width;
    return width;
}

bool hasComments(const Node& node) { return flatWidth(node) == kHasComments; }

// For nodes without comments only: it writes none, so the caller must have ruled out kHasComments.
void writeFlat(const Node& node, std::string& out) {
    if (node.kind == Node::Scalar) {
        out += node.text;
        return;
    }
    out += node.kind == Node::Object ? '{' : '[';
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        if (i) out += ", ";
        if (node.kind == Node::Object) out += node.items[i].key + ": ";
        writeFlat(*node.items[i].value, out);
    }
    out += node.kind == Node::Object ? '}' : ']';
}

class Writer {
public:
    std::string out;
    // The layout grew past the size of a content file: the writer stopped there.
    bool tooLong() const { return out.size() > content_limits::kMaxFileBytes; }

    // Writes `node` starting at `column` of a line indented by `indent`; `suffix` characters (a
    // comma, closing brackets) follow it on its last line and must fit too.
    void write(const Node& node, std::size_t indent, std::size_t column, std::size_t suffix) {
        // The text may be cut off anywhere once this returns early, so formatContent must ask
        // tooLong() before using it.
        if (tooLong()) return;
        if (const std::size_t one = flatWidth(node); one != kHasComments && column + one + suffix <= kWidth) {
            writeFlat(node, out);
            return;
        }
        // A scalar too wide for the line is written all the same, since it cannot be broken.
        if (node.kind == Node::Scalar) out += node.text;
        else if (node.kind == Node::Object) object(node, indent, column, suffix);
        else list(node, indent, column, suffix);
    }

private:
    void newline(std::size_t indent) {
        out += '\n';
        out.append(indent, ' ');
        lineIndent_ = indent;
    }
    std::size_t lineIndent_ = 0;  // of the line being written: what a bracket opened on it indents from

    // {"name": "Canvas", "active": false,
    //   "components": [...],
    //   "children": [
    //     ...
    //   ]}
    void object(const Node& node, std::size_t, std::size_t column, std::size_t suffix) {
        // Taken from the line, not from the nesting: when `[{` opens on one line, the members go
        // two columns in from that line, not four. It is copied because nested values change
        // lineIndent_.
        const std::size_t indent = lineIndent_;
        out += '{';
        const std::size_t inner = indent + 2;
        std::size_t col = column + 1;
        bool lineHasMember = false;
        bool forceBreak = false;
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            const Item& item = node.items[i];
            const bool lastOne = i + 1 == node.items.size();
            const bool closesHere = lastOne && item.after.empty() && node.closing.empty();
            // What must still fit behind the value: a comma for a member that is not last, or the
            // closing brace plus the caller's `suffix`. With a comma due after the object, the
            // last member needs 2.
            const std::size_t after = lastOne ? (closesHere ? suffix + 1 : 0) : 1;
            if (item.blankBefore) {
                out += '\n';
                forceBreak = true;
            }
            if (!item.before.empty()) {
                for (const auto& c : item.before) {
                    newline(inner);
                    out += c;
                }
                forceBreak = true;
                lineHasMember = true;  // the comment line is done: the member starts below it
            }
            if (tooLong()) return;
            const std::size_t oneWidth = flatWidth(*item.value);
            const bool one = oneWidth != kHasComments;
            const std::size_t width = item.key.size() + 2 + (one ? oneWidth : 0);
            // The last member may open its long value on the line it shares: a list of children.
            const bool hangs = closesHere && item.value->kind != Node::Scalar &&
                               !(one && inner + width + after <= kWidth) && col + 1 + item.key.size() + 3 <= kWidth;
            // Behind another member, a new line is started when one is forced, when the value
            // needs several lines and may not hang, or when space, member and what follows pass
            // kWidth. A hanging value needs room just for its key, ": " and the opening bracket,
            // which is the 3 in the test above.
            if (lineHasMember &&
                (forceBreak || (!one && !hangs) || (one && !hangs && col + 1 + width + after > kWidth))) {
                newline(inner);
                col = inner;
                lineHasMember = false;
            } else if (!lineHasMember && col > inner &&
                       (forceBreak ||
                        col + (item.value->kind == Node::Scalar ? width + after : item.key.size() + 3) > kWidth)) {
                // The first member leaves the brace's line when it does not fit there. An object
                // opened at the start of its line has col = indent + 1, which is below `inner`,
                // and keeps its member beside the brace: moving it would gain no room.
                newline(inner);
                col = inner;
            }
            forceBreak = false;
            if (lineHasMember) {
                out += ' ';
                ++col;
            }
            out += item.key + ": ";
            col += item.key.size() + 2;
            const std::size_t before = out.size();
            write(*item.value, inner, col, after);
            // After a value of several lines `col` no longer means a column; the forced break sets
            // it back to `inner` before the next member uses it.
            if (out.find('\n', before) != std::string::npos) forceBreak = true;  // a long value ends its line
            col += out.size() - before;
            lineHasMember = true;
            if (!lastOne) {
                out += ',';
                ++col;
            }
            if (!item.after.empty()) {
                out += "  " + item.after;
                forceBreak = true;
            }
        }
        // After a line that ends in a comment the brace needs a new line, or it would become part
        // of the comment.
        if (node.items.empty() || !node.closing.empty() || !node.items.back().after.empty()) {
            if (node.blankBeforeClosing) out += '\n';
            for (const auto& c : node.closing) {
                newline(inner);
                out += c;
            }
            newline(indent);
        }
        out += '}';
    }

    // Tries three shapes in turn: a single object opened on the list's own line, scalars packed
    // several to a line, and otherwise one element per line.
    void list(const Node& node, std::size_t, std::size_t column, std::size_t suffix) {
        const std::size_t indent = lineIndent_;
        const std::size_t inner = indent + 2;
        const bool plain = !hasComments(node);
        // [{"class": "Camera", ...}]: one object, opened on the list's line.
        auto firstFits = [&](const Node& o) {
            if (o.items.empty()) return true;
            const std::size_t one = flatWidth(*o.items[0].value);
            // Counts "[{", the key, ": ", the value and one character after it. If the first
            // member does not fit so, opening the object here would gain nothing.
            return one != kHasComments && column + 2 + o.items[0].key.size() + 2 + one + 1 <= kWidth;
        };
        if (plain && node.items.size() == 1 && node.items[0].value->kind == Node::Object &&
            firstFits(*node.items[0].value)) {
            out += '[';
            write(*node.items[0].value, indent, column + 1, suffix + 1);
            out += ']';
            return;
        }
        out += '[';
        const bool packable = plain && std::all_of(node.items.begin(), node.items.end(),
                                                   [](const Item& i) { return i.value->kind == Node::Scalar; });
        if (packable) {
            // Short values share lines.
            std::size_t col = kWidth;
            for (std::size_t i = 0; i < node.items.size() && !tooLong(); ++i) {
                const std::string& text = node.items[i].value->text;
                const bool lastOne = i + 1 == node.items.size();
                std::size_t need = text.size() + (lastOne ? 0 : 1);
                // `col` at kWidth means no line has been started, so the first value opens one.
                // With `inner` at 4, "10," moves col to 7, and a space and "20," to 11. The
                // closing bracket gets its own line and needs no room here.
                if (col != kWidth && col + 1 + need <= kWidth) {
                    out += ' ';
                    col += 1;
                } else {
                    newline(inner);
                    col = inner;
                }
                out += text;
                if (!lastOne) out += ',';
                col += need;
            }
            newline(indent);
            out += ']';
            return;
        }
        for (std::size_t i = 0; i < node.items.size() && !tooLong(); ++i) {
            const Item& item = node.items[i];
            if (item.blankBefore) out += '\n';
            for (const auto& c : item.before) {
                newline(inner);
                out += c;
            }
            newline(inner);
            const bool lastOne = i + 1 == node.items.size();
            write(*item.value, inner, inner, lastOne ? 0 : 1);
            if (!lastOne) out += ',';
            // Written after the comma, which would otherwise be swallowed by the comment.
            if (!item.after.empty()) out += "  " + item.after;
        }
        if (node.blankBeforeClosing) out += '\n';
        for (const auto& c : node.closing) {
            newline(inner);
            out += c;
        }
        newline(indent);
        out += ']';
    }
};

}  // namespace

std::optional<std::string> formatContent(std::string_view text, const std::string& displayName, ContentErrors& errors) {
    // Refused as the loader refuses it, with the loader's words, before any layout.
    auto meaning = content::parseJson(text, displayName, errors);
    if (!meaning) return std::nullopt;
    // The loader reads past a byte-order mark as if it were not there; the layout has none.
    text = withoutByteOrderMark(text);
    if (text.find("/*") != std::string_view::npos) {
        // Only when it is a comment: "/*" inside a text (a children list) is fine.
        bool inText = false;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '\\' && inText) {
                ++i;
                continue;
            }
            if (text[i] == '"') inText = !inText;
            if (text[i] == '\n') inText = false;
            if (!inText && text[i] == '/' && text[i + 1] == '/') {
                while (i < text.size() && text[i] != '\n') ++i;
                continue;
            }
            if (!inText && text[i] == '/' && text[i + 1] == '*') {
                errors.add(ContentError{displayName, "", "a /* */ comment; content files use // comment lines"});
                return std::nullopt;
            }
        }
    }
    Reader reader(text);
    std::vector<std::string> head, tail;
    std::unique_ptr<Node> root;
    if (!reader.document(head, root, tail)) {
        errors.add(ContentError{displayName, "", "cannot lay out: " + reader.problem()});
        return std::nullopt;
    }
    Writer writer;
    // Written before the root, which then starts at column 0 of a fresh line.
    for (const auto& c : head) writer.out += c + "\n";
    writer.write(*root, 0, 0, 0);
    writer.out += '\n';
    for (const auto& c : tail) writer.out += c + "\n";
    if (writer.tooLong()) {
        errors.add(ContentError{displayName, "",
                                "laid out, the file would be larger than " +
                                    std::to_string(content_limits::kMaxFileBytes) +
                                    " bytes, the limit of a content file (its indents grow with its nesting); "
                                    "left as it is"});
        return std::nullopt;
    }
    // The layout never changes what the file says.
    ContentErrors again;
    auto check = content::parseJson(writer.out, displayName, again);
    // Compares parsed values, not spelling. `again` takes the second parse's errors, so that the
    // caller sees just the message below.
    if (!check || *check != *meaning) {
        errors.add(ContentError{displayName, "", "the layout would change the file's meaning; left as it is"});
        return std::nullopt;
    }
    return writer.out;
}

}  // namespace cb::content
