#pragma once
// A checkpoint of a story level: a trigger volume that moves the story on when the player
// ("Player") or the player's car ("CarCoin") arrives. Its flags choose the steps; what depends
// on the level is the level's row in `StoryLevels` (its arrival, its conversation entry, its
// cut-scene step).
//
// - The row's own arrival (the car's in some levels, the player's in one) runs first, before the
//   tag test; it leaves the checkpoint in place, so a second arrival repeats it.
// - The player's arrival then runs the flag steps in their fixed order and the checkpoint
//   removes itself; its delayed cut-scene ends (`cut_off`, `cut_off_new`) still run.
// - The level index and the director are taken once, when the checkpoint first starts. A scene
//   without a story director logs one line per arrival and skips the director's steps.
// - Optional references (`Next_Destination`, `fadeScreen`, `Prev_CutScene`) are skipped when
//   empty; any other missing reference a set flag uses logs one line and its step is skipped.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class My_Game_Manager;

class CheckPoints : public Component {
public:
    static CheckPoints* Instance();

    Ref<SceneObject> Next_Destination;
    Ref<SceneObject> Prev_CutScene;
    Ref<SceneObject> fadeScreen;
    Ref<SceneObject> Hammer;
    std::vector<Ref<SceneObject>> Enemies;
    std::vector<Ref<SceneObject>> friends;
    std::vector<Ref<SceneObject>> Dummy;
    int currentlevel = 0;
    bool enemyOn = false, CutScene = false, frnds = false, success = false, ChangeMaterial = false, Bag = false,
         conversation = false, Punishment = false, hammer = false, BreakDoor = false, chang_btn_on = false,
         Plastic_bag = false;
    int CutSceneIndexinLevel = 0;
    Ref<My_Game_Manager> Manager;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;

    void cut_off();
    void cut_off_new();

private:
    My_Game_Manager* manager();
};

}  // namespace cb
