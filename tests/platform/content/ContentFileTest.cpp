// What `cellblock fmt` does to a file on disk: it reads only regular files of the content folder,
// by the loader's rule, at most the content limit; it replaces a file whole through a side file,
// keeping its permissions, or leaves it exactly as it was and says why (a full disk, a read-only
// file, an author's save meanwhile); and what it writes is what the loader reads.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/ContentFile.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentLimits.h"
#include "tests/platform/prefs/ChildProcess.h"
#include "tests/support/ContentFolder.h"

namespace cb::content {
namespace {

namespace fs = std::filesystem;
using test::ContentFolder;
using test::Files;
using Outcome = FormattedFile::Outcome;

const char* kLoose = R"({ "objects" : [ {"name":"A",  "active" : false} ] })";
const char* kLaidOut = "{\"objects\": [{\"name\": \"A\", \"active\": false}]}\n";

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Everything in the folder but the files named: what fmt left behind.
std::vector<std::string> othersIn(const fs::path& folder, const std::vector<std::string>& expected) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
    }
    return others;
}

std::string problemOf(const FormattedFile& file) { return file.errors.str(); }

TEST(ContentFile, ALaidOutFileIsReplacedWholeWithItsPermissionsAndNothingBeside) {
    ContentFolder folder(Files{{"scenes/A.json", kLoose}});
    const fs::path file = folder.root() / "scenes/A.json";
    fs::permissions(file, fs::perms(0640));
    const FormattedFile once = formatContentFile(folder.root(), file, false);
    EXPECT_EQ(once.outcome, Outcome::LaidOut) << problemOf(once);
    EXPECT_EQ(once.name, "scenes/A.json");
    EXPECT_EQ(contents(file), kLaidOut);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    EXPECT_EQ(othersIn(folder.root() / "scenes", {"A.json"}), std::vector<std::string>{});
    // Checked again: in the layout; and --check writes nothing.
    EXPECT_EQ(formatContentFile(folder.root(), file, true).outcome, Outcome::InLayout);
    folder.write("scenes/B.json", kLoose);
    EXPECT_EQ(formatContentFile(folder.root(), folder.root() / "scenes/B.json", true).outcome, Outcome::NotInLayout);
    EXPECT_EQ(contents(folder.root() / "scenes/B.json"), kLoose);
}

// A write that fails (here past the size this process may write, which the kernel enforces as it
// does a full disk, for any user) is reported and leaves the file and its folder as they were.
TEST(ContentFile, AWriteThatFailsLeavesTheFileAsItWasAndSaysSo) {
    ContentFolder folder(Files{{"scenes/A.json", kLoose}});
    const fs::path file = folder.root() / "scenes/A.json";
    const std::string failure = test::inChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return "no limit on the file size";
        const FormattedFile result = formatContentFile(folder.root(), file, false);
        if (result.outcome != Outcome::Refused) return "the failing write was not reported";
        const std::string expected =
            "scenes/A.json: /: not laid out: the file would be larger than this process may write (File too large); "
            "the file is as it was\n";
        if (problemOf(result) != expected) return "reported as " + problemOf(result);
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(contents(file), kLoose);
    EXPECT_EQ(othersIn(folder.root() / "scenes", {"A.json"}), std::vector<std::string>{});
}

TEST(ContentFile, AReadOnlyFileAndAnAuthorsSaveMeanwhileAreLeftAlone) {
    ContentFolder folder(Files{{"scenes/A.json", kLoose}, {"scenes/B.json", kLoose}});
    const fs::path readOnly = folder.root() / "scenes/A.json";
    fs::permissions(readOnly, fs::perms(0444));
    const FormattedFile refused = formatContentFile(folder.root(), readOnly, false);
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_EQ(problemOf(refused), "scenes/A.json: /: not laid out: the file is read-only; the file is as it was\n");
    EXPECT_EQ(contents(readOnly), kLoose);
    EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms(0444));

    // Read, then saved by its author (same size, so only the contents and the times tell), then
    // replaced: the author's text stays.
    const fs::path edited = folder.root() / "scenes/B.json";
    ContentErrors errors;
    const auto read = readContentFile(edited, "scenes/B.json", errors);
    ASSERT_TRUE(read) << errors.str();
    std::string saved = kLoose;
    saved[saved.find('A')] = 'Z';
    std::ofstream(edited, std::ios::binary | std::ios::trunc) << saved;
    EXPECT_EQ(replaceContentFile(edited, kLaidOut, *read), "the file changed since it was read; run fmt again");
    EXPECT_EQ(contents(edited), saved);
    EXPECT_EQ(othersIn(folder.root() / "scenes", {"A.json", "B.json"}), std::vector<std::string>{});
}

