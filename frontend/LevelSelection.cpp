#include "frontend/LevelSelection.h"

#include <algorithm>

#include "platform/services/ConsentGate.h"
#include "platform/core/ListEntry.h"
#include "frontend/LoadingRoutine.h"
#include "mission/GlobalScripts.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

constexpr const char* kMission = "Mission1";
constexpr int kMostUnlocked = 10;

const bool registered = registerClass<LevelSelection>("LevelSelection", [](auto& c) {
    c.field("Levels", &LevelSelection::Levels)
        .field("NextButton_On_Levels", &LevelSelection::NextButton_On_Levels)
        .field("LoadingPanel", &LevelSelection::LoadingPanel)
        .field("modePanel", &LevelSelection::modePanel)
        .field("LoadingBar", &LevelSelection::LoadingBar)
        .field("LoadingPercentage", &LevelSelection::LoadingPercentage)
        .field("Scene_Name", &LevelSelection::Scene_Name)
        .field("TimeLoadNextScene", &LevelSelection::TimeLoadNextScene)
        .field("levelOpen", &LevelSelection::levelOpen);
    c.op("SelectLevel", &LevelSelection::SelectLevel)
        .op("Next_on_Levels", &LevelSelection::Next_on_Levels)
        .op("Back_On_Level", &LevelSelection::Back_On_Level);
});

}  // namespace

void LevelSelection::onStarted() {
    clearHighlights();
    PrefStore& prefs = engine().prefs();
    // Two separate rewrites, each only when needed: a value already in range is never written.
    if (prefs.getInt(kMission) < 0) prefs.setInt(kMission, 1);
    if (prefs.getInt(kMission) > kMostUnlocked) prefs.setInt(kMission, kMostUnlocked);
    levelOpen = prefs.getInt(kMission);
    const int count = std::min(levelOpen, static_cast<int>(Levels.size()));
    for (int i = 0; i < count; ++i) {
        SceneObject* entry = listEntry(*this, Levels, i, "Levels");
        if (!entry) continue;
        if (SceneObject* lock = entry->child(1)) lock->setActive(false);
        if (Button* button = entry->getComponent<Button>()) button->setInteractable(true);
        else Log::warning(entry->path(), ": level entry ", i, " has no Button to make interactable");
    }
}

void LevelSelection::clearHighlights() {
    for (const auto& level : Levels)
        if (SceneObject* entry = level.get())
            if (SceneObject* mark = entry->child(2)) mark->setActive(false);
    if (Button* next = refField(*this, NextButton_On_Levels, "NextButton_On_Levels")) next->object().setActive(false);
}

void LevelSelection::SelectLevel(int index) {
    clearHighlights();
    GlobalScripts::CurrLevelIndex = index;
    SceneObject* entry = listEntry(*this, Levels, index, "Levels");
    if (!entry) return;
    if (SceneObject* mark = entry->child(2)) mark->setActive(true);
    if (Button* next = refField(*this, NextButton_On_Levels, "NextButton_On_Levels")) next->object().setActive(true);
}

void LevelSelection::Next_on_Levels() {
    if (loading_.running(*this)) return;
    if (SceneObject* panel = refField(*this, LoadingPanel, "LoadingPanel")) panel->setActive(true);
    Ref<SceneObject> bar = LoadingBar ? Ref<SceneObject>(&LoadingBar->object()) : Ref<SceneObject>();
    loading_.start(*this, Scene_Name.name, bar, LoadingPercentage, TimeLoadNextScene);
}

void LevelSelection::Back_On_Level() {
    object().setActive(false);
    if (SceneObject* modes = refField(*this, modePanel, "modePanel")) modes->setActive(true);
    ConsentGate::requestInterstitial(engine());
}

}  // namespace cb
