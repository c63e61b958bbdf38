/*
 * Turns scenario script text into a list of commands with the definitions they use, or into errors
 * that carry the file name and line number. parseScriptFile reads the bytes and hands them to
 * parseScript, which feeds one line after another to a ScriptBuilder. The builder cuts a line into
 * words with lex, handles define, end and do itself, and gives other lines to parseCommand, which
 * pulls typed arguments through a LineReader and leaves references to parseRef and conditions to
 * parseClause. A bad line adds an error and reading goes on, so one pass can report several
 * mistakes. Line order matters: a definition must be closed before a do can name it, and fps must
 * be the first command.
 */
#include "app/scenario/ScriptParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/RunRules.h"
#include "app/scenario/ScriptLimits.h"

#include "platform/core/MessageText.h"

namespace cb::scenario {

namespace {

// Carriage return counts as a space, so the \r left at the end of a line from a CRLF file
// disappears instead of sticking to the last word.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words and where the command text ends (before a comment), or an error.
struct Lexed {
    // Each word keeps whether it was quoted, because later steps treat the two differently: a
    // quoted 5 is text and not a number, and a quoted command name is refused.
    std::vector<Word> words;
    // Offset just past the last word, so the command text can be cut from the line without a
    // trailing comment. It stays 0 when the line has no words.
    std::size_t end = 0;
};

// Scans once from left to right, and each pass of the outer loop skips a space, stops at a comment
// or takes one whole word. A blank or comment-only line is a success with no words, while nullopt
// means the quoting is wrong and error says how.
std::optional<Lexed> lex(std::string_view line, std::string& error) {
    Lexed out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        // A # starts a comment only where a word could start. Inside an unquoted word it is an
        // ordinary character, which is what lets a path such as /Menu/#2 through.
        if (line[i] == '#') break;
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i];
                if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word.text += line[i + 1];
                    i += 2;
                    continue;
                }
                ++i;
                if (c == '"') {
                    closed = true;
                    break;
                }
                word.text += c;
            }
            if (!closed) {
                error = "a quote is not closed";
                return std::nullopt;
            }
            // Text glued to a closing quote is refused instead of being joined on: "ab"cd is an
            // error. A # may follow directly, and the outer loop then reads it as a comment.
            if (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
                error = "a closing quote must end its word";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && !isSpace(line[i])) {
                if (line[i] == '"') {
                    error = "a quote must start its word";
                    return std::nullopt;
                }
                word.text += line[i++];
            }
        }
        // This is reached for an empty pair of quotes as well, so "" is a real word with empty
        // text and can be given as an argument.
        out.words.push_back(std::move(word));
        out.end = i;
    }
    return out;
}

std::optional<double> toNumber(std::string_view s) { return run_rules::parseDecimal(s); }

