#pragma once
// What the two campaigns' directors share: the fields the scene fills in under the same names
// (the coin label, the level groups and start markers, the mission texts and kill goals, the
// panels and the in-play controls, the first dialogue), the operations the panels' buttons bind
// to, and the steps written once for both: typing the mission text, pausing and resuming,
// counting a kill, ending a level once.
//
// - The class registry holds the base's fields and operations once; each director names it, so
//   the loader, the validator, the scenario runner and the schema see each director's names as
//   its own.
// - What differs by campaign is a director's own override (its level table decides what differs
//   by level).
// - Every list and reference is read through checked access: a miss logs one line naming the
//   field and index and the step is skipped.

#include <string>
#include <type_traits>
#include <vector>

#include "mission/MissionRules.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Engine;
class SceneObject;
class Text;

class MissionDirector : public Component {
public:
    static const BaseClass<MissionDirector>& registeredBase();
    // The director of that engine's scene, whichever campaign it runs; null when it holds none.
    static MissionDirector* ofScene(Engine& engine);
    // The player figure of the director of `asker`'s scene, for a fighter that looks for it.
    static SceneObject* playerOf(const Component& asker);
    // A death in a fight: the scene's director counts it and applies its kill rules; a scene
    // without a director counts nothing, with one log line.
    static void countKill(const Component& dead);

    Ref<Text> Coins;
    std::vector<Ref<SceneObject>> Levels;
    std::vector<Ref<SceneObject>> Conversations;
    std::vector<Ref<SceneObject>> TalkFirst;
    std::vector<Ref<SceneObject>> PlayerPositions;
    int currentlevel = 0;  // state: the level index, copied when the component is created
    Ref<SceneObject> UIObjects, HealthCanvas, SuccessPanel, FailPanel, PausePanel, ObjectivePanel;
    std::vector<std::string> storyOfLevel;
    Ref<Text> Mission_Text;
    std::string story;  // state: the text being typed
    std::vector<int> EnemiesToKill;
    int killCounter = 0;
    int Counter = 0;  // state: the dialogue step counter (the story's ten dialogues share it)

    void UpdateCoins();
    virtual void LevelsandPositions() = 0;
    // Opens the mission-text panel on an empty label and types the level's text.
    virtual void MissionDialougs();
    void Clear_Text();
    virtual void OnObjectiveOk() = 0;
    virtual void KillsCheck() = 0;
    // One enemy died in this level: counts it, then applies the kill rules.
    void ReportKill();
    virtual void FirstConversationbtn() = 0;
    virtual void nextbtninConversation() = 0;
    virtual void Success() = 0;
    virtual void Failed() = 0;
    void Dia_Paused();
    void ResumeBtn();
    virtual void HomeBtn() = 0;
    void RestartBtn();
    virtual void BtnNext() = 0;
    // True once a success or failure of this level has begun.
    bool levelEnded() const { return levelEnded_; }
    // The figure the level's fights are about.
    virtual SceneObject* playerFigure() const = 0;
    // The player's car, and the marker the level being played parks it on; null where the scene
    // has no car or the level parks none.
    virtual SceneObject* playerCar() const = 0;
    virtual SceneObject* carMarker() const = 0;

protected:
    // Shows or hides a field's object, or one entry of a list field, of the director `Owner`.
    template <typename Owner> void show(Ref<SceneObject> Owner::*member, bool active) {
        mission::setActive(*this, self<Owner>(), member, active);
    }
    template <typename Owner> void showEntry(std::vector<Ref<SceneObject>> Owner::*member, int index, bool active) {
        mission::setEntryActive(*this, self<Owner>(), member, index, active);
    }
    // The in-play controls and the health display.
    void showControls(bool active);
    // Starts ending the level; false when an end has already begun.
    bool beginEnd();

private:
    template <typename Owner> const Owner& self() const {
        static_assert(std::is_base_of_v<MissionDirector, Owner>);
        return static_cast<const Owner&>(*this);
    }

    bool levelEnded_ = false;
    RoutineId typing_;
};

}  // namespace cb
