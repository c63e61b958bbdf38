/*
 * Runs a character shop whose whole selection state lives in the preference store. The arrow and
 * direct-choice handlers meet in one routine that hides everything, changes the stored number,
 * wraps it and then shows the matching character, picture, price and buttons. Buying takes two
 * steps, a price check and a confirmation, and both read the price again through the stored
 * number. The per-frame step works from the outcome: it moves the camera towards the marker kept
 * in `MainCam` and sets the arrows from whichever character is active.
 */
#include "frontend/PlayerSelection.h"

#include <array>

#include "frontend/LoadingRoutine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/services/ConsentGate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

constexpr const char* kMyPlayers = "MyPlayers";
constexpr const char* kPlayerPrice = "PlayerPrice";
constexpr const char* kTotalCurrency = "Total_Currency";
// Upper bound for both the wrap-around and the ownership keys; raising it needs a further entry in
// the key table below.
constexpr int kLastCharacter = 7;
// The arrows browse characters 0 to 4; the per-frame step looks at these only.
constexpr int kBrowsable = 5;

// Jumps to the opposite end rather than taking a remainder: -1 and -3 both give 7, 8 and 12 both
// give 0.
int wrapped(int value) { return value < 0 ? kLastCharacter : (value > kLastCharacter ? 0 : value); }

const bool registered = registerClass<PlayerSelection>("PlayerSelection", [](auto& c) {
    c.field("MainCam", &PlayerSelection::MainCam)
        .field("Sound", &PlayerSelection::Sound)
        .field("Positions", &PlayerSelection::Positions)
        .field("PlayerList", &PlayerSelection::PlayerList)
        .field("Players_Price", &PlayerSelection::Players_Price)
        .field("powerimg", &PlayerSelection::powerimg)
        .field("Total_Currency", &PlayerSelection::Total_Currency)
        .field("Player_Price_Text", &PlayerSelection::Player_Price_Text)
        .field("buy_Button", &PlayerSelection::buy_Button)
        .field("NextButton", &PlayerSelection::NextButton)
        .field("Player_Selection_Panel", &PlayerSelection::Player_Selection_Panel)
        .field("Are_You_Sure", &PlayerSelection::Are_You_Sure)
        .field("NoEnoughMoney", &PlayerSelection::NoEnoughMoney)
        .field("leftarrow", &PlayerSelection::leftarrow)
        .field("rightarrow", &PlayerSelection::rightarrow)
        .field("speed", &PlayerSelection::speed)
        .field("LoadingPanel", &PlayerSelection::LoadingPanel)
        .field("LoadingPercentage", &PlayerSelection::LoadingPercentage)
        .field("Scene_Name", &PlayerSelection::Scene_Name)
        .field("LoadingBar", &PlayerSelection::LoadingBar)
        .field("TimeLoadNextScene", &PlayerSelection::TimeLoadNextScene);
    c.op("Right_Pressed", &PlayerSelection::Right_Pressed)
        .op("Left_Pressed", &PlayerSelection::Left_Pressed)
        .op("SelectPlayer", &PlayerSelection::SelectPlayer)
        .op("onBuyButtonPressed", &PlayerSelection::onBuyButtonPressed)
        .op("onYesButtonPressed", &PlayerSelection::onYesButtonPressed)
        .op("onNoButtonPressed", &PlayerSelection::onNoButtonPressed)
        .op("OnNext", &PlayerSelection::OnNext)
        .op("OnBack", &PlayerSelection::OnBack)
        .op("No_Enough_Money", &PlayerSelection::No_Enough_Money);
});

}  // namespace

// The range test comes before the index, so a negative or too large number never reaches the
// table. Entry 0 is a null placeholder that keeps key N at index N.
const char* PlayerSelection::ownershipKey(int n) {
    static constexpr std::array<const char*, 8> keys = {nullptr, "car1", "car2", "car3",
                                                        "car4",  "car5", "car6", "car7"};
    return n >= 1 && n <= kLastCharacter ? keys[static_cast<std::size_t>(n)] : nullptr;
}

void PlayerSelection::onStarted() {
    Engine& e = engine();
    // The camera glide and the loading bar advance with game time, so a time scale left at 0 by an
    // earlier scene would freeze both.
    e.time().setTimeScale(1);
    // Until the main menu's sound slider has been moved once, the music here stays silent.
    if (AudioSource* music = refTarget(*this, Sound, "Sound")) music->setVolume(e.prefs().getFloat("sound", 0.0f));
    // Start-up sets character 0 directly instead of going through `showCharacter`, so the next
    // button and the power pictures keep the state the scene gives them.
    All_Player_Off();
    All_text_Buttons_Off();
    e.prefs().setInt(kPlayerPrice, 0);
    Conditions();
    if (SceneObject* first = listEntry(*this, PlayerList, 0, "PlayerList")) first->setActive(true);
    e.prefs().setInt(kMyPlayers, 0);
    if (SceneObject* marker = listEntry(*this, Positions, 0, "Positions")) MainCam = marker;
}

