#pragma once
// Where a death in a fight is counted: the director the scene holds (the escape director first,
// then the story director) raises its kill counter and applies its kill rules. A scene without
// a director counts nothing, with one log line.

#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneSingleton.h"

namespace cb::combat {

// The directors of the engine `asker` plays in (not the process's newest engine). Every fighter
// asks each frame; a scene holds one director, so the one found before answers without a walk
// over the scene for the director it does not hold.
inline SceneObject* playerOfDirector(const Component& asker) {
    if (auto* second = SceneSingleton<My_Game_Manager1>::cached(asker.engine())) return second->MainPlayer.get();
    if (auto* story = SceneSingleton<My_Game_Manager>::cached(asker.engine())) return story->Player.get();
    if (auto* second = SceneSingleton<My_Game_Manager1>::get(asker.engine())) return second->MainPlayer.get();
    if (auto* story = SceneSingleton<My_Game_Manager>::get(asker.engine())) return story->Player.get();
    return nullptr;
}

inline void reportKill(const Component& dead) {
    if (auto* second = SceneSingleton<My_Game_Manager1>::get(dead.engine())) second->ReportKill();
    else if (auto* story = SceneSingleton<My_Game_Manager>::get(dead.engine())) story->ReportKill();
    else Log::warning(dead.object().path(), ": a kill with no director in the scene to count it");
}

}  // namespace cb::combat
