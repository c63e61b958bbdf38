// Typed-out texts: the dialogue-line typers' steps, pauses and hiding, and the story typer's
// real-time pace.
#include <gtest/gtest.h>

#include "frontend/New_Type.h"
#include "frontend/TextCharacters.h"
#include "frontend/Text_script.h"
#include "frontend/TypeWriterEffect.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;

// What a label showed over time: each new text with the game time it first appeared.
struct Shown {
    std::string text;
    double at;
};

// Each test builds one line with typer() and samples it with watch(). The samples pile up in shown
// and hiddenAt across calls, so a test that wants a fresh record has to reset both.
class TypedText : public ::testing::Test {
protected:
    // A fixed frame length makes every run repeatable, and it is also the tolerance the timing
    // checks allow.
    void SetUp() override { stage.engine.setFrameDelta(kFrame); }

    // The fields are set inside the build callback, so they are in place when build() returns; an
    // active TypeWriterEffect has already blanked the label by then. The "placeholder" text tells
    // a label that was never touched from one that was blanked.
    template <typename Typer> Typer& typer(const std::string& fullText, float delay, bool active = true) {
        SceneObject& o = stage.build([&](Engine& e) -> SceneObject& {
            SceneObject& line = e.createObject("Line");
            line.setActive(active);
            line.addComponent<Text>().setText("placeholder");
            auto& t = line.addComponent<Typer>();
            t.fullText = fullText;
            t.delay = delay;
            return line;
        });
        object = &o;
        label = o.getComponent<Text>();
        return *o.getComponent<Typer>();
    }

    // Runs `seconds` of frames, noting each change of the label and when the object hid.
    void watch(double seconds) {
        // Adds an entry only when the text differs from the last one, so a text that stays for
        // many frames appears once, stamped with the first frame that showed it.
        const auto note = [&] {
            if (shown.empty() || shown.back().text != label->text())
                shown.push_back({label->text(), stage.engine.time().time()});
        };
        // Noted before any frame runs, so the text the label starts with is recorded too.
        note();
        stage.run(Seconds{seconds}, [&] {
            // Only the first hiding is kept. The mark for "not yet" is negative because zero is a
            // valid game time.
            if (hiddenAt < 0 && !object->activeSelf()) hiddenAt = stage.engine.time().time();
            note();
        });
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : shown) out.push_back(s.text);
        return out;
    }

    static constexpr double kFrame = 0.01;
    test::Stage stage;
    SceneObject* object = nullptr;
    Text* label = nullptr;
    std::vector<Shown> shown;
    double hiddenAt = -1;
};

TEST_F(TypedText, AThreeLetterLineGrowsOneLetterPerDelayAndHides3SecondsAfterOneMorePause) {
    typer<TypeWriterEffect>("abc", 0.1f);
    EXPECT_EQ(label->text(), "") << "the first step blanks the label as soon as typing starts";
    watch(4.0);
    ASSERT_EQ(texts(), (std::vector<std::string>{"", "a", "ab", "abc"}));
    // Text i is due at 0.1 * i: "" at 0, "a" at 0.1, "ab" at 0.2, "abc" at 0.3. A change can only
    // be seen on a frame, hence one frame of slack.
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i].at, 0.1 * static_cast<double>(i), kFrame + 1e-9) << i;
    // The last letter lands at 0.3; one more delay of 0.1 and the 3 seconds put the hiding at 3.4.
    EXPECT_NEAR(hiddenAt, 0.3 + 3.1, kFrame + 1e-9);
}

TEST_F(TypedText, AnEmptyLineBlanksTheLabelAndHidesAfterOnePauseAnd3Seconds) {
    typer<TypeWriterEffect>("", 0.1f);
    watch(4.0);
    EXPECT_EQ(texts(), (std::vector<std::string>{""}));
    EXPECT_NEAR(hiddenAt, 3.1, kFrame + 1e-9);
}

TEST_F(TypedText, StepsAreWholeCharactersNeverHalfOfOne) {
    // Three characters in 1 + 2 + 3 = 6 bytes: stepping by bytes would show six growing texts,
    // some of them invalid UTF-8.
    auto& t = typer<TypeWriterEffect>("a\xC3\xB1\xE2\x82\xAC", 0.1f);  // "a", "ñ", "€"
    watch(0.5);
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "a", "a\xC3\xB1", "a\xC3\xB1\xE2\x82\xAC"}));
    EXPECT_EQ(t.currentText, t.fullText);
}

TEST_F(TypedText, PausesStandStillWhileTheTimeScaleIsZero) {
    typer<TypeWriterEffect>("abcd", 0.1f);
    // 0.15 lies midway between the letters due at 0.1 and 0.2, so frame rounding cannot change the
    // result.
    watch(0.15);
    EXPECT_EQ(label->text(), "a");
    stage.engine.time().setTimeScale(0);
    // If pauses ran on real time, these 5 seconds would type the whole word and hide it, which
    // takes 0.4 + 3.1 = 3.5.
    watch(5.0);
    EXPECT_EQ(label->text(), "a");
    stage.engine.time().setTimeScale(1);
    // Game time is now about 0.51: past the fourth letter at 0.4 and well short of the hiding at
    // 3.5.
    watch(0.36);
    EXPECT_EQ(label->text(), "abcd");
    EXPECT_TRUE(object->activeSelf());
}

