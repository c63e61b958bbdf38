/*
 * Checks the sound side of the window without listening to it. The synthesised samples are
 * examined directly for length, looping and loudness, with no device opened, and a separate test
 * shows that a failed open leaves a reason in the status.
 */
#include "app/window/WindowAudio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace cb {
namespace {

TEST(WindowAudio, MakesAShortToneForAnEffectAndALoopForMusic) {
    // Both flags start at the opposite of the expected value, so a synthesise() that never wrote
    // them would fail.
    bool loops = true;
    const auto click = WindowAudio::synthesise("Button Click", 0.15f, loops);
    EXPECT_FALSE(loops);
    EXPECT_EQ(click.size(), static_cast<std::size_t>(0.15f * WindowAudio::kRate));
    bool musicLoops = false;
    const auto music = WindowAudio::synthesise("Menu Music", 94.0f, musicLoops);
    EXPECT_TRUE(musicLoops);
    EXPECT_LT(music.size(), static_cast<std::size_t>(10 * WindowAudio::kRate))
        << "a long clip is a short loop, not 94 s of samples";
    for (const auto* clip : {&click, &music}) {
        // Samples swing both ways, so the largest is sought by magnitude.
        const float peak = std::abs(
            *std::max_element(clip->begin(), clip->end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
        EXPECT_GT(peak, 0.05f) << "audible";
        EXPECT_LE(peak, 1.0f) << "never clips";
    }
    const auto other = WindowAudio::synthesise("Coin Collect", 0.15f, loops);
    EXPECT_NE(click, other) << "clips of other names sound apart";
}

TEST(WindowAudio, NoDeviceIsSilenceWithAReason) {
    // A driver that does not exist stands for a machine without sound.
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    WindowAudio audio;
    EXPECT_FALSE(audio.open());
    EXPECT_FALSE(audio.playing());
    EXPECT_NE(audio.status().find("playing in silence"), std::string::npos) << audio.status();
    // Keeps later tests in this process from inheriting the driver name that cannot open.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace cb
