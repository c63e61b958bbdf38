/*
 * Watches a content folder by comparing sorted lists of file stamps, and turns a difference into a
 * freshly read, validated library and a rebuilt scene. Control runs from poll, which limits how
 * often the disk is read, to look, which compares, to reload, which validates, and last to
 * rebuildScene, which touches the running game. Until that last step the engine keeps its current
 * content, so a broken edit costs nothing but a message. The notice text is shared by these steps,
 * and broken_ and gone_ decide whether it may expire.
 */
#include "app/watch/ContentWatcher.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MessageText.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"

namespace cb {

namespace {

namespace fs = std::filesystem;

// Limits the notice, not the log: with 11 problems the notice lists 8 and ends with "... and 3
// more", while the log gets all 11.
constexpr std::size_t kShownProblems = 8;
constexpr std::size_t kShownPathBytes = 512;

SceneObject* playerOf(Engine& engine) {
    SceneObject* found = nullptr;
    engine.scene().forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || !o.activeInHierarchy() || !o.compareTag("Player")) return true;
        found = &o;
        return false;
    });
    return found;
}

// Whether the director has shown its level (the objective read, the level group on).
template <typename Director> bool levelShown(const Director& d) {
    if (d.ObjectivePanel && d.ObjectivePanel->activeSelf()) return false;
    // A negative level number is read as level 0, and one past the end of Levels fails the bounds
    // check below, so neither indexes outside the list.
    const auto level = static_cast<std::size_t>(std::max(d.currentlevel, 0));
    return level < d.Levels.size() && d.Levels[level] && d.Levels[level]->activeSelf();
}

}  // namespace

ContentWatcher::ContentWatcher(Engine& engine, fs::path root) : engine_(engine), root_(std::move(root)) {
    std::string why;
    // The first scan is a baseline and loads nothing, since the engine already plays this content.
    // If the folder is missing here, seen_ stays empty, so its later return counts as a change and
    // is loaded.
    if (!scan(seen_, why)) {
        gone_ = true;
        notice_ = "watch: " + why + "; playing on with the content as read";
        Log::warning(notice_);
    } else {
        Log::info("watch: looking for changes in ", quoteForMessage(root_.native(), kShownPathBytes));
    }
}

ContentWatcher::~ContentWatcher() = default;

bool ContentWatcher::scan(std::vector<Stamp>& out, std::string& why) const {
    out.clear();
    std::error_code ec;
    const fs::path build = root_ / "build.json";
    if (!fs::is_directory(root_, ec)) {
        why = "the content folder " + quoteForMessage(root_.native(), kShownPathBytes) + " is gone";
        return false;
    }
    if (!fs::is_regular_file(build, ec)) {
        why = quoteForMessage(root_.native(), kShownPathBytes) + " is not a content folder (no build.json)";
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Kept apart from ec, so a file that vanishes between being listed and being measured is
        // left out without ending the walk.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;  // links are followed to what they name
        Stamp s;
        s.file = fs::relative(it->path(), root_, fileEc).string();
        s.size = it->file_size(fileEc);
        s.time = it->last_write_time(fileEc);
        if (!fileEc) out.push_back(std::move(s));
    }
    // A listing that broke off half-way must fail as a whole: a partial list would differ from
    // seen_ and look like deleted files.
    if (ec) {
        why = "the content folder " + quoteForMessage(root_.native(), kShownPathBytes) + " cannot be listed (" +
              ec.message() + ")";
        return false;
    }
    // Directory order is unspecified, and look compares the lists element by element, so without
    // the sort an unchanged folder could seem changed.
    std::sort(out.begin(), out.end(), [](const Stamp& a, const Stamp& b) { return a.file < b.file; });
    return true;
}

void ContentWatcher::poll(Clock::time_point now) {
    if (now - lookedAt_ < kLookEvery) return;
    look(now);
}

