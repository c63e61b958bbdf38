// The listing commands: what they print reaches the reader, or the command fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/GameCommands.h"

namespace cb {
namespace {

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

std::string readBack(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

TEST(GameCommands, ListingIntoAFullDiskFails) {
    struct Case {
        const char* command;
        int (*run)(std::FILE*);
        const char* opening;  // of what it prints when the output can be written
    };
    const Case cases[] = {
        {"schema", printSchema, "{\n  \"$defs\""},
        {"validate", validateContent, "content is valid: "},
    };
    for (const Case& c : cases) {
        File full(std::fopen("/dev/full", "w"));
        ASSERT_TRUE(full) << "no /dev/full on this machine";
        EXPECT_NE(c.run(full.get()), 0) << c.command;

        File file(std::tmpfile());
        ASSERT_TRUE(file);
        EXPECT_EQ(c.run(file.get()), 0) << c.command;
        EXPECT_EQ(readBack(file.get()).rfind(c.opening, 0), 0u) << c.command;
    }
}

}  // namespace
}  // namespace cb
