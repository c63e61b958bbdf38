// The frame-rate label: the frames drawn over real time for the whole run, and what it shows before any.
#include <gtest/gtest.h>

#include <climits>

#include "frontend/FPSDisplay.h"
#include "platform/render/DrawnFrames.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;

TEST(FPSDisplay, TheFigureIsTheWholePartOfFramesOverRealSeconds) {
    struct Case {
        double frames;
        double seconds;
        int figure;
    };
    const Case cases[] = {
        {600, 10, 60},
        {599, 10, 59},                  // never rounded up
        {600, 10.000000000000076, 60},  // 600 summed frames of 1/60 s
        {5999, 100, 59},
        {1, 1.0 / 60.0, 60},
        {5, 0, 0},  // no game time yet: not finite, shown as 0
        {0, 0, 0},
        {1e12, 1e-3, INT_MAX},  // beyond the int range: held at its largest value
        {10, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FPSDisplay::averageOf(c.frames, c.seconds), c.figure) << c.frames << " / " << c.seconds;
}

class FrameRateLabel : public ::testing::Test {
protected:
    void SetUp() override {
        stage.engine.setFrameDelta(1.0 / 64.0);  // exact in binary, so 640 frames are 10 s
        stage.build([&](Engine& e) -> SceneObject& {
            SceneObject& o = e.createObject("FrameRate");
            label = &o.addComponent<Text>();
            fps = &o.addComponent<FPSDisplay>();
            fps->display_Text = label;
            return o;
        });
    }
    test::Stage stage;
    Text* label = nullptr;
    FPSDisplay* fps = nullptr;
};

TEST_F(FrameRateLabel, ShowsTheRunsAverageOverRealTimeAndAPauseLeavesIt) {
    stage.run(Frames{640});
    EXPECT_EQ(fps->avgFrameRate, 64);
    EXPECT_EQ(label->text(), "64 FPS");
    stage.engine.time().setTimeScale(0);
    stage.run(Frames{640});
    EXPECT_EQ(label->text(), "64 FPS") << "a pause stops game time, not the frames a person sees";
}

TEST_F(FrameRateLabel, CountsTheFramesTheFrontEndDrewNotTheFramesRun) {
    // A window that drew one frame in four (a slow display) over ten real seconds.
    test::Stage shown;
    shown.engine.setFrameDelta(1.0 / 64.0);
    auto& drawn = shown.engine.provide(std::make_shared<DrawnFrames>());
    Text* text = nullptr;
    shown.build([&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("FrameRate");
        text = &o.addComponent<Text>();
        o.addComponent<FPSDisplay>().display_Text = text;
        return o;
    });
    for (int i = 0; i < 640; ++i) {
        if (i % 4 == 0) drawn.count();
        shown.run(Frames{1});
    }
    EXPECT_EQ(text->text(), "16 FPS") << "160 frames drawn in 10 s";
}

TEST_F(FrameRateLabel, ASteadyRateReadsAsItselfDespiteTheRoundingOfSummedFrameTimes) {
    // 1/60 s and the others are not exact in binary: ten seconds of them sum to a little more
    // than 10 s, which once read 59 at a steady 60.
    struct Case {
        int rate;
        const char* shown;
    };
    const Case cases[] = {{60, "60 FPS"}, {144, "144 FPS"}, {120, "120 FPS"}, {75, "75 FPS"}, {30, "30 FPS"}};
    for (const auto& c : cases) {
        test::Stage steady;
        steady.engine.setFrameDelta(1.0 / c.rate);
        Text* shown = nullptr;
        steady.build([&](Engine& e) -> SceneObject& {
            SceneObject& o = e.createObject("FrameRate");
            shown = &o.addComponent<Text>();
            o.addComponent<FPSDisplay>().display_Text = shown;
            return o;
        });
        steady.run(Frames{c.rate * 10});
        EXPECT_EQ(shown->text(), c.shown) << c.rate << " frames a second for 10 s";
        steady.run(Frames{c.rate * 600});
        EXPECT_EQ(shown->text(), c.shown) << c.rate << " frames a second for 10 min";
    }
}

TEST_F(FrameRateLabel, ShowsZeroWhileNoRealTimeHasPassed) {
    stage.engine.setFrameDelta(0);
    stage.run(Frames{30});
    EXPECT_EQ(fps->avgFrameRate, 0);
    EXPECT_EQ(label->text(), "0 FPS");
    stage.engine.setFrameDelta(1.0 / 64.0);
    stage.run(Frames{1});
    EXPECT_EQ(label->text(), "1984 FPS") << "31 frames over the first 1/64 s";
}

TEST_F(FrameRateLabel, WithoutALabelTheFigureIsStillKeptAndOneLineLogged) {
    fps->display_Text = nullptr;
    stage.run(Frames{64});
    EXPECT_EQ(fps->avgFrameRate, 64);
    std::size_t lines = 0;
    for (const auto& line : stage.log.lines()) lines += line.text.find("FPSDisplay.display_Text") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

}  // namespace
}  // namespace cb
