/*
 * Carries out the steps the campaign directors share and leaves the level rules to their
 * overrides. The static functions find the scene's director through the engine of the component
 * that asks, and countKill goes on to ReportKill and the virtual KillsCheck. MissionDialougs opens
 * the text panel and hands the typing to one routine, whose id stays in typing_. Dia_Paused and
 * ResumeBtn undo each other.
 */
#include "mission/MissionDirector.h"

#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneSingleton.h"
#include "platform/ui/Text.h"

namespace cb {

using D = MissionDirector;

const BaseClass<MissionDirector>& MissionDirector::registeredBase() {
    // Built on the first call and returned by reference from then on, so the directors share one
    // description.
    static const auto base = describeBase<D>("MissionDirector", [](auto& c) {
        c.field("Coins", &D::Coins)
            .field("Levels", &D::Levels)
            .field("Conversations", &D::Conversations)
            .field("TalkFirst", &D::TalkFirst)
            .field("PlayerPositions", &D::PlayerPositions)
            .field("currentlevel", &D::currentlevel)
            .field("UIObjects", &D::UIObjects)
            .field("HealthCanvas", &D::HealthCanvas)
            .field("SuccessPanel", &D::SuccessPanel)
            .field("FailPanel", &D::FailPanel)
            .field("PausePanel", &D::PausePanel)
            .field("ObjectivePanel", &D::ObjectivePanel)
            .field("storyOfLevel", &D::storyOfLevel)
            .field("Mission_Text", &D::Mission_Text)
            .field("story", &D::story)
            .field("EnemiesToKill", &D::EnemiesToKill)
            .field("killCounter", &D::killCounter)
            .field("Counter", &D::Counter);
        c.op("UpdateCoins", &D::UpdateCoins)
            .op("LevelsandPositions", &D::LevelsandPositions)
            .op("MissionDialougs", &D::MissionDialougs)
            .op("Clear_Text", &D::Clear_Text)
            .op("OnObjectiveOk", &D::OnObjectiveOk)
            .op("KillsCheck", &D::KillsCheck)
            .op("FirstConversationbtn", &D::FirstConversationbtn)
            .op("nextbtninConversation", &D::nextbtninConversation)
            .op("Success", &D::Success)
            .op("Failed", &D::Failed)
            .op("Dia_Paused", &D::Dia_Paused)
            .op("ResumeBtn", &D::ResumeBtn)
            .op("HomeBtn", &D::HomeBtn)
            .op("RestartBtn", &D::RestartBtn)
            .op("BtnNext", &D::BtnNext);
    });
    return base;
}

MissionDirector* MissionDirector::ofScene(Engine& engine) { return SceneSingleton<MissionDirector>::get(engine); }

SceneObject* MissionDirector::playerOf(const Component& asker) {
    MissionDirector* director = ofScene(asker.engine());
    return director ? director->playerFigure() : nullptr;
}

void MissionDirector::countKill(const Component& dead) {
    if (MissionDirector* director = ofScene(dead.engine())) director->ReportKill();
    else Log::warning(dead.object().path(), ": a kill with no director in the scene to count it");
}

void MissionDirector::UpdateCoins() {
    // The label shows the saved total as read now, so this has to be called again after a payment.
    if (Text* coins = refTarget(*this, &D::Coins))
        coins->setText(std::to_string(engine().prefs().getInt(progress::kCurrency)));
}

void MissionDirector::showControls(bool active) {
    show(&D::UIObjects, active);
    show(&D::HealthCanvas, active);
}

void MissionDirector::MissionDialougs() {
    showControls(false);
    show(&D::ObjectivePanel, true);
    // Clear_Text empties `story` as well, so it must run before the level's text is copied in.
    // With no entry for currentlevel, `story` stays empty and nothing is typed.
    Clear_Text();
    if (const std::string* text = listValue(*this, &D::storyOfLevel, currentlevel)) story = *text;
    // A new text replaces one still being typed, rather than interleaving their letters.
    if (typing_) stopRoutine(typing_);
    typing_ = startRoutine(mission::typeText(Mission_Text, story));
}

void MissionDirector::Clear_Text() {
    if (Text* label = refTarget(*this, &D::Mission_Text)) label->setText("");
    story.clear();
}

void MissionDirector::ReportKill() {
    // Counted before KillsCheck, so the rule sees this kill; at the int maximum the count holds
    // instead of wrapping.
    killCounter = mission::saturatingAdd(killCounter, 1);
    KillsCheck();
}

void MissionDirector::Dia_Paused() {
    show(&D::PausePanel, true);
    showControls(false);
    // Typing waits on scaled time, so a mission text halts here and goes on from the same letter
    // after ResumeBtn.
    engine().time().setTimeScale(0);
}

void MissionDirector::ResumeBtn() {
    engine().time().setTimeScale(1);
    show(&D::PausePanel, false);
    showControls(true);
}

// The same scene again, with time running.
void MissionDirector::RestartBtn() {
    // A restart from the pause panel arrives with the scale at 0, and the engine holds that value,
    // not the scene.
    engine().time().setTimeScale(1);
    engine().scenes().reloadActiveScene();
}

// The first caller gets true and may end the level; later callers get false and should return.
// Nothing in this class clears the flag, so it lasts as long as the director.
bool MissionDirector::beginEnd() {
    if (levelEnded_) return false;
    levelEnded_ = true;
    return true;
}

}  // namespace cb