// Reads the balance from the store every frame, so a purchase needs no notification to reach the
// label. The flag is set last, so that both helpers can still report a short list during the first
// frame.
void PlayerSelection::onTick() {
    if (Text* coins = Total_Currency.get())
        coins->setText("$" + std::to_string(engine().prefs().getInt(kTotalCurrency)));
    glideCamera();
    updateArrows();
    reportedShortLists_ = true;
}

// Finds the current marker by identity among the browsable entries and moves once, at the first
// match. A target that matches none of them leaves the camera where it is.
void PlayerSelection::glideCamera() {
    if (!MainCam) return;
    for (int k = 0; k < kBrowsable; ++k) {
        SceneObject* marker = listEntry(*this, Positions, k, "Positions", reportedShortLists_);
        if (!marker || marker != MainCam.get()) continue;
        // The share of the remaining distance covered this frame: with speed 3 and a frame of 0.02
        // s it is 0.06, so the glide slows as it nears the marker. The clamp to 1 keeps a long
        // frame from overshooting.
        const float t = clamp01(engine().time().deltaTime() * speed);
        Transform& camera = transform();
        const Vec3 here = camera.position();
        camera.setPosition(here + (marker->transform().position() - here) * t);
        camera.setRotation(Quat::slerp(camera.rotation(), marker->transform().rotation(), t));
        return;
    }
}

// Goes by which character object is active in the scene, not by the stored number. When none of
// the five is active, for instance under a hidden parent, both arrows keep their last state.
void PlayerSelection::updateArrows() {
    Button* left = leftarrow.get();
    Button* right = rightarrow.get();
    auto shown = [&](int n) {
        SceneObject* character = listEntry(*this, PlayerList, n, "PlayerList", reportedShortLists_);
        return character && character->activeInHierarchy();
    };
    auto set = [&](bool leftOn, bool rightOn) {
        if (left) left->setInteractable(leftOn);
        if (right) right->setInteractable(rightOn);
    };
    // The ends of the browsable range each lose one arrow: character 0 has no left, character 4 no
    // right.
    if (shown(0)) set(false, true);
    if (shown(1) || shown(2) || shown(3)) set(true, true);
    if (shown(4)) set(true, false);
}

void PlayerSelection::Right_Pressed() { showCharacter(Change::Next, 0); }
void PlayerSelection::Left_Pressed() { showCharacter(Change::Previous, 0); }
void PlayerSelection::SelectPlayer(int a) { showCharacter(Change::Direct, a); }

// The one path for every change of character. Everything is hidden first, so the previous
// character needs no tracking and nothing stays visible if a list has no entry for the new number.
void PlayerSelection::showCharacter(Change change, int a) {
    PrefStore& prefs = engine().prefs();
    All_Player_Off();
    All_text_Buttons_Off();
    powerimgsoff();
    switch (change) {
        case Change::Next:
            prefs.setInt(kMyPlayers, prefs.getInt(kMyPlayers) + 1);
            prefs.setInt(kPlayerPrice, prefs.getInt(kPlayerPrice) + 1);
            break;
        case Change::Previous:
            prefs.setInt(kMyPlayers, prefs.getInt(kMyPlayers) - 1);
            prefs.setInt(kPlayerPrice, prefs.getInt(kPlayerPrice) - 1);
            break;
        case Change::Direct:
            prefs.setInt(kMyPlayers, a);
            prefs.setInt(kPlayerPrice, a);
            break;
    }
    // Must run before the numbers are read back, because the step above may have stored one out of
    // range: `SelectPlayer(8)` stores 8, and this turns it into 0.
    Conditions();
    const int n = prefs.getInt(kMyPlayers);
    if (SceneObject* character = listEntry(*this, PlayerList, n, "PlayerList")) character->setActive(true);
    if (SceneObject* power = listEntry(*this, powerimg, n, "powerimg")) power->setActive(true);
    if (SceneObject* marker = listEntry(*this, Positions, n, "Positions")) MainCam = marker;
    Text* priceLabel = Player_Price_Text.get();
    // The text is written for owned characters too; only the label's enabled state below decides
    // whether it is seen.
    if (const int* price = listValue(*this, Players_Price, prefs.getInt(kPlayerPrice), "Players_Price");
        price && priceLabel)
        priceLabel->setText("$" + std::to_string(*price));
    // Buy and next are exact opposites, so a character that is not owned cannot be taken further
    // from here.
    const bool isOwned = owned(n);
    if (priceLabel) priceLabel->setEnabled(!isOwned);
    setActive(buy_Button, !isOwned, "buy_Button");
    setActive(NextButton, isOwned, "NextButton");
}

