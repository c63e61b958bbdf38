/*
 * Runs a panel of level buttons, from checking its setup to starting the load. The registered
 * check compares each entry with what the handlers rely on: its button's binding, its lock and its
 * highlight. At start-up the stored progress is brought into range and opens that many entries
 * from the front. SelectLevel then records the chosen level in GlobalScripts and reveals the next
 * button, and Next_on_Levels hands the scene name and the loading widgets to the loading routine.
 * Highlights and the next button are cleared together, so the button shows only while an entry is
 * chosen.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>
#include <limits>

#include "frontend/LoadingRoutine.h"
#include "mission/GlobalScripts.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/services/ConsentGate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

constexpr const char* kMission = "Mission1";
// Ceiling for the stored progress, independent of how many entries a panel lists.
constexpr int kMostUnlocked = 10;

// Entry k of the panel must be a level button of this panel that chooses level k, with its lock
// and highlight where start-up and SelectLevel look for them.
void checkEntries(const LevelSelection& panel, CheckContext& ctx) {
    for (std::size_t k = 0; k < panel.Levels.size(); ++k) {
        const std::string at = "Levels/" + std::to_string(k);
        const SceneObject* entry = panel.Levels[k].get();
        if (!entry) {
            ctx.problem(at, "level entry " + std::to_string(k) + " is not given");
            // The remaining checks all read the entry, so a missing one is reported and skipped
            // while the others are still checked.
            continue;
        }
        bool inside = false;
        // The walk starts at the entry's parent, so the panel listed as its own entry does not
        // count as inside.
        for (const SceneObject* o = entry->parent(); o && !inside; o = o->parent()) inside = o == &panel.object();
        if (!inside) ctx.problem(at, entry->path() + " is not inside the panel " + panel.object().path());
        const Button* button = entry->getComponent<Button>();
        if (!button) {
            ctx.problem(at, entry->path() + " has no Button");
            continue;
        }
        bool chooses = false;
        for (const Binding& b : button->onClick().entries()) {
            // The argument can hold other types; get_if gives null for those, and such a binding
            // does not match. One matching binding is enough, so the button may carry further
            // actions.
            const int* arg = std::get_if<int>(&b.arg);
            chooses = chooses || (b.target.get() == &panel && b.op && b.op->name == "SelectLevel" && arg &&
                                  *arg == static_cast<int>(k));
        }
        if (!chooses)
            ctx.problem(
                at, entry->path() + ": its button does not call this panel's SelectLevel(" + std::to_string(k) + ")");
        // The size test must come first, because the branch after it reads child 1 directly.
        if (entry->children().size() < 3)
            ctx.problem(at, entry->path() + " needs its lock as child 1 and its highlight as child 2");
        else if (k == 0 && (!button->interactable() || entry->children()[1]->activeSelf()))
            ctx.problem(at, entry->path() + ": the first level is placed unlocked (nothing unlocks it)");
    }
}

const bool registered = registerClass<LevelSelection>("LevelSelection", [](auto& c) {
    c.field("Levels", &LevelSelection::Levels)
        .field("NextButton_On_Levels", &LevelSelection::NextButton_On_Levels)
        .field("LoadingPanel", &LevelSelection::LoadingPanel)
        .field("modePanel", &LevelSelection::modePanel)
        .field("LoadingBar", &LevelSelection::LoadingBar)
        .field("LoadingPercentage", &LevelSelection::LoadingPercentage)
        .field("Scene_Name", &LevelSelection::Scene_Name)
        .field("TimeLoadNextScene", &LevelSelection::TimeLoadNextScene)
        .field("levelOpen", &LevelSelection::levelOpen)
        .field("firstLevel", &LevelSelection::firstLevel);
    c.op("SelectLevel", &LevelSelection::SelectLevel)
        .op("Next_on_Levels", &LevelSelection::Next_on_Levels)
        .op("Back_On_Level", &LevelSelection::Back_On_Level);
    c.check(checkEntries);
});

}  // namespace

void LevelSelection::onStarted() {
    clearHighlights();
    PrefStore& prefs = engine().prefs();
    // Two separate rewrites, each only when needed: a value already in range is never written.
    if (prefs.getInt(kMission) < 0) prefs.setInt(kMission, 1);
    if (prefs.getInt(kMission) > kMostUnlocked) prefs.setInt(kMission, kMostUnlocked);
    levelOpen = prefs.getInt(kMission);
    // Progress can exceed the entries on this panel: with 10 stored and 6 entries the loop stops
    // after index 5.
    const int count = std::min(levelOpen, static_cast<int>(Levels.size()));
    for (int i = 0; i < count; ++i) {
        SceneObject* entry = listEntry(*this, Levels, i, "Levels");
        // An empty entry is passed over so that the ones after it are still unlocked.
        if (!entry) continue;
        if (SceneObject* lock = entry->child(1)) lock->setActive(false);
        if (Button* button = entry->getComponent<Button>()) button->setInteractable(true);
        else Log::warning(entry->path(), ": level entry ", i, " has no Button to make interactable");
    }
}

// Used both at start-up and before each choice. Empty entries and entries without a child 2 are
// skipped.
void LevelSelection::clearHighlights() {
    for (const auto& level : Levels)
        if (SceneObject* entry = level.get())
            if (SceneObject* mark = entry->child(2)) mark->setActive(false);
    if (Button* next = refTarget(*this, NextButton_On_Levels, "NextButton_On_Levels")) next->object().setActive(false);
}

// Clearing first leaves at most one highlight on. The index counts entries while the stored number
// counts levels: with firstLevel 12, index 3 stores level 15 and highlights entry 3.
void LevelSelection::SelectLevel(int index) {
    clearHighlights();
    // Content gives both numbers; their sum is held to the int range rather than overflowing.
    const long long level = static_cast<long long>(firstLevel) + index;
    GlobalScripts::CurrLevelIndex = static_cast<int>(
        std::clamp<long long>(level, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    SceneObject* entry = listEntry(*this, Levels, index, "Levels");
    if (!entry) return;
    if (SceneObject* mark = entry->child(2)) mark->setActive(true);
    if (Button* next = refTarget(*this, NextButton_On_Levels, "NextButton_On_Levels")) next->object().setActive(true);
}

void LevelSelection::Next_on_Levels() {
    // The loading state lives in a member, so a later press can see that a load is under way and
    // must not start another.
    if (loading_.running(*this)) return;
    if (SceneObject* panel = refTarget(*this, LoadingPanel, "LoadingPanel")) panel->setActive(true);
    // The routine takes the bar's scene object, not the slider. An unset bar is passed on as an
    // empty handle, since asking it for its object would go through a null reference.
    Ref<SceneObject> bar = LoadingBar ? Ref<SceneObject>(&LoadingBar->object()) : Ref<SceneObject>();
    loading_.start(*this, Scene_Name.name, bar, LoadingPercentage, TimeLoadNextScene);
}

// This panel goes away before modePanel is looked up, so it closes even when that reference is not
// set. The advert is requested last, after the panels have been switched.
void LevelSelection::Back_On_Level() {
    object().setActive(false);
    if (SceneObject* modes = refTarget(*this, modePanel, "modePanel")) modes->setActive(true);
    ConsentGate::requestInterstitial(engine());
}

}  // namespace cb
