#pragma once
// A destination of an escape level: a trigger volume that moves the story on when the player
// ("Player") arrives — the cut scene and the conversation of the level's row in `EscapeLevels`,
// success, the next target, enemies and friends, the prisoner's clothes — and then removes
// itself.
//
// The level index and the escape director are taken once, when the destination first starts.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class My_Game_Manager1;

class DestinationPoint : public Component {
public:
    static DestinationPoint* Instance();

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
    Ref<My_Game_Manager1> Manager;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
