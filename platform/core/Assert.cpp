#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace cb {

void assertionFailed(const char* condition, const char* file, int line) {
    // Straight to stderr: the log's sink may be a test's recorder, and the process ends here.
    std::fprintf(stderr, "%s:%d: engine invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

void contractBroken(const char* condition, const char* file, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: engine contract broken: %s (%s)\n", file, line, message.c_str(), condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace cb
