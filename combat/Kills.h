#pragma once
// Where a death in a fight is counted: the director the scene holds (the escape director first,
// then the story director) raises its kill counter and applies its kill rules. A scene without
// a director counts nothing, with one log line.

#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb::combat {

inline SceneObject* playerOfDirector() {
    if (My_Game_Manager1* second = My_Game_Manager1::Instance()) return second->MainPlayer.get();
    if (My_Game_Manager* story = My_Game_Manager::Instance()) return story->Player.get();
    return nullptr;
}

inline void reportKill(const SceneObject& who) {
    if (My_Game_Manager1* second = My_Game_Manager1::Instance()) second->ReportKill();
    else if (My_Game_Manager* story = My_Game_Manager::Instance()) story->ReportKill();
    else Log::warning(who.path(), ": a kill with no director in the scene to count it");
}

}  // namespace cb::combat
