#pragma once
// The `Instance` accessor of a game class: the first component of that class on an active
// object of the loaded scene (depth first, file order), cached in a weak handle, so it is found
// again once the cached one is gone with its scene. Null when the scene has none. Asked from a
// hook while a scene loads, it finds the first active one of the whole new scene, also one the
// creation pass has not reached yet.
//
// - It answers from the engine whose hook asks (`Engine::current()`), so with two engines a hook
//   of each finds its own engine's.
// - Null while the scene is torn down: teardown hooks get an empty handle, never a component
//   already destroyed. Nor does it answer with one whose destroy is pending or under way.
//
//   static My_Game_Manager* Instance() { return SceneSingleton<My_Game_Manager>::get(); }

#include "platform/core/Engine.h"

namespace cb {

template <typename T> class SceneSingleton {
public:
    static T* get() {
        Engine* engine = Engine::current();
        return engine ? get(*engine) : nullptr;
    }
    // The one of that engine's scene: what a hook uses, from the engine of the component that
    // reports, whichever engine was made last.
    static T* get(Engine& engine) {
        if (engine.sceneTornDown()) return nullptr;
        if (T* found = cached(engine)) return found;
        T* found = engine.scene().template findFirst<T>(true);
        cache() = Ref<T>(found);
        return found;
    }
    // The one found before, while it lives in that engine's scene; null otherwise, without looking.
    // For a caller that asks every frame which of several classes the scene holds: a miss costs a
    // walk over the whole scene, a hit here costs nothing.
    static T* cached(Engine& engine) {
        // A cache filled under another engine (two engines in one process) is not this one's.
        T* found = cache().get();
        return found && &found->engine() == &engine && !found->destroyPending() && !engine.sceneTornDown() ? found
                                                                                                           : nullptr;
    }
    static void forget() { cache().reset(); }

private:
    static Ref<T>& cache() {
        static Ref<T> ref;
        return ref;
    }
};

}  // namespace cb
