#include "platform/content/ContentJson.h"

#include "platform/content/ContentFile.h"
#include "platform/content/ContentLimits.h"
#include "platform/core/MessageText.h"

namespace cb::content {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct TooDeep {};

// Line and column of a byte offset, for parse errors a person can find.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's own words for what is wrong, without the text it had read when it stopped: the
// line and column say where, and what a file holds stays out of messages (it may not be content
// at all). The token it expected is one of the parser's fixed names, so it is kept.
std::string parseProblem(const std::string& what) {
    std::string problem = what;
    if (auto column = what.find("column "); column != std::string::npos)
        if (auto colon = what.find(": ", column); colon != std::string::npos) problem = what.substr(colon + 2);
    auto lastRead = problem.find("; last read: ");
    if (lastRead == std::string::npos) return problem;
    static const char* const kTokens[] = {
        "true literal", "false literal", "null literal", "string literal", "number literal",        "'['", "'{'", "']'",
        "'}'",          "':'",           "','",          "end of input",   "'[', '{', or a literal"};
    std::string expected;
    if (auto at = problem.rfind("; expected "); at != std::string::npos && at > lastRead)
        for (const char* token : kTokens)
            if (problem.compare(at + 11, std::string::npos, token) == 0) expected = problem.substr(at);
    return problem.substr(0, lastRead) + expected;
}

}  // namespace

std::optional<json> parseJson(std::string_view text, const std::string& displayName, ContentErrors& errors) {
    // Some editors open every file with a byte-order mark; lines and columns count from after it.
    text = withoutByteOrderMark(text);
    if (text.size() > content_limits::kMaxFileBytes) {
        errors.add(ContentError{displayName, "",
                                "the file is larger than " + std::to_string(content_limits::kMaxFileBytes) + " bytes"});
        return std::nullopt;
    }
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        errors.add(ContentError{displayName, "", "a NUL byte at " + lineAndColumn(text, nul)});
        return std::nullopt;
    }
    json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= content_limits::kMaxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), limitDepth, true, /*ignore_comments=*/true);
    } catch (const TooDeep&) {
        errors.add(ContentError{displayName, "",
                                "nested deeper than " + std::to_string(content_limits::kMaxDepth) + " levels"});
    } catch (const json::parse_error& e) {
        errors.add(ContentError{
            displayName, "",
            "not valid JSON at " + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + parseProblem(e.what())});
    } catch (const json::exception& e) {
        // A number too large for a double ("1e999") is refused as out of range, not as a parse error.
        std::string what = e.what();
        if (auto bracket = what.find("] "); bracket != std::string::npos) what = what.substr(bracket + 2);
        errors.add(ContentError{displayName, "", "not valid JSON: " + textForMessage(what)});
    }
    return std::nullopt;
}

std::optional<json> readJson(const fs::path& path, const std::string& displayName, ContentErrors& errors) {
    auto read = readContentFile(path, displayName, errors);
    if (!read) return std::nullopt;
    return parseJson(read->text, displayName, errors);
}

}  // namespace cb::content