TEST_F(TypedText, TypeWriterEffectStopsWhenHiddenAndStartsOverWhenShownAgain) {
    auto& t = typer<TypeWriterEffect>("abcdef", 0.1f);
    watch(0.25);
    EXPECT_EQ(label->text(), "ab");
    object->setActive(false);
    watch(2.0);
    EXPECT_EQ(label->text(), "ab") << "typing stopped with the object";
    object->setActive(true);
    EXPECT_EQ(label->text(), "") << "shown again, the line starts over at once";
    // The record still holds the first run, and hiddenAt the hiding done by the test itself.
    shown.clear();
    hiddenAt = -1;
    // Six letters take 0.6 and the hiding comes 3.1 later, at 3.7, so 4 seconds cover the whole
    // second run.
    watch(4.0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "a", "ab", "abc", "abcd", "abcde", "abcdef"}));
    EXPECT_EQ(t.currentText, "abcdef");
    EXPECT_FALSE(object->activeSelf());
}

TEST_F(TypedText, NewTypeTypesOnceAtStartUpAndKeepsItsTextWhenShownAgain) {
    auto& t = typer<New_Type>("abc", 0.1f);
    EXPECT_EQ(label->text(), "placeholder") << "New_Type waits for its start-up step";
    watch(4.0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"placeholder", "", "a", "ab", "abc"}));
    ASSERT_FALSE(object->activeSelf());
    object->setActive(true);
    // Longer than a full run of 3.4 seconds, so a second typing would have hidden the object
    // again.
    watch(4.0);
    EXPECT_EQ(label->text(), "abc");
    EXPECT_EQ(t.currentText, "abc");
    EXPECT_TRUE(object->activeSelf()) << "nothing types or hides it a second time";
}

TEST_F(TypedText, AnInactiveTypeWriterEffectWaitsUntilItsObjectIsShown) {
    typer<TypeWriterEffect>("ab", 0.1f, false);
    watch(1.0);
    EXPECT_EQ(label->text(), "placeholder");
    object->setActive(true);
    watch(0.25);
    EXPECT_EQ(label->text(), "ab");
}

TEST_F(TypedText, AStoryOf300CharactersTypesInAbout1point8SecondsOfRealTimeEvenWhilePaused) {
    const std::string story(300, 'x');
    Text* storyLabel = nullptr;
    stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("Story");
        storyLabel = &o.addComponent<Text>();
        // The text must be on the label before build() returns, since by then the component has
        // moved it into its story and emptied the label.
        storyLabel->setText(story);
        o.addComponent<Text_script>().txt = storyLabel;
        return o;
    });
    auto* typist = storyLabel->object().getComponent<Text_script>();
    EXPECT_EQ(typist->story, story);
    EXPECT_EQ(storyLabel->text(), "") << "the label is emptied when the component is created";
    stage.engine.time().setTimeScale(0);
    stage.run(Seconds{1.7});
    // At 1.8 seconds for 300 characters each takes 6 ms, so 1.7 seconds give about 283, inside the
    // bounds below.
    const std::size_t typed = storyLabel->text().size();
    EXPECT_GT(typed, 270u);
    EXPECT_LT(typed, 300u);
    EXPECT_EQ(storyLabel->text(), story.substr(0, typed)) << "characters are appended in order";
    stage.run(Seconds{0.12});
    EXPECT_EQ(storyLabel->text(), story);
    EXPECT_EQ(stage.engine.time().time(), 0.0) << "the game stayed paused throughout";
}

TEST_F(TypedText, AStoryTypesWholeCharacters) {
    const std::string story = "\xC3\xA9t\xC3\xA9";  // "été"
    Text* storyLabel = nullptr;
    stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("Story");
        storyLabel = &o.addComponent<Text>();
        storyLabel->setText(story);
        o.addComponent<Text_script>().txt = storyLabel;
        return o;
    });
    std::vector<std::string> seen;
    // Frames of 1 ms are shorter than the 6 ms a character takes. With the fixture's 10 ms, two
    // characters could arrive in one frame and a step would go unseen.
    stage.engine.setFrameDelta(0.001);
    stage.run(Frames{40}, [&] {
        if (seen.empty() || seen.back() != storyLabel->text()) seen.push_back(storyLabel->text());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"\xC3\xA9", "\xC3\xA9t", story}));
}

TEST(TextCharacters, CountsAndCutsOnCharacterBoundaries) {
    struct Case {
        std::string text;
        std::size_t count;
        std::size_t firstTwoBytes;
    };
    const Case cases[] = {
        {"", 0, 0},          {"abc", 3, 2},
        {"\xC3\xB1x", 2, 3}, {"\xE2\x82\xAC\xF0\x9F\x94\x91", 2, 7},  // a three-byte and a four-byte character
        {"\xC3", 1, 1},                                               // cut short: one character of its own
        {"\x80\x80", 2, 2},                                           // stray continuation bytes count one each
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCharacters::count(c.text), c.count) << c.text;
        EXPECT_EQ(TextCharacters::first(c.text, 2).size(), c.firstTwoBytes) << c.text;
        // Asking for more characters than there are gives the whole text back.
        EXPECT_EQ(TextCharacters::first(c.text, 99), c.text);
    }
}

}  // namespace
}  // namespace cb
