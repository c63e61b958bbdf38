#pragma once
// The front end's name for the test world: scenes built in code (build(), emptyScenes()) or
// written as content, wired as the game wires a headless engine. Tests that play the real content
// start through the GameHost instead.

#include "tests/support/TestWorld.h"

namespace cb::test {

struct Stage : TestWorld {
    using TestWorld::TestWorld;

    // The older spellings of run(), kept for tests written against them.
    void frames(int n) { run(Frames{n}); }
    void seconds(double s) { run(Seconds{s}); }
};

}  // namespace cb::test
