#pragma once
// State that outlives a scene load but is never saved: the level being played.

namespace cb {

struct GlobalScripts {
    static inline int CurrLevelIndex = 0;
};

}  // namespace cb
