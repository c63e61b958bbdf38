/*
 * Turns arrivals in a trigger volume into story steps. onStarted supplies the level index and
 * director that onTriggerEnter reads; the collider's tag is then matched first against the arrival
 * in the level's row and next against "Player". The component's flags pick the steps, which act
 * either on its own references or on the director's through pointers to members. cut_off and
 * cut_off_new finish a cut scene later, by a delay the arrival sets or through their registered
 * operations.
 */
#include "level/CheckPoints.h"

#include "level/SceneDirector.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "mission/StoryLevels.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/SceneSingleton.h"
#include "platform/physics/Collider.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"

namespace cb {

namespace {

using C = CheckPoints;
// Nothing here reads the bool: initialising it is what runs the registration, during static
// initialisation.
const bool registered = registerClass<C>("CheckPoints", [](auto& c) {
    c.field("Next_Destination", &C::Next_Destination)
        .field("Prev_CutScene", &C::Prev_CutScene)
        .field("fadeScreen", &C::fadeScreen)
        .field("Hammer", &C::Hammer)
        .field("Enemies", &C::Enemies)
        .field("friends", &C::friends)
        .field("Dummy", &C::Dummy)
        .field("currentlevel", &C::currentlevel)
        .field("enemyOn", &C::enemyOn)
        .field("CutScene", &C::CutScene)
        .field("frnds", &C::frnds)
        .field("success", &C::success)
        .field("ChangeMaterial", &C::ChangeMaterial)
        .field("Bag", &C::Bag)
        .field("conversation", &C::conversation)
        .field("Punishment", &C::Punishment)
        .field("hammer", &C::hammer)
        .field("BreakDoor", &C::BreakDoor)
        .field("chang_btn_on", &C::chang_btn_on)
        .field("Plastic_bag", &C::Plastic_bag)
        .field("CutSceneIndexinLevel", &C::CutSceneIndexinLevel)
        .field("Manager", &C::Manager);
    c.op("cut_off", &C::cut_off).op("cut_off_new", &C::cut_off_new);
});

}  // namespace

CheckPoints* CheckPoints::Instance() { return SceneSingleton<CheckPoints>::get(); }

void CheckPoints::onStarted() {
    currentlevel = GlobalScripts::CurrLevelIndex;
    Manager = My_Game_Manager::Instance();
}

// Logs on each call that finds no director, so callers ask only when they are about to need one;
// onTriggerEnter starts from the silent Manager.get() for that reason.
My_Game_Manager* CheckPoints::manager() {
    My_Game_Manager* d = Manager.get();
    if (!d) Log::warning(object().path(), ": CheckPoints has no My_Game_Manager; the director's steps are skipped");
    return d;
}

void CheckPoints::onTriggerEnter(Collider& other) {
    using G = My_Game_Manager;
    const std::string& T = other.object().tag();
    const StoryLevel& level = StoryLevels::at(currentlevel);
    My_Game_Manager* d = Manager.get();
    // A DirectorObject names either a single field of the director or one entry of a list. The
    // field wins if both are set, and with neither nothing happens.
    const auto show = [this](My_Game_Manager& g, const DirectorObject& what, bool on) {
        if (what.field) mission::setActive(*this, g, what.field, on);
        else if (what.list) mission::setEntryActive(*this, g, what.list, what.entry, on);
    };

    // An arrival that belongs to the level, before the tag test.
    if (const StoryArrival& arrival = level.arrival; arrival.tag && T == arrival.tag) {
        // The assignment is intended: it swaps the quiet lookup for the logging one. Without a
        // director this block is skipped, yet the delayed ends below are still scheduled.
        if ((d = manager())) {
            if (arrival.hidesControls) {
                mission::setActive(*this, *d, &G::UIObjects, false);
                mission::setActive(*this, *d, &G::HealthCanvas, false);
            }
            if (arrival.shown) show(*d, arrival.shown, true);
            if (arrival.hidden) show(*d, arrival.hidden, false);
            if (arrival.succeeds) d->Success();
        }
        if (arrival.end == StoryArrival::End::CutOff) invoke(arrival.endAfter, [this] { cut_off(); });
        if (arrival.end == StoryArrival::End::CutOffNew) invoke(arrival.endAfter, [this] { cut_off_new(); });
    }
    // A row whose arrival tag is "Player" falls through to the flag steps in the same call; a car
    // arrival stops here with the checkpoint still active.
    if (T != "Player") return;

    d = manager();
    if (d) d->first = false;
    object().setActive(false);  // the rest still runs, and so do the delayed calls above
    if (SceneObject* next = Next_Destination.get()) next->setActive(true);
    if (SceneObject* fade = fadeScreen.get()) fade->setActive(true);
    // The flag and the object differ only in case: hammer decides, Hammer is shown.
    if (hammer) mission::setActive(*this, &CheckPoints::Hammer, true);
    // ChangeMaterial is the flag here, while d->ChangeMaterial is the material to apply. The
    // second test of model keeps a missing ToChange from also being reported as a missing
    // renderer.
    if (ChangeMaterial && d) {
        SceneObject* model = refTarget(*this, *d, &G::ToChange);
        if (auto* skin = model ? model->getComponent<SkinnedMeshRenderer>() : nullptr)
            skin->setMaterial(d->ChangeMaterial);
        else if (model)
            Log::warning(object().path(), ": My_Game_Manager.ToChange has no SkinnedMeshRenderer; step skipped");
    }
    // Entry 0 is a valid panel, so only a negative number means that the level has none; the
    // controls then stay visible too.
    if (conversation && d && level.conversation >= 0) {
        mission::setEntryActive(*this, *d, &G::Conversations, level.conversation, true);
        mission::setActive(*this, *d, &G::UIObjects, false);
    }
    if (enemyOn) mission::setAllActive(*this, &CheckPoints::Enemies, true);
    if (Plastic_bag && d) d->Success();
    if (Punishment && d) {
        mission::setActive(*this, *d, &G::UIObjects, false);
        d->ALLThingsofPunishmentOn();
    }
    if (BreakDoor && d) {
        mission::setActive(*this, *d, &G::UIObjects, false);
        d->AllBreakDoorThingsOn();
    }
    if (frnds) {
        mission::setActive(*this, &CheckPoints::Prev_CutScene, false);
        mission::setAllActive(*this, &CheckPoints::friends, true);
        mission::setAllActive(*this, &CheckPoints::Dummy, false);
    }
    if (CutScene && d) {
        const StoryCheckpointCutScene& step = level.checkpointCutScene;
        // A negative needsIndex accepts any checkpoint, otherwise the numbers must match: with
        // needsIndex 2, a checkpoint whose CutSceneIndexinLevel is 1 skips the step.
        if (step.object && (step.needsIndex < 0 || step.needsIndex == CutSceneIndexinLevel))
            show(*d, step.object, step.shows);
    }
    if (success) {
        // The previous cut scene goes off even when there is no director to receive the success.
        if (SceneObject* previous = Prev_CutScene.get()) previous->setActive(false);
        if (d) d->Success();
    }
    if (chang_btn_on && d) {
        mission::setActive(*this, *d, &G::UIObjects, false);
        if (Button* button = refTarget(*this, *d, &G::Change_Cloth_On)) button->object().setActive(true);
    }
    // Runs after the frnds step, so with both flags set the friends end up hidden.
    if (Bag) {
        if (d) d->BagOn();
        mission::setAllActive(*this, &CheckPoints::friends, false);
    }
}

// The entries are fixed, not taken from the level's row. The director is looked up again because
// this runs apart from the arrival.
void CheckPoints::cut_off() {
    using G = My_Game_Manager;
    My_Game_Manager* d = manager();
    if (!d) return;
    mission::setEntryActive(*this, *d, &G::CutScenes, 8, false);
    mission::setEntryActive(*this, *d, &G::dummy, 2, true);
}

// Brings back UIObjects and HealthCanvas, the pair an arrival with hidesControls turned off.
void CheckPoints::cut_off_new() {
    using G = My_Game_Manager;
    My_Game_Manager* d = manager();
    if (!d) return;
    mission::setEntryActive(*this, *d, &G::CutScenes, 9, false);
    mission::setActive(*this, *d, &G::UIObjects, true);
    mission::setActive(*this, *d, &G::HealthCanvas, true);
    mission::setEntryActive(*this, *d, &G::Instructions_, 0, true);
}

}  // namespace cb