void ContentWatcher::look(Clock::time_point now) {
    lookedAt_ = now;
    // Lets the "content reloaded" message expire. Problem lists and the missing-folder message
    // stay until the state behind them changes.
    if (!broken_ && !gone_ && !notice_.empty() && now >= noticeUntil_) notice_.clear();
    std::vector<Stamp> stamps;
    std::string why;
    if (!scan(stamps, why)) {
        if (!gone_) {
            notice_ = "watch: " + why + "; playing on with the last good content";
            Log::warning(notice_);
        }
        gone_ = true;
        return;
    }
    const bool back = gone_;
    gone_ = false;
    if (stamps == seen_ && !back) return;
    // A folder that returns unchanged needs no reload, but its "gone" message must go: the earlier
    // problem list comes back if the content was broken, else the notice empties.
    if (back && stamps == seen_) {
        notice_ = broken_ ? problems_ : std::string();
        Log::info("watch: the content folder is back");
        return;
    }
    // Stored before the reload, whatever its outcome, so a broken version is read and reported
    // once and not again at each look.
    seen_ = std::move(stamps);
    reload(now);
}

void ContentWatcher::reload(Clock::time_point now) {
    ContentErrors errors;
    std::unique_ptr<ContentLibrary> library;
    {
        // The capture ends with this block; the warnings further down are written after it and so
        // reach the log.
        LogCapture quiet;  // the problems are listed below, once
        library = ContentLibrary::open(root_, errors);
        if (library) errors.append(library->validateAll(engine_));
    }
    if (!errors.empty()) {
        broken_ = true;
        notice_ = std::to_string(errors.size()) + (errors.size() == 1 ? " problem" : " problems") +
                  " in the content; playing on with the last good content until mended:";
        const auto& all = errors.all();
        for (std::size_t i = 0; i < all.size() && i < kShownProblems; ++i) notice_ += "\n" + all[i].str();
        if (all.size() > kShownProblems)
            notice_ += "\n... and " + std::to_string(all.size() - kShownProblems) + " more";
        problems_ = notice_;
        Log::warning("watch: ", errors.size(), errors.size() == 1 ? " problem" : " problems",
                     " in the content; playing on with the last good content");
        for (const auto& e : all) Log::warning("  ", e.str());
        // Returning here drops the new library before install has been called, so the engine has
        // taken nothing from it.
        return;
    }
    broken_ = false;
    rebuildScene(*library);
    // Moving the pointer leaves the library at the same address, so what the engine and the scene
    // took from it during the rebuild stays valid.
    libraries_.push_back(std::move(library));
    ++reloads_;
    notice_ = "content reloaded: " + engine_.scene().name() + " rebuilt";
    noticeUntil_ = now + kNoticeFor;
    Log::info("watch: content reloaded; scene ", engine_.scene().name(), " rebuilt where the player stood");
}

// Notes scene name, progress, time scale, player place and level state first, because loading the
// scene replaces the objects they are read from. The player is then looked up again, as the
// earlier pointer belonged to the old scene.
void ContentWatcher::rebuildScene(const ContentLibrary& library) {
    const std::string scene = engine_.scene().name();
    const auto progress = engine_.prefs().entries();
    const float timeScale = engine_.time().timeScale();
    struct Place {
        Vec3 position;
        Quat rotation;
    };
    std::optional<Place> place;
    if (const SceneObject* player = playerOf(engine_))
        place = Place{player->transform().position(), player->transform().rotation()};
    bool shown = false;
    if (const auto* d = engine_.scene().findFirst<My_Game_Manager>(true)) shown = levelShown(*d);
    else if (const auto* d1 = engine_.scene().findFirst<My_Game_Manager1>(true)) shown = levelShown(*d1);

    library.install(engine_);
    if (!engine_.scenes().loadNow(scene)) {
        Log::error("watch: the scene ", scene, " could not be built again; it plays on as it was");
        return;
    }
    // The level the player was in is shown again by its director, which places its start; the
    // player then goes back to where they stood.
    if (shown) {
        if (auto* d = engine_.scene().findFirst<My_Game_Manager>(true)) d->OnObjectiveOk();
        else if (auto* d1 = engine_.scene().findFirst<My_Game_Manager1>(true)) d1->OnObjectiveOk();
    }
    if (place)
        if (SceneObject* player = playerOf(engine_)) {
            player->transform().setPosition(place->position);
            player->transform().setRotation(place->rotation);
        }
    // Comes after the load and the director's OnObjectiveOk, so the saved value wins over whatever
    // they set.
    engine_.time().setTimeScale(timeScale);
    // A reload is no progress: whatever the new scene's start wrote is put back.
    if (engine_.prefs().entries() != progress) {
        // Cleared first, so that keys the new scene added go too and not just changed values.
        engine_.prefs().clear();
        for (const auto& [key, value] : progress) engine_.prefs().set(key, value);
    }
}

}  // namespace cb