// Character 0 is answered before the key lookup because it has no key; any other number without a
// key counts as not owned.
bool PlayerSelection::owned(int n) const {
    if (n == 0) return true;
    const char* key = ownershipKey(n);
    return key && engine().prefs().getInt(key) == 1;
}

// Takes no money itself: it either shows the notice or swaps the selection panel for the
// confirmation.
void PlayerSelection::onBuyButtonPressed() {
    PrefStore& prefs = engine().prefs();
    const int balance = prefs.getInt(kTotalCurrency);
    const int* price = listValue(*this, Players_Price, prefs.getInt(kPlayerPrice), "Players_Price");
    if (!price) return;
    // A balance equal to the price is enough: 500 coins buy a character costing 500 and leave 0.
    if (balance < *price) {
        setActive(NoEnoughMoney, true, "NoEnoughMoney");
        invoke(0.5, [this] { No_Enough_Money(); });
        return;
    }
    setActive(Player_Selection_Panel, false, "Player_Selection_Panel");
    setActive(Are_You_Sure, true, "Are_You_Sure");
}

// Carries out the purchase on the stored numbers, so the character charged for is the one on
// display. With 800 coins and a price of 300, the store then holds 500.
void PlayerSelection::onYesButtonPressed() {
    PrefStore& prefs = engine().prefs();
    const int bought = prefs.getInt(kMyPlayers);
    // Reachable only through a buy step that found the price; without one nothing is sold.
    const int* price = listValue(*this, Players_Price, prefs.getInt(kPlayerPrice), "Players_Price");
    if (!price) return;
    prefs.setInt("Buyed", bought);
    const int balance = prefs.getInt(kTotalCurrency) - *price;
    prefs.setInt(kTotalCurrency, balance);
    // A plain number for one frame: the per-frame step puts the "$" back.
    if (Text* coins = Total_Currency.get()) coins->setText(std::to_string(balance));
    setActive(Are_You_Sure, false, "Are_You_Sure");
    setActive(Player_Selection_Panel, true, "Player_Selection_Panel");
    // Brings the buttons to the state `showCharacter` gives an owned character, without hiding and
    // showing the character again.
    All_text_Buttons_Off();
    setActive(NextButton, true, "NextButton");
    // Character 0 has no key, so nothing is recorded for it here.
    if (const char* key = ownershipKey(bought)) prefs.setInt(key, 1);
}

void PlayerSelection::onNoButtonPressed() {
    setActive(Are_You_Sure, false, "Are_You_Sure");
    setActive(Player_Selection_Panel, true, "Player_Selection_Panel");
}

void PlayerSelection::No_Enough_Money() { setActive(NoEnoughMoney, false, "NoEnoughMoney"); }

void PlayerSelection::OnNext() {
    // Tested before anything else, so a repeated press leaves the music and the panel alone as
    // well.
    if (loading_.running(*this)) return;
    if (AudioSource* music = Sound.get()) music->setEnabled(false);
    setActive(LoadingPanel, true, "LoadingPanel");
    // The loading routine takes the bar as a scene object, while the field refers to its slider.
    // An unset slider becomes an empty reference, which the routine handles as a missing bar.
    Ref<SceneObject> bar = LoadingBar ? Ref<SceneObject>(&LoadingBar->object()) : Ref<SceneObject>();
    loading_.start(*this, Scene_Name.name, bar, LoadingPercentage, TimeLoadNextScene);
}

void PlayerSelection::OnBack() {
    engine().scenes().loadScene("MyMainMenu");
    ConsentGate::requestInterstitial(engine());
}

void PlayerSelection::All_Player_Off() {
    for (const auto& character : PlayerList)
        if (SceneObject* o = character.get()) o->setActive(false);
}

void PlayerSelection::powerimgsoff() {
    for (const auto& picture : powerimg)
        if (SceneObject* o = picture.get()) o->setActive(false);
}

// Leaves the next button alone, so callers that need it changed set it themselves.
void PlayerSelection::All_text_Buttons_Off() {
    if (Text* priceLabel = Player_Price_Text.get()) priceLabel->setEnabled(false);
    setActive(buy_Button, false, "buy_Button");
}

// Checks the two keys separately and writes only a value that wrapping changes, so numbers already
// in range cause no store write.
void PlayerSelection::Conditions() {
    PrefStore& prefs = engine().prefs();
    for (const char* key : {kMyPlayers, kPlayerPrice}) {
        const int value = prefs.getInt(key);
        if (wrapped(value) != value) prefs.setInt(key, wrapped(value));
    }
}

void PlayerSelection::setActive(const Ref<SceneObject>& object, bool active, const char* field) {
    if (SceneObject* o = refTarget(*this, object, field)) o->setActive(active);
}

}  // namespace cb
