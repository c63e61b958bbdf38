// Opening web addresses: only well-formed http and https addresses, every request logged, and
// the opener started with an argument vector, never through a shell.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "platform/core/Log.h"
#include "platform/services/WebOpener.h"
#include "tests/platform/prefs/TempFolder.h"

namespace cb {
namespace {

struct AddressCase {
    std::string address;
    bool opens;
};

std::vector<AddressCase> addressTable() {
    const std::string longPath(WebOpener::kMaxLength - std::string("https://a.io/").size(), 'a');
    return {
        // Accepted.
        {"https://play.example.com/store/apps/details?id=com.example.game", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://example.com:8443/path;p=1/a,b?q=1&r=two+three#top", true},
        {"https://example.com/privacy%20policy.html", true},
        {"https://example.com.", true},
        {"https://192.168.0.1/x", true},
        {"http://[2001:db8::1]:8080/", true},
        {"https://localhost/$(reboot)", true},  // legal URL characters; no shell will read them
        {"https://a.io/" + longPath, true},     // exactly the longest allowed
        // Other schemes and no scheme.
        {"", false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"./index.html", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"market://details?id=com.example.game", false},
        {"mailto:someone@example.com", false},
        {"httpx://example.com", false},
        {"http:/example.com", false},
        {"//example.com/path", false},
        {"example.com", false},
        // No host, or a bad one.
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://-bad.example.com/", false},
        {"https://bad..example.com/", false},
        {"https://exa_mple.com/", false},
        {"https://999.1.1.1/", false},
        {"https://1.2.3/", false},
        {"https://example.com:0/", false},
        {"https://example.com:65536/", false},
        {"https://example.com:/", false},
        {"https://example.com:80a/", false},
        {"http://[2001:db8::1/", false},
        {"https://user:secret@example.com/", false},
        {"https://example.com@evil.example/", false},
        {"https://" + std::string(64, 'a') + ".com/", false},
        // Whitespace, control characters and bytes that need encoding.
        {"https://example.com/a b", false},
        {" https://example.com/", false},
        {"https://example.com/\n", false},
        {"https://example.com/\tx", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"https://example.com/caf\xc3\xa9", false},
        {"https://ex\xc3\xa4mple.com/", false},
        // Shell metacharacters that are no URL characters.
        {"https://example.com/`id`", false},
        {"https://example.com/a|b", false},
        {"https://example.com/a>b", false},
        {"https://example.com/a<b", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/{x}", false},
        {"https://example.com/a^b", false},
        {"https://example.com/[x]", false},
        {"https://example.com; rm -rf ~", false},
        {"https://example.com/a#b#c", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        // Too long.
        {"https://a.io/" + longPath + "a", false},
        {"https://example.com/" + std::string(100000, 'x'), false},
    };
}

TEST(WebOpener, OpensOnlyWellFormedHttpAndHttpsAddresses) {
    WebOpener opener;  // headless: logs only
    LogCapture capture;
    const auto table = addressTable();
    std::size_t accepted = 0;
    for (const auto& c : table) {
        const bool opened = opener.open(c.address);
        EXPECT_EQ(opened, c.opens) << c.address.substr(0, 80) << " (" << c.address.size() << " bytes)"
                                   << (WebOpener::refusal(c.address) ? WebOpener::refusal(c.address) : "");
        EXPECT_EQ(WebOpener::refusal(c.address) == nullptr, c.opens);
        accepted += c.opens;
    }
    ASSERT_EQ(opener.requests().size(), table.size()) << "every request is kept";
    EXPECT_EQ(opener.openedCount(), accepted);
    for (const auto& r : opener.requests()) EXPECT_FALSE(r.launched) << "nothing launches unless allowed";
    EXPECT_EQ(capture.count("web address opened: "), accepted);
    EXPECT_EQ(capture.count("web address refused ("), table.size() - accepted);
}

TEST(WebOpener, LogLinesShowAddressesSafely) {
    WebOpener opener;
    LogCapture capture;
    opener.open("https://example.com/\nweb address opened: https://evil.example/");
    opener.open("https://example.com/" + std::string(5000, 'y'));
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text.find('\n'), std::string::npos);
    EXPECT_NE(capture.lines()[0].text.find("\\x0a"), std::string::npos);
    EXPECT_LT(capture.lines()[1].text.size(), 400u);
    EXPECT_NE(capture.lines()[1].text.find("5020 characters"), std::string::npos);
    EXPECT_NE(capture.lines()[1].text.find("longer than 2048 characters"), std::string::npos);
}

// The opener is a program of the test's own that writes each argument it gets on a line.
TEST(WebOpener, TheOpenerGetsTheAddressAsOneArgumentAndNoShellSeesIt) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const auto script = folder / "opener";
    const auto out = folder / "args";
    const auto trap = folder / "trap";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\n";
    }
    ::chmod(script.c_str(), 0700);
    WebOpener opener(WebOpener::Settings{true, script.string()});
    // What a shell would run: `touch $IFS<trap>` inside $( ).
    const std::string address = "https://example.com/$(touch$IFS" + trap.string() + ");a=1&b='x'*";
    ASSERT_TRUE(opener.open(address));
    opener.waitForOpeners();
    ASSERT_TRUE(opener.requests().back().launched);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists(trap));

    // A refused address starts nothing.
    std::filesystem::remove(out);
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    opener.waitForOpeners();
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(opener.requests().back().launched);
}

TEST(WebOpener, AnOpenerThatCannotStartIsLoggedAndTheRequestStillCounts) {
    WebOpener opener(WebOpener::Settings{true, "/nonexistent/opener-program"});
    LogCapture capture;
    EXPECT_TRUE(opener.open("https://example.com/"));
    EXPECT_FALSE(opener.requests().back().launched);
    EXPECT_TRUE(capture.contains("cannot start /nonexistent/opener-program"));
}

}  // namespace
}  // namespace cb
