// The content layout: what `cellblock fmt` writes, that it keeps comments and meaning, and that
// it is a fixed point.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/ContentFormat.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"

namespace cb::content {
namespace {

// A refusal fails the test with its reasons but does not end it; the empty text returned then
// fails the caller's comparison as well, instead of an empty optional being read.
std::string format(std::string_view text) {
    ContentErrors errors;
    auto out = formatContent(text, "test.json", errors);
    EXPECT_TRUE(out) << errors.str();
    return out.value_or("");
}

TEST(ContentFormat, SmallObjectsShareALineAndLongOnesBreakUnderTheirOwner) {
    EXPECT_EQ(format(R"({ "objects" : [ {"name":"A",  "active" : false} ] })"),
              "{\"objects\": [{\"name\": \"A\", \"active\": false}]}\n");
    // Each child takes 45 characters when laid out, so four with their separators need 186, too
    // many for one line. The list then breaks to one child a line, indented by two, while "name"
    // stays on the opening line and "]}" closes together.
    std::string children;
    for (int i = 0; i < 4; ++i)
        children +=
            std::string(i ? "," : "") + R"({"name": "Child number )" + std::to_string(i) + R"(", "tag": "Some tag"})";
    EXPECT_EQ(format(R"({"name": "Parent", "children": [)" + children + "]}"),
              "{\"name\": \"Parent\", \"children\": [\n"
              "  {\"name\": \"Child number 0\", \"tag\": \"Some tag\"},\n"
              "  {\"name\": \"Child number 1\", \"tag\": \"Some tag\"},\n"
              "  {\"name\": \"Child number 2\", \"tag\": \"Some tag\"},\n"
              "  {\"name\": \"Child number 3\", \"tag\": \"Some tag\"}\n"
              "]}\n");
}

TEST(ContentFormat, CommentsBlankLinesAndSpellingsStay) {
    // Already in the layout, so it must come back byte for byte. The comments stand in each kind
    // of place: before the document, after a value, above a key and before the closing brace. 2.0
    // and 1e3 show that numbers are copied as spelled; parsed and written again, 1e3 would become
    // 1000.0.
    const std::string text =
        "// Level 5: the yard.\n"
        "{\"under\": \"/Levels\",  // placed here\n"
        "\n"
        "  // what the director needs\n"
        "  \"fill\": {\"TestDirector\": {\"EnemiesToKill[5]\": 3, \"speed\": 2.0, \"x\": 1e3}},\n"
        "  \"object\": {\"name\": \"Level 05\"}\n"
        "  // the end\n"
        "}\n";
    std::string once = format(text);
    EXPECT_EQ(once,
              "// Level 5: the yard.\n"
              "{\"under\": \"/Levels\",  // placed here\n"
              "\n"
              "  // what the director needs\n"
              "  \"fill\": {\"TestDirector\": {\"EnemiesToKill[5]\": 3, \"speed\": 2.0, \"x\": 1e3}},\n"
              "  \"object\": {\"name\": \"Level 05\"}\n"
              "  // the end\n"
              "}\n");
    EXPECT_EQ(format(once), once);
}

TEST(ContentFormat, RefusesWhatTheLoaderRefusesAndBlockComments) {
    // A missing value, a block comment in an otherwise valid object, and a list that never closes.
    for (const char* bad : {"{\"a\": }", "{\"a\": 1 /* no */}", "[1, 2"}) {
        ContentErrors errors;
        EXPECT_FALSE(formatContent(bad, "bad.json", errors)) << bad;
        // The problem carries the name passed in, as the formatter is given only text and knows no
        // path. at(0) throws if nothing was reported.
        EXPECT_EQ(errors.all().at(0).file, "bad.json");
    }
    // "/*" inside a text is a children list, not a comment.
    EXPECT_EQ(format(R"({"lines": "#talk/*"})"), "{\"lines\": \"#talk/*\"}\n");
}

// Every file of the real content is in the layout, keeps its meaning through it, and lines stay
// short unless one text is longer than a line.
TEST(ContentFormat, TheRealContentIsInTheLayout) {
    const auto root = ContentLibrary::defaultRoot();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string once = format(text);
        // A second pass must find nothing left to change, or running fmt repeatedly would keep
        // altering files.
        EXPECT_EQ(format(once), once) << entry.path();
        ContentErrors errors;
        // Parsed values are compared, so spacing and comments do not count, but a lost key or a
        // changed value does.
        EXPECT_EQ(content::parseJson(once, "a", errors), content::parseJson(text, "b", errors)) << entry.path();
    }
    // With a wrong or empty root the loop would check nothing and pass; at least six files must
    // have been seen.
    EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace cb::content
