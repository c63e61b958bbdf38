// The character selection against scenes the content checks cannot vouch for: lists shorter
// than the character numbers a player can reach, and the notice's delayed hide.
#include <gtest/gtest.h>

#include "frontend/PlayerSelection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;

// Each test chooses how long the lists are, and `make` then runs the start-up frame. Eight entries
// match the full range of characters, while three leave numbers the shop can select but not look
// up.
class Shop : public ::testing::Test {
protected:
    // A shop with `characters` entries in every list (the scene should have eight).
    void make(int characters) {
        stage.build([&](Engine& e) -> SceneObject& {
            SceneObject& root = e.createObject("Camera");
            shop = &root.addComponent<PlayerSelection>();
            for (int i = 0; i < characters; ++i) {
                shop->PlayerList.push_back(&e.createObject("Character " + std::to_string(i), &root));
                shop->powerimg.push_back(&e.createObject("Power " + std::to_string(i), &root));
                SceneObject& marker = e.createObject("Marker " + std::to_string(i), &root);
                // Markers stand 4 units apart so that no two share a position. The camera step
                // looks for a matching marker, and equal positions would make that match
                // ambiguous.
                marker.transform().setPosition({static_cast<float>(i) * 4.0f, 0, 0});
                shop->Positions.push_back(&marker);
                // Prices follow the index, so character 1 costs 100 and character 0 nothing.
                shop->Players_Price.push_back(i * 100);
            }
            shop->Total_Currency = &e.createObject("Coins", &root).addComponent<Text>();
            shop->Player_Price_Text = &e.createObject("Price", &root).addComponent<Text>();
            shop->buy_Button = &e.createObject("Buy", &root);
            shop->NextButton = &e.createObject("Next", &root);
            shop->Player_Selection_Panel = &e.createObject("Panel", &root);
            shop->Are_You_Sure = &e.createObject("Sure", &root);
            shop->NoEnoughMoney = &e.createObject("Notice", &root);
            shop->NoEnoughMoney->setActive(false);
            shop->leftarrow = &e.createObject("Left", &root).addComponent<Button>();
            shop->rightarrow = &e.createObject("Right", &root).addComponent<Button>();
            shop->speed = 2;
            return root;
        });
        stage.run(Frames{1});
    }
    // The fallback -99 is a value the shop does not store in these tests, so it stands for an
    // absent key.
    int pref(const char* key) { return stage.engine.prefs().getInt(key, -99); }
    // Counts the lines holding the text, each comparison adding 0 or 1. A count lets tests tell a
    // message logged once from one repeated each frame, which `contains` cannot do.
    std::size_t linesWith(std::string_view text) const {
        std::size_t n = 0;
        for (const auto& line : stage.log.lines()) n += line.text.find(text) != std::string::npos;
        return n;
    }

    test::Stage stage;
    PlayerSelection* shop = nullptr;
};

TEST_F(Shop, EveryDirectChoiceIsWrappedIntoTheEightCharactersInBothKeys) {
    make(8);
    struct Case {
        int chosen;
        int stored;
    };
    // The wrap goes to the opposite end, not by remainder: 9 and 100 both give 0, where a
    // remainder of 8 would give 1 and 4, and -100 gives 7 just as -1 does.
    for (Case c :
         {Case{0, 0}, Case{7, 7}, Case{8, 0}, Case{9, 0}, Case{100, 0}, Case{-1, 7}, Case{-100, 7}, Case{3, 3}}) {
        shop->SelectPlayer(c.chosen);
        EXPECT_EQ(pref("MyPlayers"), c.stored) << "chosen " << c.chosen;
        EXPECT_EQ(pref("PlayerPrice"), c.stored) << "chosen " << c.chosen;
        // Checking all eight shows that the chosen character is active and that the previous one
        // was hidden.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(shop->PlayerList[static_cast<std::size_t>(i)]->activeSelf(), i == c.stored)
                << "chosen " << c.chosen;
        EXPECT_EQ(shop->MainCam.get(), shop->Positions[static_cast<std::size_t>(c.stored)].get());
    }
}