// Accepts the word only when from_chars consumes all of it: 12 and +12 give 12, while 12x, a lone
// + and a value too large for long long give nullopt. The plus is removed by hand because
// from_chars does not take one.
std::optional<long long> toInteger(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string quote(std::string_view s) { return quoteForMessage(s); }

// The word as a script would write it, whole: for the clause text that messages repeat.
std::string requote(std::string_view s) {
    // Escapes the two characters that lex unescapes, so the result reads back as the same word.
    // The text say "hi" becomes "say \"hi\"".
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Reads the words of one command; every helper records the first problem and returns a
// placeholder, so a command reads top to bottom and fails once.
class LineReader {
public:
    // Holds a reference to the words, not a copy, so the vector must outlive the reader and must
    // not change while it is in use. Callers pass 1 as first to skip the command or clause name.
    LineReader(const std::vector<Word>& words, std::size_t first) : words_(words), next_(first) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Later messages are dropped because they usually follow from the first: after a missing word
    // the placeholders would fail other checks too. An empty message would not count as a failure,
    // since failed() looks at whether the text is empty.
    void fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
    }
    std::size_t left() const { return next_ < words_.size() ? words_.size() - next_ : 0; }

    // Hands out the next word and moves on. Past the end it records what is missing and returns a
    // shared empty word without moving, so callers must ask failed() before they judge the
    // content.
    const Word& word(const char* what) {
        static const Word none;
        if (next_ >= words_.size()) {
            fail(std::string("missing ") + what);
            return none;
        }
        return words_[next_++];
    }
    std::string text(const char* what) { return word(what).text; }
    double number(const char* what) {
        const Word& w = word(what);
        if (failed()) return 0;
        // A quoted word is never taken as a number, even when its characters would parse. The same
        // rule holds in integer and seed.
        auto v = w.quoted ? std::nullopt : toNumber(w.text);
        if (!v) fail(std::string("expected ") + what + " (a number), got " + quote(w.text));
        return v.value_or(0);
    }
    double nonNegative(const char* what) {
        double v = number(what);
        // Indexing with next_ - 1 is valid here because a number that did not fail has just
        // consumed a word, and that is the word the message should show.
        if (!failed() && v < 0)
            fail(std::string("expected ") + what + " of 0 or more, got " + quote(words_[next_ - 1].text));
        return v;
    }
    // A number the store can hold as a float: nothing that would round to infinity.
    float storableFloat(const char* what) {
        const double v = number(what);
        if (failed()) return 0.0f;
        // The comparison is negated so that NaN, which compares false with everything, is refused
        // too. As an example, 1e39 fits a double but lies above the largest float, about 3.4e38,
        // and is refused here.
        if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            fail(std::string("expected ") + what + " within the range of a float, got " +
                 quote(words_[next_ - 1].text));
            return 0.0f;
        }
        return static_cast<float>(v);
    }
    // Both bounds are inclusive. A value out of range is still returned, but the reader is then
    // marked failed, so callers must not use the result without checking that.
    long long integer(const char* what, long long min, long long max) {
        const Word& w = word(what);
        if (failed()) return 0;
        auto v = w.quoted ? std::nullopt : toInteger(w.text);
        if (!v) fail(std::string("expected ") + what + " (a whole number), got " + quote(w.text));
        else if (*v < min || *v > max)
            fail(std::string("expected ") + what + " from " + std::to_string(min) + " to " + std::to_string(max) +
                 ", got " + w.text);
        return v.value_or(0);
    }
    int count(const char* what) { return static_cast<int>(integer(what, 0, std::numeric_limits<int>::max())); }
    // A number that must also pass one of the run rules (which returns what it expected, or "").
    template <typename Rule> double ruled(const char* what, Rule rule) {
        // The rule sees a value only after it parsed as a number. It answers with the end of the
        // sentence "expected ...", so an empty string means the value passed.
        double v = number(what);
        if (failed()) return v;
        if (std::string expected = rule(v); !expected.empty())
            fail("expected " + std::string(what) + " " + expected + ", got " + quote(words_[next_ - 1].text));
        return v;
    }
    double seconds(const char* what) { return ruled(what, run_rules::secondsProblem); }
    std::uint64_t seed() {
        const Word& w = word("the seed");
        if (failed()) return 0;
        auto v = w.quoted ? std::nullopt : run_rules::parseSeed(w.text);
        if (!v) fail("expected " + run_rules::seedProblem(w.text) + ", got " + quote(w.text));
        return v.value_or(0);
    }
    RefPath ref(const char* what = "a reference") {
        // Unlike the number helpers, this takes quoted and unquoted words alike, because a path
        // with spaces in its object names can only arrive as one word inside quotes.
        const Word& w = word(what);
        if (failed()) return {};
        std::string why;
        auto r = parseRef(w.text, why);
        if (!r) {
            fail("bad reference " + quote(w.text) + ": " + why);
            return {};
        }
        return *r;
    }
    Vec3 vec3() {
        float x = static_cast<float>(number("X"));
        float y = static_cast<float>(number("Y"));
        float z = static_cast<float>(number("Z"));
        return {x, y, z};
    }
    // Has to be called after the last argument was read. Without it, extra words at the end of a
    // line would be ignored silently.
    void end() {
        if (!failed() && next_ < words_.size()) fail("unexpected " + quote(words_[next_].text) + " at the end");
    }

private:
    const std::vector<Word>& words_;
    std::size_t next_;
    std::string error_;
};

bool isIdentifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Splits at the last dot, so what precedes it may itself contain dots: /Menu/Shop:Panel.Buy gives
// the target /Menu/Shop:Panel and the operation Buy. A dot at either end is refused, since one
// side would be empty.
std::optional<OpRef> parseOpRef(std::string_view text, std::string& error) {
    std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
        error = "expected Type.Operation";
        return std::nullopt;
    }
    std::string_view op = text.substr(dot + 1);
    if (!isIdentifier(op)) {
        error = "the operation name " + quote(op) + " is not a name";
        return std::nullopt;
    }
    auto target = parseRef(text.substr(0, dot), error);
    if (!target) return std::nullopt;
    return OpRef{std::move(*target), std::string(op)};
}

// Maps the first word of a clause to its kind. An entry added here also needs a case in the switch
// of parseClause, which decides the arguments that follow; without one, any argument would be
// reported as unexpected.
const struct {
    const char* word;
    ExpectKind kind;
} kClauses[] = {
    {"active", ExpectKind::Active},
    {"inactive", ExpectKind::Inactive},
    {"text", ExpectKind::Text},
    {"fill", ExpectKind::Fill},
    {"value", ExpectKind::Value},
    {"interactable", ExpectKind::Interactable},
    {"not-interactable", ExpectKind::NotInteractable},
    {"enabled", ExpectKind::Enabled},
    {"disabled", ExpectKind::Disabled},
    {"ended", ExpectKind::Ended},
    {"pref", ExpectKind::Pref},
    {"no-pref", ExpectKind::NoPref},
    {"scene", ExpectKind::Scene},
    {"timescale", ExpectKind::TimeScale},
    {"field", ExpectKind::Field},
    {"level", ExpectKind::Level},
    {"event", ExpectKind::Event},
    {"no-event", ExpectKind::NoEvent},
    {"interstitials", ExpectKind::Interstitials},
    {"log", ExpectKind::Log},
    {"volume", ExpectKind::Volume},
    {"param", ExpectKind::Param},
    {"position", ExpectKind::Position},
    {"time", ExpectKind::Time},
    {"events", ExpectKind::Events},
    {"drawn", ExpectKind::Drawn},
    {"seen", ExpectKind::Seen},
};

// Joins with single spaces the words from index from up to, but not including, to, and writes
// quoted words with their quotes again. The spacing of the line is lost, but the words read back
// the same.
std::string joinWords(const std::vector<Word>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += words[i].quoted ? requote(words[i].text) : words[i].text;
    }
    return out;
}

