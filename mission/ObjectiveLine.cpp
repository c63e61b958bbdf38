/*
 * Keeps the on-screen labels in step with the level: a shortened mission text, the kills left and
 * the coins gained since the start. `onStarted` takes the scene's director and the coin balance
 * once; `onTick` then compares the current values with the last ones shown and rewrites a label
 * only on a change. The group of lines shows only while `inPlay` holds, but the pay label follows
 * its own visibility.
 */
#include "mission/ObjectiveLine.h"

#include <algorithm>
#include <vector>

#include "mission/MissionDirector.h"
#include "mission/MissionRules.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/ViewCamera.h"
#include "platform/render/Camera.h"
#include "platform/timeline/CutScene.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

const bool registered = registerClass<ObjectiveLine>("ObjectiveLine", [](auto& c) {
    c.field("lines", &ObjectiveLine::lines)
        .field("objective", &ObjectiveLine::objective)
        .field("killsLeft", &ObjectiveLine::killsLeft)
        .field("paid", &ObjectiveLine::paid)
        .field("longest", &ObjectiveLine::longest);
});

// Strips spaces only, not tabs or line breaks. The result is a view into the caller's text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// Keeps the longest run of closing sentences that fits. With a limit of 20, "Go to the yard. Find
// the guard. Run!" becomes "Find the guard. Run!", which is exactly 20.
std::string ObjectiveLine::shorten(std::string_view text, std::size_t longest) {
    text = trimmed(text);
    if (text.size() <= longest) return std::string(text);
    // Where each sentence starts: after a stop and a space.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if ((text[i] == '.' || text[i] == '!' || text[i] == '?') && text[i + 1] == ' ') starts.push_back(i + 2);
    for (std::size_t start : starts) {
        const std::string_view tail = trimmed(text.substr(start));
        if (!tail.empty() && tail.size() <= longest) return std::string(tail);
    }
    const std::string_view last = trimmed(text.substr(starts.back()));
    // Leaves room for the three dots. With a limit of 10, "Escape the prison" has room for 7, is
    // cut at the space at 6 and gives "Escape...".
    const std::size_t room = longest > 3 ? longest - 3 : 0;
    std::size_t cut = last.rfind(' ', room);
    // With no space to cut at, the word itself is cut.
    if (cut == std::string_view::npos || cut == 0) cut = std::min(room, last.size());
    return std::string(trimmed(last.substr(0, cut))) + "...";
}

void ObjectiveLine::onStarted() {
    director_ = MissionDirector::ofScene(engine());
    coinsAtStart_ = engine().prefs().getInt(progress::kCurrency);
}

bool ObjectiveLine::inPlay() const {
    if (!director_ || director_->levelEnded()) return false;
    auto showing = [](const Ref<SceneObject>& panel) {
        const SceneObject* o = panel.get();
        return o && o->activeInHierarchy();
    };
    if (showing(director_->ObjectivePanel) || showing(director_->PausePanel) || showing(director_->SuccessPanel) ||
        showing(director_->FailPanel))
        return false;
    // A view camera that sits under a `CutScene` means a cut scene is on, so the lines stay
    // hidden.
    const Camera* view = viewCamera(engine());
    return view && !view->object().getComponentInParent<CutScene>();
}

void ObjectiveLine::onTick() {
    if (!director_) return;
    if (SceneObject* group = lines.get())
        if (const bool show = inPlay(); group->activeSelf() != show) group->setActive(show);
    const int level = director_->currentlevel;
    if (level != level_) {
        level_ = level;
        // The kills left are never negative, so -1 forces the label to be rewritten for the new
        // level.
        left_ = -1;
        const std::string* story = listValue(*director_, &MissionDirector::storyOfLevel, level);
        // The floor of 8 also keeps a negative `longest` from becoming a huge size in the cast.
        if (Text* line = objective.get())
            line->setText(story ? shorten(*story, static_cast<std::size_t>(std::max(longest, 8))) : std::string());
        const int* goal = listValue(*director_, &MissionDirector::EnemiesToKill, level);
        if (Text* kills = killsLeft.get()) kills->object().setActive(goal && *goal > 0);
    }
    if (Text* kills = killsLeft.get(); kills && kills->object().activeSelf()) {
        const int* goal = listValue(*director_, &MissionDirector::EnemiesToKill, level);
        // Kills beyond the goal count as done: goal 5 with 7 kills shows 0.
        const int left = goal ? std::max(0, *goal - director_->killCounter) : 0;
        if (left != left_) {
            left_ = left;
            kills->setText("Kills left: " + std::to_string(left));
        }
    }
    if (Text* label = paid.get(); label && label->object().activeInHierarchy()) {
        // Spending more than was earned gives 0, not a negative pay: 300 coins at the start and
        // 400 now show 100, while 250 now shows the no-pay text.
        const int gained = std::max(0, engine().prefs().getInt(progress::kCurrency) - coinsAtStart_);
        if (gained != paid_) {
            paid_ = gained;
            label->setText(gained > 0 ? "Paid: " + std::to_string(gained) + " coins" : "No pay for this one");
        }
    }
}

}  // namespace cb
