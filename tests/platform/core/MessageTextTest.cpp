// Outside text in messages: cut to a readable length, with what cannot be seen written as escapes.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/MessageText.h"

namespace cb {
namespace {

TEST(MessageText, InvisibleAndControlCharactersAreShownAsEscapes) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"Main Menu", R"("Main Menu")"},
        {"", R"("")"},
        {std::string("a\0b", 3), R"("a\x00b")"},
        {"line\nnext\ttab\rback", R"("line\nnext\ttab\rback")"},
        {"\x1b[31mred", R"("\x1B[31mred")"},
        {"del\x7f", R"("del\x7F")"},
        {"\xEF\xBB\xBFwait", R"("\u{FEFF}wait")"},            // a byte-order mark
        {"zero\xE2\x80\x8Bwidth", R"("zero\u{200B}width")"},  // a zero-width space
        {"no\xC2\xA0"
         "break",
         R"("no\u{00A0}break")"},                         // looks like a space
        {"\xE2\x80\xAEtxt.exe", R"("\u{202E}txt.exe")"},  // turns the text around
        {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x91",
         "\"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x91\""},
        {"bad\xFF\xC3", R"("bad\xFF\xC3")"},    // not UTF-8, and a sequence cut short
        {"\xC0\xAF", R"("\xC0\xAF")"},          // an overlong '/'
        {"\xED\xA0\x80", R"("\xED\xA0\x80")"},  // a lone surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteForMessage(c.text), c.quoted) << c.quoted;
        // Unquoted, the same escapes but quotes and backslashes as they are.
        std::string inner = c.quoted.substr(1, c.quoted.size() - 2);
        if (c.text.find_first_of("\"\\") == std::string::npos) {
            EXPECT_EQ(textForMessage(c.text), inner);
        }
    }
    EXPECT_EQ(textForMessage("say \"hi\" \\o/"), "say \"hi\" \\o/");
}

TEST(MessageText, LongTextIsCutAtACharacterWithItsLengthNoted) {
    const std::string word(50u << 20, 'x');
    const std::string shown = quoteForMessage(word);
    EXPECT_EQ(shown, "\"" + std::string(kMessageTextLimit, 'x') + "\"... (52428800 bytes in all)");
    EXPECT_EQ(textForMessage("abcdef", 4), "abcd... (6 bytes in all)");
    EXPECT_EQ(textForMessage("abcd", 4), "abcd");
    // Never half a character: three bytes of "日" do not fit in a limit of 4 after "ab".
    EXPECT_EQ(textForMessage("ab\xE6\x97\xA5", 4), "ab... (5 bytes in all)");
    // The limit is on the text, not on its escapes.
    EXPECT_EQ(textForMessage(std::string(3, '\0'), 3), "\\x00\\x00\\x00");
}

TEST(MessageText, AByteOrderMarkIsDroppedOnlyAtTheStart) {
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBFwait 1"), "wait 1");
    EXPECT_EQ(withoutByteOrderMark("wait 1"), "wait 1");
    EXPECT_EQ(withoutByteOrderMark("a\xEF\xBB\xBF"), "a\xEF\xBB\xBF");
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(withoutByteOrderMark(""), "");
}

}  // namespace
}  // namespace cb