// A clause: the words of an `expect` after the word `expect`, or the condition of an `until`.
Expectation parseClause(const std::vector<Word>& words, std::size_t first, std::size_t last, std::string& error) {
    // Works on a copy of the words from first up to but not including last, because a leading not
    // is erased below and the caller's words must stay whole. The caller has to keep first <= last
    // <= words.size().
    std::vector<Word> clause(words.begin() + static_cast<std::ptrdiff_t>(first),
                             words.begin() + static_cast<std::ptrdiff_t>(last));
    Expectation e;
    // Taken before not is removed, so the text kept for messages shows the condition in full.
    e.clause = joinWords(clause, 0, clause.size());
    if (!clause.empty() && !clause[0].quoted && clause[0].text == "not") {
        e.negated = true;
        clause.erase(clause.begin());
        if (clause.empty()) {
            error = "not: missing what should not hold";
            return e;
        }
        // Only an unquoted not is the negation, and just one is accepted. Otherwise the second
        // would be looked up as a clause name and give a less helpful message.
        if (!clause[0].quoted && clause[0].text == "not") {
            error = "not: one \"not\" is enough (say the clause itself)";
            return e;
        }
    }
    // Created after the erase above, because the reader keeps a position: index 1 is then the
    // first argument whether or not the clause began with not.
    LineReader r(clause, 1);
    if (clause.empty()) {
        error = "missing what to expect";
        return e;
    }
    const Word& head = clause[0];
    bool known = false;
    for (const auto& c : kClauses)
        if (!head.quoted && head.text == c.word) {
            e.kind = c.kind;
            known = true;
        }
    if (!known) {
        error = "unknown expectation " + quote(head.text);
        return e;
    }
    switch (e.kind) {
        case ExpectKind::Active:
        case ExpectKind::Inactive:
        case ExpectKind::Interactable:
        case ExpectKind::NotInteractable:
        case ExpectKind::Enabled:
        case ExpectKind::Disabled:
        case ExpectKind::Ended:
        case ExpectKind::Drawn:
        case ExpectKind::Seen: e.ref = r.ref(); break;
        case ExpectKind::Text:
            e.ref = r.ref();
            e.name = r.text("the text");
            break;
        case ExpectKind::Fill:
        case ExpectKind::Value:
        case ExpectKind::Volume:
            e.ref = r.ref();
            e.number = r.number("the value");
            break;
        case ExpectKind::Pref:
            e.name = r.text("the key");
            e.number = r.number("the value");
            break;
        case ExpectKind::NoPref: e.name = r.text("the key"); break;
        case ExpectKind::Scene: e.name = r.text("the scene name"); break;
        case ExpectKind::TimeScale: e.number = r.number("the time scale"); break;
        case ExpectKind::Field:
            e.ref = r.ref("a field reference");
            // Keeps the whole Word and not just its text, so the quoted flag survives and the text
            // "5" can still be told apart from the number 5.
            e.value = r.word("the value");
            break;
        case ExpectKind::Level:
            e.number = static_cast<double>(
                r.integer("the level index", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            break;
        case ExpectKind::Event:
            e.name = r.text("the event name");
            // A count is read only when a word is left; otherwise e.count keeps the default of
            // Expectation. The optional tolerances below work in the same way.
            if (r.left() > 0) e.count = r.count("the count");
            break;
        case ExpectKind::NoEvent: e.name = r.text("the event name"); break;
        case ExpectKind::Interstitials: e.count = r.count("the count"); break;
        case ExpectKind::Log: e.name = r.text("the text to look for"); break;
        case ExpectKind::Param: {
            e.ref = r.ref();
            e.name = r.text("the parameter name");
            e.value = r.word("the value");
            // After a failed read e.value is just the empty placeholder, so its content is not
            // worth checking.
            if (r.failed()) break;
            // A quoted value is refused even if it spells a number or true, since a parameter
            // value here is a number or a truth value and not text.
            if (e.value.quoted || (e.value.text != "true" && e.value.text != "false" && !toNumber(e.value.text)))
                r.fail("expected the value (a number, true or false), got " + quote(e.value.text));
            break;
        }
        case ExpectKind::Position:
            e.ref = r.ref();
            e.position = r.vec3();
            if (r.left() > 0) e.tolerance = r.nonNegative("the tolerance");
            break;
        case ExpectKind::Time:
            e.number = r.seconds("the game seconds");
            if (r.left() > 0) e.tolerance = r.nonNegative("the tolerance");
            break;
        case ExpectKind::Events: e.count = r.count("the count"); break;
    }
    r.end();
    // Builds the message from the inside out. For the line until not active, the reader says
    // "missing a reference", this makes it "not active: missing a reference", and parseCommand
    // puts "until " in front.
    if (r.failed()) error = (e.negated ? "not " : "") + head.text + ": " + r.error();
    return e;
}

// The options of the play commands, each at most once, in any order: `within R` (where `within`
// is wanted) and `timeout S`.
void readPlayOptions(LineReader& r, double* within, double& timeout) {
    // Each pass takes at least one word or fails, so the loop ends. A failure from reading the
    // target also stops it at once, and options that are not given leave the caller's defaults
    // untouched.
    bool seenWithin = false;
    bool seenTimeout = false;
    while (!r.failed() && r.left() > 0) {
        const std::string option = r.text("an option");
        // A null within means that the command has no such option. The word then falls through to
        // the error below, whose text offers timeout alone.
        if (option == "within" && within && !seenWithin) {
            seenWithin = true;
            *within = r.nonNegative("the metres after within");
        } else if (option == "timeout" && !seenTimeout) {
            seenTimeout = true;
            timeout = r.seconds("the seconds after timeout");
        } else {
            const bool repeated = (option == "within" && seenWithin) || (option == "timeout" && seenTimeout);
            r.fail(repeated ? option + " given twice"
                            : std::string("expected ") + (within ? "within R or timeout S" : "timeout S") + ", got " +
                                  quote(option));
        }
    }
}

// One command from its words; sets `error` when the line does not make one.
std::optional<CommandBody> parseCommand(const std::vector<Word>& words, std::string& error) {
    // The words must not be empty, since the first one is read without a check. ScriptBuilder
    // returns early on a line with no words.
    const Word& head = words[0];
    const std::string& name = head.text;
    LineReader r(words, 1);
    std::optional<CommandBody> body;
    // The argument of ok is built before ok runs, so in ok(Wait{r.seconds(...)}) the words are
    // read first and the check for extra words comes after. The body is set only if all of it
    // passed, so a failed command cannot leave here half filled.
    auto ok = [&](CommandBody b) {
        r.end();
        if (!r.failed()) body = std::move(b);
    };
    if (head.quoted) {
        error = "expected a command, got the text " + quote(name);
        return std::nullopt;
    }
    if (name == "prefs") {
        std::string what = r.text("clear or set");
        // The empty branch stops a missing word from being compared as if it were text. The reader
        // has already recorded the problem, and it is reported at the end of the function.
        if (r.failed()) {
        } else if (what == "clear") {
            ok(PrefsClear{});
        } else if (what == "set") {
            PrefsSet set;
            set.key = r.text("the key");
            std::string type = r.text("int or float");
            if (r.failed()) {
            } else if (type == "int") {
                set.value = static_cast<int>(
                    r.integer("the value", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                ok(set);
            } else if (type == "float") {
                set.value = r.storableFloat("the value");
                ok(set);
            } else {
                r.fail("expected int or float, got " + quote(type));
            }
        } else {
            r.fail("expected clear or set, got " + quote(what));
        }
    } else if (name == "level") {
        ok(SetLevel{static_cast<int>(
            r.integer("the level index", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))});
    } else if (name == "seed") {
        ok(SetSeed{r.seed()});
    } else if (name == "start") {
        Start start;
        if (r.left() > 0) start.scene = r.text("the scene");
        ok(start);
    } else if (name == "forget") {
        ok(Forget{});
    } else if (name == "frames") {
        ok(Frames{r.count("the number of frames")});
    } else if (name == "wait") {
        ok(Wait{r.seconds("the seconds")});
    } else if (name == "until") {
        Until until;
        // One past the last word of the condition. A closing within S is looked for from the end,
        // because the condition varies in length: in until timescale 0 within 5 the 5 is read as
        // seconds and last drops from 5 to 3, which leaves timescale 0. A quoted "within" is not
        // taken for the option.
        std::size_t last = words.size();
        if (words.size() >= 3 && !words[last - 2].quoted && words[last - 2].text == "within") {
            LineReader within(words, last - 1);
            until.within = within.seconds("the seconds after within");
            if (within.failed()) {
                error = "until: " + within.error();
                return std::nullopt;
            }
            // With at least three words last stays at 1 or more, so the range given to parseClause
            // is valid. For until within 5 it is empty, and the message says that the condition is
            // missing.
            last -= 2;
        }
        std::string why;
        until.condition = parseClause(words, 1, last, why);
        if (!why.empty()) {
            error = "until " + why;
            return std::nullopt;
        }
        // Returns directly, without ok: parseClause has its own reader and has already checked for
        // extra words, while r has not moved and would report the condition itself as unexpected.
        // The expect command returns early for the same reason.
        return until;
    } else if (name == "expect") {
        std::string why;
        Expect expect{parseClause(words, 1, words.size(), why)};
        if (!why.empty()) {
            error = "expect " + why;
            return std::nullopt;
        }
        return expect;
    } else if (name == "tap") {
        ok(Tap{r.ref("a button")});
    } else if (name == "tap-op") {
        std::string text = r.text("[REF:]Type.Operation");
        TapOp tap;
        if (!r.failed()) {
            std::string why;
            auto op = parseOpRef(text, why);
            const auto& steps = op ? op->target.steps : std::vector<RefStep>{};
            // Two forms are accepted. Shop.Buy has a single Class step and names just the type,
            // while /Menu/Panel:Shop.Buy ends in a Component step and also says which object is
            // meant. A target that ends in a field or an object is refused.
            const bool bare = steps.size() == 1 && steps[0].kind == RefStep::Kind::Class;
            const bool narrowed = steps.size() > 1 && steps.back().kind == RefStep::Kind::Component;
            if (!op || (!bare && !narrowed)) {
                r.fail("expected [REF:]Type.Operation, got " + quote(text));
            } else {
                tap.className = steps.back().name;
                tap.op = op->op;
                // The full path is kept only in the narrowed form. With a bare type the component
                // is left unset, so className alone says what to tap.
                if (narrowed) tap.component = std::move(op->target);
            }
        }
        ok(tap);
    } else if (name == "slide") {
        Slide slide;
        slide.slider = r.ref("a slider");
        slide.value = r.number("the value");
        ok(slide);
    } else if (name == "call") {
        Call call;
        std::string text = r.text("Type.Operation");
        if (!r.failed()) {
            std::string why;
            auto op = parseOpRef(text, why);
            if (!op) r.fail("bad operation " + quote(text) + ": " + why);
            else call.op = std::move(*op);
        }
        // The argument is optional and is kept as a Word, so that quoted text and a bare number
        // remain distinct.
        if (r.left() > 0) call.arg = r.word("the argument");
        ok(call);
    } else if (name == "set") {
        SetField set;
        set.field = r.ref("a field reference");
        set.value = r.word("the value");
        ok(set);
    } else if (name == "enter" || name == "exit") {
        Touch touch;
        touch.entering = name == "enter";
        touch.trigger = r.ref("a trigger");
        touch.tag = r.text("the tag");
        ok(touch);
    } else if (name == "move") {
        Move move;
        move.object = r.ref("an object");
        move.position = r.vec3();
        ok(move);
    } else if (name == "timescale") {
        ok(TimeScale{r.ruled("the time scale", run_rules::timeScaleProblem)});
    } else if (name == "fps") {
        ok(SetFps{r.ruled("the frame rate", run_rules::fpsProblem)});
    } else if (name == "activate" || name == "deactivate") {
        ok(Activate{r.ref("an object"), name == "activate"});
    } else if (name == "walk-to") {
        WalkTo walk;
        walk.target = r.ref("a target");
        // The address and the reference let the options overwrite the defaults of WalkTo in place.
        // Commands without a within pass nullptr here instead.
        readPlayOptions(r, &walk.within, walk.timeout);
        ok(walk);
    } else if (name == "drive-to") {
        DriveTo drive;
        drive.target = r.ref("a target");
        readPlayOptions(r, &drive.within, drive.timeout);
        ok(drive);
    } else if (name == "fight") {
        Fight fight;
        fight.target = r.ref("a target");
        readPlayOptions(r, nullptr, fight.timeout);
        ok(fight);
    } else if (name == "shoot") {
        Shoot shoot;
        shoot.target = r.ref("a target");
        readPlayOptions(r, nullptr, shoot.timeout);
        ok(shoot);
    } else if (name == "drag") {
        // `drag X Y` puts the finger down at that canvas point, or moves it there while down;
        // `drag up` lifts it where it is.
        Drag drag;
        // Requires up to be the sole word after the command. For drag up 5 the test is false, and
        // the words are read as coordinates, which fails on up with a message that names both
        // choices.
        if (r.left() == 1 && !words[1].quoted && words[1].text == "up") {
            r.word("up");
            drag.up = true;
        } else {
            drag.at.x = static_cast<float>(r.number("X (canvas units), or up"));
            drag.at.y = static_cast<float>(r.number("Y (canvas units)"));
        }
        ok(drag);
    } else if (name == "key") {
        Key key;
        key.name = r.text("the key name");
        // As a person types a key's name: `key F down` and `key Left Shift down` are meant too.
        std::string lower = key.name;
        // The lambda takes unsigned char because tolower is undefined for negative values, which a
        // plain char can hold for bytes outside ASCII. key.name keeps the spelling of the script,
        // so messages show what was typed.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (std::optional<KeyCode> code = keyCodeOf(lower)) key.code = *code;
        else if (!r.failed()) r.fail("unknown key " + quote(key.name));
        std::string dir = r.text("down or up");
        if (!r.failed() && dir != "down" && dir != "up") r.fail("expected down or up, got " + quote(dir));
        key.down = dir == "down";
        ok(key);
    } else {
        error = "unknown command " + quote(name);
        return std::nullopt;
    }
    // Every branch that gets here has either set the body or failed the reader, so an empty result
    // always comes with an error.
    if (r.failed()) error = name + ": " + r.error();
    return body;
}

}  // namespace

std::optional<std::vector<Word>> splitWords(std::string_view line, std::string& error) {
    auto lexed = lex(line, error);
    if (!lexed) return std::nullopt;
    return std::move(lexed->words);
}

std::optional<double> parseNumber(std::string_view text) { return toNumber(text); }

// Goes through long long and checks the range afterwards, so a value such as 3000000000 gives
// nullopt instead of wrapping when it is narrowed to a 32-bit int.
std::optional<int> parseInt(std::string_view text) {
    auto v = toInteger(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

// Walks the text once with the shared index i and adds one step for each part. For example,
// /Canvas/#2:List.items[3] gives the root Canvas, child number 2, the component List and the field
// items with index 3. A text that does not start with / starts with a class name instead.
std::optional<RefPath> parseRef(std::string_view text, std::string& error) {
    RefPath ref;
    ref.text = std::string(text);
    std::size_t i = 0;
    // Object names run to the next '/' or ':'; class and field names to any separator.
    auto readUntil = [&](std::string_view stops) {
        // Leaves i on the separator and not after it, so the caller or the main loop can decide by
        // that character what comes next.
        std::size_t start = i;
        while (i < text.size() && stops.find(text[i]) == std::string_view::npos) ++i;
        return std::string(text.substr(start, i - start));
    };
    auto objectStep = [&](bool head) -> bool {
        // Dots, brackets and spaces are part of an object name here, so an object called Door.001
        // can be written as it is.
        std::string name = readUntil("/:");
        if (name.empty()) {
            error = "an empty name in the path";
            return false;
        }
        if (name[0] == '#') {
            auto n = toInteger(std::string_view(name).substr(1));
            // The sign is checked apart from the value because toInteger reads both +2 and -0 as
            // numbers that are not negative. A # is refused at the head of a path, where a root
            // object has to be given by name.
            if (head || !n || *n < 0 || *n > std::numeric_limits<int>::max() || name.size() < 2 || name[1] == '+' ||
                name[1] == '-') {
                error = head ? "a path starts with the name of a root object, not " + quote(name)
                             : "expected a child number after #, got " + quote(name);
                return false;
            }
            ref.steps.push_back({RefStep::Kind::ChildIndex, "", static_cast<int>(*n)});
        } else {
            ref.steps.push_back({head ? RefStep::Kind::Root : RefStep::Kind::ChildName, name, -1});
        }
        return true;
    };
    auto classStep = [&](RefStep::Kind kind) -> bool {
        std::string name = readUntil("./:[");
        if (!isIdentifier(name)) {
            error = name.empty() ? "a class name is missing" : "the class name " + quote(name) + " is not a name";
            return false;
        }
        ref.steps.push_back({kind, name, -1});
        return true;
    };
    auto fieldStep = [&]() -> bool {
        std::string name = readUntil("./:[");
        if (!isIdentifier(name)) {
            error = name.empty() ? "a field name is missing" : "the field name " + quote(name) + " is not a name";
            return false;
        }
        // The value -1 means that the field has no list index. Steps that are not child numbers
        // carry it too.
        int index = -1;
        if (i < text.size() && text[i] == '[') {
            ++i;
            std::string digits = readUntil("]");
            if (i >= text.size()) {
                error = "a '[' is not closed";
                return false;
            }
            ++i;
            auto n = toInteger(digits);
            // The order of these tests matters: empty brackets make toInteger fail first, so
            // digits[0] is looked at only when there is a character to look at.
            if (!n || *n < 0 || *n > std::numeric_limits<int>::max() || digits[0] == '+') {
                error = "expected a list index from 0, got " + quote(digits);
                return false;
            }
            index = static_cast<int>(*n);
        }
        ref.steps.push_back({RefStep::Kind::Field, name, index});
        return true;
    };

    if (text.empty()) {
        error = "an empty reference";
        return std::nullopt;
    }
    bool onComponent = false;  // whether a '.field' may follow
    if (text[0] == '/') {
        ++i;
        if (!objectStep(true)) return std::nullopt;
    } else {
        if (!classStep(RefStep::Kind::Class)) return std::nullopt;
        onComponent = true;
    }
    while (i < text.size()) {
        char c = text[i++];
        if (c == '/') {
            if (!objectStep(false)) return std::nullopt;
            onComponent = false;
        } else if (c == ':') {
            if (!classStep(RefStep::Kind::Component)) return std::nullopt;
            onComponent = true;
        } else if (c == '.' && onComponent) {
            // onComponent stays true after a field, so fields can be chained as in
            // Shop.stock.count.
            if (!fieldStep()) return std::nullopt;
        } else {
            error = std::string("unexpected '") + c + "'";
            return std::nullopt;
        }
    }
    return ref;
}

namespace {

// The line again with one run of words (from a path with spaces in it) made into one word, as
// double quotes would have made it; whether that reads tells a missing pair of quotes apart from
// any other mistake.
std::optional<std::string> pathNeedingQuotes(const std::vector<Word>& words) {
    // Bounds the work on a bad line: at most 4 starting words with 8 joins each, so 32 more calls
    // of parseCommand, however many words the line has.
    constexpr std::size_t kPathsTried = 4, kWordsJoined = 8;
    std::size_t tried = 0;
    // Starts at 1 to leave out the command name, and stops before the last word, which has nothing
    // after it to join.
    for (std::size_t i = 1; i + 1 < words.size() && tried < kPathsTried; ++i) {
        if (words[i].quoted || words[i].text.find('/') == std::string::npos) continue;
        ++tried;
        for (std::size_t j = i + 1; j < words.size() && j <= i + kWordsJoined && !words[j].quoted; ++j) {
            std::vector<Word> joined(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(i));
            Word path = words[i];
            for (std::size_t k = i + 1; k <= j; ++k) path.text += " " + words[k].text;
            joined.push_back(path);
            joined.insert(joined.end(), words.begin() + static_cast<std::ptrdiff_t>(j + 1), words.end());
            std::string error;
            // The first join that makes a valid command wins, and shorter joins are tried first.
            // For tap /Main Menu/Play the words /Main and Menu/Play are joined into /Main
            // Menu/Play, which reads as a button reference.
            if (parseCommand(joined, error)) return path.text;
        }
    }
    return std::nullopt;
}

// A definition's name: letters, digits, '_' and '-' ("open-menu"), not starting with '-'.
bool isName(const Word& w) {
    if (w.quoted || w.text.empty() || w.text[0] == '-') return false;
    for (char c : w.text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

namespace {

// Builds a script line by line: commands go to the script, or to the definition being written;
// definitions are checked as they are named, done and closed.
class ScriptBuilder {
public:
    // Writes straight into the caller's result and keeps references to it, so the result must
    // outlive the builder and must not be moved while lines are still being read.
    explicit ScriptBuilder(ParseResult& result) : result_(result), script_(result.script) {}

    // Takes one line without its newline. A line that fails adds its error and leaves no command
    // behind, with one exception: a do that passes the limit of commands is added before it is
    // reported.
    void line(int number, std::string_view text) {
        number_ = number;
        if (text.size() > script_limits::kMaxLineBytes) {
            fail("the line is " + std::to_string(text.size()) + " bytes, over the limit of " +
                 std::to_string(script_limits::kMaxLineBytes));
            return;
        }
        std::string error;
        auto lexed = lex(text, error);
        if (!lexed) {
            fail(error);
            return;
        }
        const std::vector<Word>& words = lexed->words;
        if (words.empty()) return;
        std::string_view commandText = text.substr(0, lexed->end);
        while (!commandText.empty() && isSpace(commandText.front())) commandText.remove_prefix(1);
        // Set by the first line that has words, even if that line turns out to be wrong. A bad
        // command before fps therefore still makes that fps late.
        const bool first = !sawCommand_;
        sawCommand_ = true;
        // A quoted word gives an empty head, so "define" in quotes does not open a definition but
        // goes on to parseCommand, which refuses text in place of a command.
        const std::string head = words[0].quoted ? std::string() : words[0].text;
        // These three are handled before parseCommand because they depend on the builder's state:
        // which definition is open, and what is already defined.
        if (head == "define") return define(words);
        if (head == "end") return end(words);
        if (head == "do") return doDefinition(words, commandText);
        if (head == "fps" && (!first || writing())) return fail("fps: only the first command may set the frame rate");

        auto body = parseCommand(words, error);
        if (!body) {
            if (auto path = pathNeedingQuotes(words))
                error += "; a path with spaces goes in double quotes: " + quote(*path);
            return fail(error);
        }
        // Stored at once so that later frames lines are checked against the rate of this script.
        // Since fps can only come first, no frames line is checked before the rate is known.
        if (const SetFps* fps = std::get_if<SetFps>(&*body)) script_.fps = fps->fps;
        // A day of the run's clock; the run checks again at its own rate when `fps` leaves it open.
        if (const Frames* frames = std::get_if<Frames>(&*body)) {
            const std::string expected =
                run_rules::framesProblem(frames->count, script_.fps.value_or(run_rules::kMaxFps));
            if (!expected.empty())
                return fail("frames: expected the number of frames " + expected + ", got " +
                            std::to_string(frames->count));
        }
        add({number_, std::string(commandText), std::move(*body)}, 1);
    }

    // After the last line.
    void finish() {
        if (!writing()) return;
        // Reports the line of the define and not the last line read, because that is where the
        // unclosed block begins.
        const Definition& d = script_.definitions[open_];
        result_.errors.push_back({script_.file, d.line, "define: " + quote(d.name) + " has no end"});
    }

    // Past the limit of commands run nothing more is read: the script is refused anyway.
    bool full() const { return topSize_ > script_limits::kMaxCommandsRun; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    bool writing() const { return open_ != kNone; }
    void fail(std::string message) { result_.errors.push_back({script_.file, number_, std::move(message)}); }

    // `define NAME` / `end` / `do NAME` take one name and nothing else.
    bool oneName(const std::vector<Word>& words, const char* command) {
        if (words.size() < 2) {
            fail(std::string(command) + ": missing the name");
        } else if (words.size() > 2) {
            fail(std::string(command) + ": unexpected " + quote(words[2].text) + " at the end");
        } else if (!isName(words[1])) {
            fail(std::string(command) + ": expected a name (letters, digits, _ and -), got " + quote(words[1].text));
        } else {
            return true;
        }
        return false;
    }

    // Searches all definitions, including the one still open, so doDefinition has to compare the
    // result with open_. The index also fits sizes_ and depths_ once the definition is closed.
    std::optional<std::size_t> find(const std::string& name) const {
        for (std::size_t i = 0; i < script_.definitions.size(); ++i)
            if (script_.definitions[i].name == name) return i;
        return std::nullopt;
    }

    void define(const std::vector<Word>& words) {
        if (!oneName(words, "define")) return;
        if (writing()) {
            const Definition& d = script_.definitions[open_];
            return fail("define: definitions do not nest (" + quote(d.name) + " from line " + std::to_string(d.line) +
                        " has no end yet)");
        }
        if (auto taken = find(words[1].text))
            return fail("define: " + quote(words[1].text) + " is already defined at line " +
                        std::to_string(script_.definitions[*taken].line));
        script_.definitions.push_back({words[1].text, number_, {}});
        // An index is kept and not a pointer, because a later push_back may move the definitions
        // to new memory.
        open_ = script_.definitions.size() - 1;
        openSize_ = 0;
        openDepth_ = 1;
    }

    void end(const std::vector<Word>& words) {
        if (words.size() > 1) return fail("end: unexpected " + quote(words[1].text) + " at the end");
        if (!writing()) return fail("end: no define to end");
        // Definitions do not nest, so they close in the order in which they were opened, and entry
        // i of sizes_ and depths_ belongs to definition i. Both have to be pushed exactly once for
        // each definition to keep that match.
        sizes_.push_back(openSize_);
        depths_.push_back(openDepth_);
        open_ = kNone;
    }

    void doDefinition(const std::vector<Word>& words, std::string_view commandText) {
        if (!oneName(words, "do")) return;
        const std::string& name = words[1].text;
        auto found = find(name);
        // Comparing with open_ is fine when nothing is open: it then holds kNone, the largest
        // size_t, which no index of a definition reaches.
        if (found && *found == open_)
            return fail("do: " + quote(name) + " cannot do itself (it is being defined since line " +
                        std::to_string(script_.definitions[open_].line) + ")");
        if (!found) return fail("do: unknown definition " + quote(name) + " (define it above with define ... end)");
        // Only closed definitions are found here: they come before the one being written.
        if (writing()) {
            // A definition without a do has depth 1, and one that does it has depth 2. With a
            // limit of 16, a chain of 16 definitions passes and the 17th is refused. At the top
            // level no check is needed, since closed definitions have passed this one.
            if (depths_[*found] + 1 > script_limits::kMaxDoDepth)
                return fail("do: definitions done inside one another more than " +
                            std::to_string(script_limits::kMaxDoDepth) + " deep");
            openDepth_ = std::max(openDepth_, depths_[*found] + 1);
        }
        // The do counts as a command itself, hence the 1. If a holds 3 commands, do a counts 4; a
        // definition b with two do a lines has size 8, and do b counts 9.
        add({number_, std::string(commandText), Do{name, *found}}, 1 + sizes_[*found]);
        if (full())
            fail("do: the script would run more than " + std::to_string(script_limits::kMaxCommandsRun) + " commands");
    }

    // `runs`: the commands it makes run, definitions expanded; totals saturate past the limit.
    void add(Command command, std::size_t runs) {
        // While a definition is open its commands count towards that definition alone. They reach
        // the script's total when a do runs it, once for each do.
        std::size_t& total = writing() ? openSize_ : topSize_;
        // Nested definitions can multiply the count very quickly. Capping it one past the limit
        // keeps the sum from wrapping around to a small number, and still shows that the limit was
        // passed.
        total = std::min(total + runs, script_limits::kMaxCommandsRun + 1);
        (writing() ? script_.definitions[open_].commands : script_.commands).push_back(std::move(command));
    }

    ParseResult& result_;
    Script& script_;
    int number_ = 0;
    bool sawCommand_ = false;
    // Besides saying where commands go, this is the state that writing() tests, so it must return
    // to kNone when the definition ends.
    std::size_t open_ = kNone;  // the definition being written
    std::size_t openSize_ = 0, topSize_ = 0;
    int openDepth_ = 1;               // how deep `do` goes in the definition being written
    std::vector<std::size_t> sizes_;  // of each closed definition, in order
    std::vector<int> depths_;
};

}  // namespace

// Does not stop at the first bad line, so the result can hold commands and errors together.
// Callers have to look at errors before they use the script.
ParseResult parseScript(std::string_view text, const std::string& file) {
    text = withoutByteOrderMark(text);
    ParseResult result;
    result.script.file = file;
    result.bytes = text.size();
    if (text.size() > script_limits::kMaxScriptBytes) {
        result.errors.push_back({file, 0,
                                 "the script is " + std::to_string(text.size()) + " bytes, over the limit of " +
                                     std::to_string(script_limits::kMaxScriptBytes)});
        return result;
    }
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    ScriptBuilder builder(result);
    int lineNumber = 0;
    // Runs up to and including pos == text.size(), so a last line without a newline is read like
    // the others. When the text does end in a newline, this gives one more empty line, which the
    // builder ignores.
    for (std::size_t pos = 0; pos <= text.size() && !builder.full();) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        builder.line(++lineNumber, text.substr(pos, eol - pos));
        pos = eol + 1;
    }
    // Has to come after the loop, since only then is it certain that no end will follow for an
    // open definition.
    builder.finish();
    // Lists grow by doubling as lines are read; what is kept for the run is only what was read.
    result.script.commands.shrink_to_fit();
    for (Definition& d : result.script.definitions) d.commands.shrink_to_fit();
    result.script.definitions.shrink_to_fit();
    return result;
}

ParseResult parseScriptFile(const std::string& path) {
    ParseResult result;
    result.script.file = path;
    auto refuse = [&](std::string why) {
        result.errors.push_back({path, 0, std::move(why)});
        return result;
    };
    // Only a regular file (or a link to one): a folder, a fifo or a device is no script, and a
    // device may never end.
    std::error_code ec;
    // The overload with an error code reports a failure through ec instead of throwing. status
    // follows symbolic links, so the checks below apply to what a link points to.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return refuse("cannot read the script");
    if (std::filesystem::is_directory(status)) return refuse("expected a script file, got a folder");
    if (!std::filesystem::is_regular_file(status))
        return refuse("expected a script file, got a device, fifo or socket");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("cannot read the script");
    // Read at most one byte past the limit, whatever the file claims to be by now.
    std::string text(script_limits::kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount gives the bytes actually read. Without the resize, a shorter file would keep the zero
    // bytes the buffer was filled with.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // Tests bad() and not fail(), because reading a file shorter than the buffer sets failbit
    // along with eofbit, and that is the normal case here.
    if (in.bad()) return refuse("cannot read the script");
    if (text.size() > script_limits::kMaxScriptBytes)
        return refuse("the script is over the limit of " + std::to_string(script_limits::kMaxScriptBytes) + " bytes");
    return parseScript(text, path);
}

}  // namespace cb::scenario
