/*
 * Turns an arrival at a checkpoint into level steps. Start-up caches the level number and the
 * director; onTriggerEnter first handles arrivals tied to certain levels and tags, then, for the
 * player alone, switches the checkpoint off and runs the steps its flags select, in a fixed order.
 * Steps on the director's objects are skipped without one, while those on the checkpoint's own
 * references still run. Levels 15 and 16 also schedule cut_off and cut_off_new, which close the
 * cut scene opened on arrival.
 */
#include "level/CheckPoints.h"

#include "level/Directors.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "platform/core/ListEntry.h"
#include "platform/core/SceneSingleton.h"
#include "platform/physics/Collider.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"

namespace cb {

namespace {

// Seconds from the arrival on levels 15 and 16 until the delayed call hides the cut scene.
constexpr double kLevel15CutScene = 7.5;
constexpr double kLevel16CutScene = 7.0;

using C = CheckPoints;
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

// The conversation panel a checkpoint opens, by level; -1 for none. Entry 9 belongs to the
// level-20 finale's own checkpoint.
int conversationOf(int level) {
    // The gaps between levels rule out a formula: level 7 gives 3 and level 11 gives 4. Callers
    // have to test for -1 before using the result as an index.
    switch (level) {
        case 4: return 0;
        case 5: return 1;
        case 6: return 2;
        case 7: return 3;
        case 11: return 4;
        case 12: return 5;
        case 17: return 6;
        case 18: return 7;
        case 19: return 8;
        case 20: return 10;
        default: return -1;
    }
}

}  // namespace

CheckPoints* CheckPoints::Instance() { return SceneSingleton<CheckPoints>::get(); }

void CheckPoints::onStarted() {
    // Both values are read once and replace what the scene stored in the fields; a later change of
    // CurrLevelIndex is not noticed here.
    currentlevel = GlobalScripts::CurrLevelIndex;
    Manager = My_Game_Manager::Instance();
}

// Logs a warning on each call that finds no director, so it is meant for the point where a step
// really needs one.
My_Game_Manager* CheckPoints::manager() {
    My_Game_Manager* d = Manager.get();
    if (!d) Log::warning(object().path(), ": CheckPoints has no My_Game_Manager; the director's steps are skipped");
    return d;
}

void CheckPoints::onTriggerEnter(Collider& other) {
    const std::string& T = other.object().tag();
    const int L = currentlevel;
    // Read directly, without the warning, because the collider may be one this checkpoint ignores;
    // manager() is asked once a case applies.
    My_Game_Manager* d = Manager.get();
    auto showOf = [this](std::vector<Ref<SceneObject>>& list, int i, bool on, const char* field) {
        mission::setEntryActive(*this, list, i, on, field);
    };
    auto controls = [this](My_Game_Manager& g, bool on) {
        mission::setActive(*this, g.UIObjects, on, "My_Game_Manager.UIObjects");
        mission::setActive(*this, g.HealthCanvas, on, "My_Game_Manager.HealthCanvas");
    };

    // Arrivals that belong to the level, before the tag test.
    if (L == 13 && T == "CarCoin") {
        if ((d = manager())) showOf(d->CutScenes, 5, true, "My_Game_Manager.CutScenes");
    }
    if (L == 15 && T == "CarCoin") {
        if ((d = manager())) {
            controls(*d, false);
            showOf(d->CutScenes, 8, true, "My_Game_Manager.CutScenes");
            mission::setActive(*this, d->Level_15_Destin, false, "My_Game_Manager.Level_15_Destin");
        }
        // Scheduled even when the director is missing, as cut_off looks it up again when the time
        // is over.
        invoke(kLevel15CutScene, [this] { cut_off(); });
    }
    if (L == 16 && T == "Player") {
        if ((d = manager())) {
            controls(*d, false);
            showOf(d->CutScenes, 9, true, "My_Game_Manager.CutScenes");
        }
        invoke(kLevel16CutScene, [this] { cut_off_new(); });
    }
    if (L == 0 && T == "CarCoin") {
        if ((d = manager())) d->Success();
    }
    // A "CarCoin" arrival ends here and leaves the checkpoint active, so a second entry repeats
    // its level's block. The player's arrival goes on and switches the checkpoint off.
    if (T != "Player") return;

    d = manager();
    if (d) d->first = false;
    object().setActive(false);  // the rest still runs, and so do the delayed calls above
    // The next destination and the fade screen are optional: an unset one is passed over in
    // silence.
    if (SceneObject* next = Next_Destination.get()) next->setActive(true);
    if (SceneObject* fade = fadeScreen.get()) fade->setActive(true);
    if (hammer) mission::setActive(*this, Hammer, true, "Hammer");
    // The model and the new material both come from the director. The renderer warning is given
    // only when there is a model to name it for.
    if (ChangeMaterial && d) {
        SceneObject* model = refField(*this, d->ToChange, "My_Game_Manager.ToChange");
        if (auto* skin = model ? model->getComponent<SkinnedMeshRenderer>() : nullptr)
            skin->setMaterial(d->ChangeMaterial);
        else if (model)
            Log::warning(object().path(), ": My_Game_Manager.ToChange has no SkinnedMeshRenderer; step skipped");
    }
    if (conversation && d) {
        // Entry 0 is valid (level 4), hence the test for >= 0. Level 8 gives -1, so no panel opens
        // and UIObjects stays as it was.
        if (const int entry = conversationOf(L); entry >= 0) {
            showOf(d->Conversations, entry, true, "My_Game_Manager.Conversations");
            mission::setActive(*this, d->UIObjects, false, "My_Game_Manager.UIObjects");
        }
    }
    if (enemyOn) mission::setAllActive(*this, Enemies, true, "Enemies");
    if (Plastic_bag && d) d->Success();
    if (Punishment && d) {
        mission::setActive(*this, d->UIObjects, false, "My_Game_Manager.UIObjects");
        d->ALLThingsofPunishmentOn();
    }
    if (BreakDoor && d) {
        mission::setActive(*this, d->UIObjects, false, "My_Game_Manager.UIObjects");
        d->AllBreakDoorThingsOn();
    }
    // Uses only the checkpoint's own references, so it needs no director; the friends come on and
    // the dummies go off within the same call.
    if (frnds) {
        mission::setActive(*this, Prev_CutScene, false, "Prev_CutScene");
        mission::setAllActive(*this, friends, true, "friends");
        mission::setAllActive(*this, Dummy, false, "Dummy");
    }
    // The flag alone does nothing; the level decides. Level 0 shows entry 0, and only when
    // CutSceneIndexinLevel is 1, while level 11 hides entry 3 instead of showing one.
    if (CutScene && d) {
        if (L == 0 && CutSceneIndexinLevel == 1) showOf(d->CutScenes, 0, true, "My_Game_Manager.CutScenes");
        if (L == 11) showOf(d->CutScenes, 3, false, "My_Game_Manager.CutScenes");
    }
    // The previous cut scene is hidden even without a director; only the Success call depends on
    // it.
    if (success) {
        if (SceneObject* previous = Prev_CutScene.get()) previous->setActive(false);
        if (d) d->Success();
    }
    if (chang_btn_on && d) {
        mission::setActive(*this, d->UIObjects, false, "My_Game_Manager.UIObjects");
        // The director refers to the Button component, so it is the object carrying it that gets
        // switched on.
        if (Button* button = refField(*this, d->Change_Cloth_On, "My_Game_Manager.Change_Cloth_On"))
            button->object().setActive(true);
    }
    // Runs after the frnds step, so a checkpoint with both flags set ends with its friends off.
    if (Bag) {
        if (d) d->BagOn();
        mission::setAllActive(*this, friends, false, "friends");
    }
}

// Ends the level 15 cut scene: entry 8 goes off and entry 2 of the director's dummy list comes on.
// UIObjects and HealthCanvas are not touched, unlike in cut_off_new.
void CheckPoints::cut_off() {
    My_Game_Manager* d = manager();
    if (!d) return;
    mission::setEntryActive(*this, d->CutScenes, 8, false, "My_Game_Manager.CutScenes");
    mission::setEntryActive(*this, d->dummy, 2, true, "My_Game_Manager.dummy");
}

// Reverses the level 16 arrival: cut scene 9 goes off, the controls and the health display return,
// and the first instruction appears. UIObjects comes back on even if a later step of the same
// arrival, such as Punishment, had hidden it too.
void CheckPoints::cut_off_new() {
    My_Game_Manager* d = manager();
    if (!d) return;
    mission::setEntryActive(*this, d->CutScenes, 9, false, "My_Game_Manager.CutScenes");
    mission::setActive(*this, d->UIObjects, true, "My_Game_Manager.UIObjects");
    mission::setActive(*this, d->HealthCanvas, true, "My_Game_Manager.HealthCanvas");
    mission::setEntryActive(*this, d->Instructions_, 0, true, "My_Game_Manager.Instructions_");
}

}  // namespace cb
