// What a script's bytes may hold besides commands: a byte-order mark at the start is skipped, and
// an error shows the script's own text cut short and with invisible characters escaped.
#include <gtest/gtest.h>

#include <string>

#include "app/scenario/ScriptParser.h"

namespace cb::scenario {
namespace {

TEST(ScriptText, AByteOrderMarkAtTheStartIsSkipped) {
    const ParseResult marked = parseScript("\xEF\xBB\xBFwait 1\nframes 2\n", "t.cbs");
    ASSERT_TRUE(marked.ok()) << marked.errors[0].str();
    EXPECT_EQ(marked.script.commands.size(), 2u);
    EXPECT_EQ(marked.script.commands[0].text, "wait 1");
    // Anywhere else it is part of a word, and shown as what it is.
    const ParseResult inside = parseScript("wait 1\n\xEF\xBB\xBFwait 1\n", "t.cbs");
    ASSERT_FALSE(inside.ok());
    EXPECT_EQ(inside.errors[0].str(), R"(t.cbs:2: unknown command "\u{FEFF}wait")");
}

TEST(ScriptText, AnErrorShowsTheScriptsTextCutAndEscaped) {
    const ParseResult huge = parseScript(std::string(4000, 'w') + "\n", "t.cbs");
    ASSERT_FALSE(huge.ok());
    EXPECT_LT(huge.errors[0].str().size(), 200u);
    EXPECT_NE(huge.errors[0].str().find("... (4000 bytes in all)"), std::string::npos) << huge.errors[0].str();
    const ParseResult control = parseScript(std::string("wait \x01\x7f\n", 8), "t.cbs");
    ASSERT_FALSE(control.ok());
    EXPECT_NE(control.errors[0].str().find(R"(got "\x01\x7F")"), std::string::npos) << control.errors[0].str();
}

}  // namespace
}  // namespace cb::scenario
