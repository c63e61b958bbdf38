#pragma once
// The character selection and shop: browse the characters with two arrows, buy the ones not
// owned yet with the coins earned in play, and go on to the mode and level selection once an
// owned character is shown. Sits on the selection camera, which glides to a marker in front of
// the shown character.
//
// - Characters are numbered from 0; character 0 is always owned, character N (1..7) when the
//   preference "carN" holds 1. The shown character lives in "MyPlayers" and "PlayerPrice", kept
//   equal; after every change a value below 0 becomes 7 and one above 7 becomes 0.
// - Every list is read by character number. A list too short for the number asked logs one line
//   naming the field and the index and that step is skipped; nothing is read past a list.
// - Button handlers only, besides the start-up and per-frame steps; `No_Enough_Money` is the
//   delayed call that hides the notice 0.5 s (game time) after a refused purchase.
// - `OnNext` loads `Scene_Name` behind the shared loading routine; a second press while it runs
//   does nothing.

#include <string>
#include <vector>

#include "frontend/LoadingRoutine.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class AudioSource;
class Button;
class SceneObject;
class Slider;
class Text;

class PlayerSelection : public Component {
public:
    // Settings, filled in by the scene.
    Ref<SceneObject> MainCam;  // also state: the marker the camera glides to
    Ref<AudioSource> Sound;
    std::vector<Ref<SceneObject>> Positions;
    std::vector<Ref<SceneObject>> PlayerList;
    std::vector<int> Players_Price;
    std::vector<Ref<SceneObject>> powerimg;
    Ref<Text> Total_Currency;
    Ref<Text> Player_Price_Text;
    Ref<SceneObject> buy_Button;
    Ref<SceneObject> NextButton;
    Ref<SceneObject> Player_Selection_Panel;
    Ref<SceneObject> Are_You_Sure;
    Ref<SceneObject> NoEnoughMoney;
    Ref<Button> leftarrow;
    Ref<Button> rightarrow;
    float speed = 0;
    Ref<SceneObject> LoadingPanel;
    Ref<Text> LoadingPercentage;
    SceneName Scene_Name;
    Ref<Slider> LoadingBar;
    float TimeLoadNextScene = 0;

    void onStarted() override;
    void onTick() override;

    // Bound to buttons.
    void Right_Pressed();
    void Left_Pressed();
    void SelectPlayer(int a);
    void onBuyButtonPressed();
    void onYesButtonPressed();
    void onNoButtonPressed();
    void OnNext();
    void OnBack();
    // The delayed call after a refused purchase.
    void No_Enough_Money();

    // The preference key that records ownership of character n (1..7); null for any other n.
    static const char* ownershipKey(int n);

private:
    enum class Change { Next, Previous, Direct };

    void All_Player_Off();
    void powerimgsoff();
    void All_text_Buttons_Off();
    void Conditions();
    void showCharacter(Change change, int a);
    bool owned(int n) const;
    void setActive(const Ref<SceneObject>& object, bool active, const char* field);
    void glideCamera();
    void updateArrows();

    bool reportedShortLists_ = false;  // the per-frame step reports a short list once
    SceneLoading loading_;
};

}  // namespace cb