// The loader's rule, for writing too: nothing outside the content folder, by name or by a link.
TEST(ContentFile, FilesOutsideTheContentFolderAreNeverWritten) {
    ContentFolder outside(Files{{"victim.json", kLoose}});
    const fs::path victim = outside.root() / "victim.json";
    ContentFolder folder(Files{{"scenes/A.json", kLoose}});
    fs::create_symlink(victim, folder.root() / "scenes/link.json");
    fs::create_symlink(folder.root() / "scenes/A.json", folder.root() / "scenes/inside.json");
    struct Case {
        fs::path file;
        std::string problem;
    };
    const Case cases[] = {
        {folder.root() / "scenes/link.json",
         "scenes/link.json: /: \"scenes/link.json\" leads outside the content folder (through a link)\n"},
        {victim, victim.string() + ": /: \"" + victim.string() + "\" is outside the content folder\n"},
    };
    for (const Case& c : cases) {
        const FormattedFile result = formatContentFile(folder.root(), c.file, false);
        EXPECT_EQ(result.outcome, Outcome::Refused) << c.file;
        EXPECT_EQ(problemOf(result), c.problem) << c.file;
        EXPECT_EQ(contents(victim), kLoose);
    }
    // Climbing out by name is refused by name, shown as it was given.
    const fs::path climbing = folder.root() / "scenes/../.." / outside.root().filename() / "victim.json";
    const FormattedFile climbed = formatContentFile(folder.root(), climbing, false);
    EXPECT_EQ(climbed.outcome, Outcome::Refused);
    EXPECT_EQ(problemOf(climbed),
              climbing.string() + ": /: \"" + climbing.string() + "\" is outside the content folder\n");
    EXPECT_EQ(contents(victim), kLoose);
    // A link that stays inside leads to its file, which is laid out; the link stays a link.
    const FormattedFile inside = formatContentFile(folder.root(), folder.root() / "scenes/inside.json", false);
    EXPECT_EQ(inside.outcome, Outcome::LaidOut) << problemOf(inside);
    EXPECT_TRUE(fs::is_symlink(folder.root() / "scenes/inside.json"));
    EXPECT_EQ(contents(folder.root() / "scenes/A.json"), kLaidOut);
}

// Only regular files, read without blocking and never past the limit.
TEST(ContentFile, OnlyRegularFilesUpToTheLimitAreRead) {
    ContentFolder folder(Files{{"scenes/A.json", kLoose}});
    fs::create_directory(folder.root() / "scenes/folder.json");
    ASSERT_EQ(::mkfifo((folder.root() / "scenes/fifo.json").c_str(), 0644), 0);
    folder.write("scenes/large.json", std::string(content_limits::kMaxFileBytes + 1, ' '));
    const std::string limit = std::to_string(content_limits::kMaxFileBytes);
    struct Case {
        const char* file;
        std::string problem;
    };
    const Case cases[] = {
        {"scenes/folder.json", "scenes/folder.json: /: expected a content file, got a folder\n"},
        {"scenes/fifo.json", "scenes/fifo.json: /: expected a content file, got a fifo\n"},
        {"scenes/large.json",
         "scenes/large.json: /: the file is larger than " + limit + " bytes, the limit of a content file\n"},
        {"scenes/missing.json", "scenes/missing.json: /: cannot read the file (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        const FormattedFile result = formatContentFile(folder.root(), folder.root() / c.file, false);
        EXPECT_EQ(result.outcome, Outcome::Refused) << c.file;
        EXPECT_EQ(problemOf(result), c.problem) << c.file;
        // The loader reads by the same rule.
        ContentErrors errors;
        EXPECT_FALSE(content::readJson(folder.root() / c.file, c.file, errors)) << c.file;
        EXPECT_EQ(errors.str(), c.problem) << c.file;
    }
    // A device that never ends is refused at once, not read until memory runs out.
    ContentErrors errors;
    EXPECT_FALSE(readContentFile("/dev/zero", "zero", errors));
    EXPECT_EQ(errors.str(), "zero: /: expected a content file, got a device\n");
}

// A byte-order mark is read past, as the loader does, and the layout drops it.
TEST(ContentFile, AByteOrderMarkIsDroppedAsTheLoaderReadsPastIt) {
    ContentFolder folder(Files{{"scenes/A.json", std::string("\xEF\xBB\xBF") + kLoose},
                               {"scenes/B.json", std::string("\xEF\xBB\xBF") + kLaidOut}});
    for (const char* name : {"scenes/A.json", "scenes/B.json"}) {
        const fs::path file = folder.root() / name;
        ContentErrors errors;
        const auto before = content::readJson(file, name, errors);
        EXPECT_EQ(formatContentFile(folder.root(), file, true).outcome, Outcome::NotInLayout) << name;
        const FormattedFile result = formatContentFile(folder.root(), file, false);
        EXPECT_EQ(result.outcome, Outcome::LaidOut) << name << ": " << problemOf(result);
        EXPECT_EQ(contents(file), kLaidOut) << name;
        EXPECT_EQ(content::readJson(file, name, errors), before) << name << errors.str();
    }
}

// A file whose layout would not fit in a content file says so, and quickly: the writer stops at
// the limit instead of laying out the rest.
TEST(ContentFile, ALayoutPastTheLimitIsRefusedForWhatItIs) {
    const int depth = 60;
    std::string text(depth, '[');
    for (int i = 0; i < 100000; ++i) text += i ? ",1" : "1";
    text += std::string(depth, ']');
    ContentFolder folder(Files{{"scenes/Deep.json", text}});
    const FormattedFile result = formatContentFile(folder.root(), folder.root() / "scenes/Deep.json", false);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(problemOf(result), "scenes/Deep.json: /: laid out, the file would be larger than " +
                                     std::to_string(content_limits::kMaxFileBytes) +
                                     " bytes, the limit of a content file (its indents grow with its nesting); left "
                                     "as it is\n");
    EXPECT_EQ(contents(folder.root() / "scenes/Deep.json"), text);
}

}  // namespace
}  // namespace cb::content
