/*
 * Advances a progress bar and a background load side by side in one coroutine and lets the new
 * scene in when both are ready. `SceneLoading` keeps the id of the routine it started and asks the
 * engine whether that id still runs.
 */
#include "frontend/LoadingRoutine.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

std::string percentText(float value) {
    // Ties go to the even number in the default rounding mode: 0.125 gives 12.5 and reads "12%".
    return std::to_string(static_cast<long>(std::nearbyint(static_cast<double>(value) * 100.0))) + "%";
}

Routine loadSceneBehindBar(Component& owner, std::string sceneName, Ref<SceneObject> loadingBar, Ref<Text> percentage,
                           float timeLoadNextScene) {
    Engine& engine = owner.engine();
    co_await nextFrame();
    auto load = engine.scenes().loadSceneAsync(sceneName);
    load->allowSceneActivation = false;
    Slider* bar = loadingBar ? loadingBar->getComponent<Slider>() : nullptr;
    if (!bar) Log::warning(owner.object().path(), ": ", owner.className(), ".LoadingBar has no slider");
    for (;;) {
        if (load->isDone) co_return;
        float value = 1.0f;
        // Looked up again after each suspension, since the object may have gone while the routine
        // slept.
        if ((bar = loadingBar ? loadingBar->getComponent<Slider>() : nullptr)) {
            // A 0.02 s frame with a 4 s fill time adds 0.005; a time of zero or less fills the bar
            // in one step and avoids the division.
            float step = timeLoadNextScene > 0 ? engine.time().deltaTime() / timeLoadNextScene : 1.0f;
            bar->setValue(bar->value() + step);
            value = bar->value();
        }
        if (Text* label = percentage.get()) label->setText(percentText(value));
        if (load->progress >= 0.9f && value >= 1.0f) load->allowSceneActivation = true;
        co_await nextFrame();
    }
}

bool SceneLoading::running(const Component& owner) const {
    return routine_ && owner.engine().routines().running(routine_);
}

bool SceneLoading::start(Component& owner, std::string sceneName, Ref<SceneObject> loadingBar, Ref<Text> percentage,
                         float timeLoadNextScene) {
    if (running(owner)) return false;
    routine_ = owner.startRoutine(loadSceneBehindBar(owner, std::move(sceneName), std::move(loadingBar),
                                                     std::move(percentage), timeLoadNextScene));
    return true;
}

}  // namespace cb
