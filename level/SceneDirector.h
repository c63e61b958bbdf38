#pragma once
// How a level object reaches the director of its scene: through the director's `Instance`, and
// when the scene holds none, one log line naming the object and what it wanted, and the step is
// skipped.

#include <string_view>

#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb::level {

template <typename Director> Director* director(const Component& asker, std::string_view step) {
    Director* found = Director::Instance();
    if (!found)
        Log::warning(asker.object().path(), ": ", asker.className(), " found no ",
                     ClassInfo::find(typeid(Director))->name, " in the scene for ", step, "; step skipped");
    return found;
}

}  // namespace cb::level