TEST_F(Shop, ACharacterBeyondShortListsIsLoggedAndSkippedNeverReadPastTheList) {
    make(3);
    const std::size_t before = stage.log.lines().size();
    // 5 is a valid character number, so the wrap leaves it alone, but the lists end at index 2.
    // Each of the four lookups has to check its own list.
    shop->SelectPlayer(5);
    EXPECT_EQ(pref("MyPlayers"), 5) << "the keys are written as the wrap-around leaves them";
    for (const char* field : {"PlayerList[5]", "powerimg[5]", "Positions[5]", "Players_Price[5]"})
        EXPECT_EQ(linesWith(field), 1u) << field;
    EXPECT_GT(stage.log.lines().size(), before);
    for (const auto& character : shop->PlayerList) EXPECT_FALSE(character->activeSelf());
    EXPECT_EQ(shop->MainCam.get(), shop->Positions[0].get()) << "the camera keeps its last marker";
    EXPECT_TRUE(shop->buy_Button->activeSelf()) << "character 5 is not owned";

    // Buying has no price to go by: refused without a panel change or a write.
    stage.engine.prefs().setInt("Total_Currency", 10000);
    shop->onBuyButtonPressed();
    shop->onYesButtonPressed();
    EXPECT_TRUE(shop->Player_Selection_Panel->activeSelf());
    EXPECT_EQ(pref("Total_Currency"), 10000);
    EXPECT_EQ(pref("car5"), -99);
    EXPECT_EQ(pref("Buyed"), -99);
}

TEST_F(Shop, TheFrameStepReportsAListShorterThanTheBrowsableFiveOnce) {
    make(3);
    stage.run(Frames{30});
    // Thirty frames repeat the same lookup, yet the message appears once. Index 3 is the first one
    // missing from a list of three.
    EXPECT_EQ(linesWith("PlayerList[3]"), 1u);
    EXPECT_EQ(linesWith("Positions[3]"), 0u) << "the camera stops looking at the first marker that matches";
    // The three present characters still drive the arrows.
    EXPECT_FALSE(shop->leftarrow->interactable());
    shop->Right_Pressed();
    // The arrows are updated by the frame step, not by the press, so a frame must run before they
    // are read. Character 1 has a neighbour on both sides, which enables both.
    stage.run(Frames{1});
    EXPECT_TRUE(shop->leftarrow->interactable());
    EXPECT_TRUE(shop->rightarrow->interactable());
}

TEST_F(Shop, ASecondRefusedPurchaseIsHiddenByTheFirstOnesDelayedCall) {
    make(8);
    shop->Right_Pressed();  // character 1, price 100
    // 99 is one short of the price, the closest balance that must still be refused.
    stage.engine.prefs().setInt("Total_Currency", 99);
    shop->onBuyButtonPressed();
    stage.run(Seconds{0.3});
    // The second refusal comes at 0.3 s and sets its own hide for 0.8 s, but does not cancel the
    // first one, due at 0.5 s. The check at 0.55 s therefore finds the notice already hidden.
    shop->onBuyButtonPressed();
    EXPECT_TRUE(shop->NoEnoughMoney->activeSelf());
    stage.run(Seconds{0.25});
    EXPECT_FALSE(shop->NoEnoughMoney->activeSelf()) << "0.5 s after the first refusal";
    // The notice is shown again by hand so that the second delayed hide has something to act on.
    // It falls due at 0.8 s, and the run ends at 0.85 s.
    shop->NoEnoughMoney->setActive(true);
    stage.run(Seconds{0.3});
    EXPECT_FALSE(shop->NoEnoughMoney->activeSelf()) << "0.5 s after the second refusal";
    EXPECT_EQ(pref("Total_Currency"), 99);
}

TEST(ShopKeys, OnlyCharactersOneToSevenHaveAnOwnershipKey) {
    // Numbers without a key give null, so callers have to check before using the result as a
    // preference name. The cases cover both ends of the range and the first number beyond each.
    EXPECT_EQ(PlayerSelection::ownershipKey(0), nullptr);
    EXPECT_STREQ(PlayerSelection::ownershipKey(1), "car1");
    EXPECT_STREQ(PlayerSelection::ownershipKey(7), "car7");
    EXPECT_EQ(PlayerSelection::ownershipKey(8), nullptr);
    EXPECT_EQ(PlayerSelection::ownershipKey(-1), nullptr);
}

}  // namespace
}  // namespace cb
