// The objective's one line: a mission text that fits stands whole; a longer one keeps its last
// sentences that fit, and a last sentence too long on its own is cut at a word.
#include "mission/ObjectiveLine.h"

#include <gtest/gtest.h>

#include <string>

namespace cb {
namespace {

TEST(ObjectiveLine, ShortensAMissionTextToOneLineThatFits) {
    struct Case {
        const char* text;
        std::size_t longest;
        const char* line;
    };
    const Case cases[] = {
        {"Drive out of town before the road blocks close.", 64, "Drive out of town before the road blocks close."},
        {"  Padded.  ", 64, "Padded."},
        {"", 64, ""},
        {"Lights out. The laundry door at the end of the block is open tonight. Get there before the count.", 80,
         "Get there before the count."},
        {"One. Two three. Four five six.", 25, "Two three. Four five six."},
        {"One. Two three. Four five six.", 16, "Four five six."},
        // No stop at all, or a last sentence longer than the line: cut at a word, marked.
        {"Crawl through the vents to the laundry before the guards change shift", 30, "Crawl through the vents to..."},
        {"Short. Crawl through the vents to the laundry", 20, "Crawl through the..."},
        // A single word longer than the line is cut inside it.
        {"Unbelievablylongwordwithnospace", 10, "Unbelie..."},
        // Stops inside a sentence with no space after them do not split it.
        {"Meet at 9.30 sharp. Go.", 12, "Go."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string line = ObjectiveLine::shorten(c.text, c.longest);
        EXPECT_EQ(line, c.line);
        EXPECT_LE(line.size(), std::max<std::size_t>(c.longest, 3));
    }
}

}  // namespace
}  // namespace cb
