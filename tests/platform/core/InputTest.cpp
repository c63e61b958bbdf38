// Keys and the pointer as the player feeds them between frames and components read them in the
// next one: held state, one-frame edges, taps inside one gap, drags.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace cb {
namespace {

// What a component sees of the input in each frame it ticks.
class InputReader : public Component {
public:
    KeyCode key = KeyCode::Space;
    std::string seen;  // one letter a frame: D down, U up, B both, H held, . nothing
    void onTick() override {
        const Input& in = engine().input();
        const bool down = in.keyDown(key), up = in.keyUp(key);
        seen += down && up ? 'B' : down ? 'D' : up ? 'U' : in.key(key) ? 'H' : '.';
    }
};

struct Rig {
    Engine engine;
    InputReader& reader = engine.createObject("Reader").addComponent<InputReader>();
    Input& input = engine.input();
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame();
    }
};

TEST(Input, EveryKeyHasOneNameAndTheNameGivesItBack) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        names.insert(keyName(key));
        EXPECT_EQ(keyCodeOf(keyName(key)), key) << keyName(key);
    }
    EXPECT_EQ(names.size(), kKeyCodeCount);
    EXPECT_EQ(keyCodeOf("left shift"), KeyCode::LeftShift);
    EXPECT_EQ(keyCodeOf("7"), KeyCode::Digit7);
    for (const char* unknown : {"", "W", "shift", "left  shift", "f13"}) EXPECT_FALSE(keyCodeOf(unknown)) << unknown;
}

TEST(Input, AKeyGoesDownForOneFrameStaysHeldAndComesUpForOneFrame) {
    Rig r;
    r.frames(1);
    r.input.setKey(KeyCode::Space, true);
    r.input.setKey(KeyCode::Space, true);  // a repeat from the window changes nothing
    r.frames(3);
    r.input.setKey(KeyCode::Space, false);
    r.frames(2);
    EXPECT_EQ(r.reader.seen, ".DHHU.");
}

TEST(Input, ATapBetweenTwoFramesReadsAsDownAndUpInTheNext) {
    // A terminal only ever reports a key typed: press and release arrive together.
    Rig r;
    r.frames(1);
    r.input.setKey(KeyCode::Space, true);
    r.input.setKey(KeyCode::Space, false);
    r.frames(2);
    EXPECT_EQ(r.reader.seen, ".B.");
    EXPECT_FALSE(r.input.key(KeyCode::Space));
}

TEST(Input, KeysFedBeforeTheFirstFrameAreSeenByIt) {
    Rig r;
    r.input.setKey(KeyCode::Space, true);
    r.frames(2);
    EXPECT_EQ(r.reader.seen, "DH");
}

TEST(Input, AKeyOutsideTheListReadsAsNeverPressed) {
    Rig r;
    r.input.setKey(KeyCode::Count, true);
    r.frames(1);
    EXPECT_FALSE(r.input.key(KeyCode::Count));
    EXPECT_FALSE(r.input.keyDown(KeyCode::Count));
    EXPECT_STREQ(keyName(KeyCode::Count), "?");
}

TEST(Input, APressMovedWhileHeldIsADragWithItsMovementInTheNextFrame) {
    Rig r;
    r.frames(1);
    r.input.pointerMove({5, 5});  // hovering moves without dragging
    r.input.pointerPress({10, 20});
    r.input.pointerMove({15, 20});
    r.input.pointerMove({15, 30});
    r.frames(1);
    EXPECT_TRUE(r.input.pointerPressed());
    EXPECT_TRUE(r.input.pointerHeld());
    EXPECT_TRUE(r.input.dragging());
    EXPECT_EQ(r.input.pointerDelta(), (Vec2{5, 10}));
    EXPECT_EQ(r.input.pressPosition(), (Vec2{10, 20}));
    EXPECT_EQ(r.input.pointerPosition(), (Vec2{15, 30}));

    r.frames(1);  // nothing new: the edge and the movement are gone, the hold stays
    EXPECT_FALSE(r.input.pointerPressed());
    EXPECT_EQ(r.input.pointerDelta(), (Vec2{}));
    EXPECT_TRUE(r.input.dragging());

    r.input.pointerRelease({20, 30});
    r.frames(1);
    EXPECT_TRUE(r.input.pointerReleased());
    EXPECT_FALSE(r.input.pointerHeld());
    EXPECT_FALSE(r.input.dragging());
    EXPECT_EQ(r.input.pointerDelta(), (Vec2{5, 0})) << "the last stretch of the drag";
    EXPECT_EQ(r.input.pressPosition(), (Vec2{10, 20}));
    r.frames(1);
    EXPECT_FALSE(r.input.pointerReleased());
}

TEST(Input, AClickInsideOneGapIsPressedAndReleasedWithoutADrag) {
    Rig r;
    r.input.pointerPress({40, 40});
    r.input.pointerRelease({40, 40});
    r.frames(1);
    EXPECT_TRUE(r.input.pointerPressed());
    EXPECT_TRUE(r.input.pointerReleased());
    EXPECT_FALSE(r.input.pointerHeld());
    EXPECT_FALSE(r.input.dragging());
    EXPECT_EQ(r.input.pointerDelta(), (Vec2{}));
}

TEST(Input, HoveringIsNoDrag) {
    Rig r;
    r.input.pointerMove({1, 1});
    r.input.pointerMove({30, 1});
    r.frames(1);
    EXPECT_EQ(r.input.pointerPosition(), (Vec2{30, 1}));
    EXPECT_EQ(r.input.pointerDelta(), (Vec2{}));
    EXPECT_FALSE(r.input.dragging());
    EXPECT_FALSE(r.input.pointerPressed());
}

TEST(Input, ReleasingEverythingLetsGoOfKeysAndThePointerAsReleases) {
    Rig r;
    r.input.setKey(KeyCode::Space, true);
    r.input.setKey(KeyCode::W, true);
    r.input.pointerPress({3, 4});
    r.frames(1);
    r.input.releaseAll();
    r.frames(1);
    EXPECT_EQ(r.reader.seen, "DU");
    EXPECT_TRUE(r.input.keyUp(KeyCode::W));
    EXPECT_FALSE(r.input.key(KeyCode::W));
    EXPECT_TRUE(r.input.pointerReleased());
    EXPECT_EQ(r.input.pointerPosition(), (Vec2{3, 4}));
}

}  // namespace
}  // namespace cb
