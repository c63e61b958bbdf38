#pragma once
// Named resources: what code asks for by name at run time (animation graphs, materials, audio
// clips, sprites), and what a ResourceRef field names.
//
// Where they come from:
// - Every animation graph file under content/anim/ (sub-folders included) is the resource
//   "Animators/<file stem>": "anim/Player Model New.json" is "Animators/Player Model New".
// - content/resources.json lists the rest (every list optional, the file too):
//     {"materials":  [{"name": "Prisoner Orange", "color": "#d2691e"}],
//      "audioClips": [{"name": "Button Click", "length": 0.2}],     length in seconds, optional
//      "sprites":    [{"name": "Coin"}]}
//   Colours are written as on a field ("#rrggbb", "#rrggbbaa" or [r, g, b(, a)]). Names are
//   unique across every kind, and "Animators/..." belongs to the graph files.
// - `load` reports every problem of every file together and then gives no resources at all.
//
// Reaching them from a component (`Resources::of`): a Resources provided as an engine service
// wins (tests provide their own); otherwise the provided ContentLibrary's; otherwise there are
// none, and every lookup misses.
//
// - Lookups are by exact, case-sensitive name; a miss is null, never an error of its own.
// - Immutable once loaded; graphs are shared with the state machines that play them.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/core/Math.h"

namespace cb {

class AnimationGraph;
class Engine;

enum class ResourceKind { AnimationGraph, Material, AudioClip, Sprite };
const char* resourceKindName(ResourceKind kind);

struct MaterialInfo {
    std::string name;
    Color color;
};

struct AudioClipInfo {
    std::string name;
    std::optional<float> length;  // seconds; unknown when the list gives none
};

struct SpriteInfo {
    std::string name;
};

class Resources {
public:
    static constexpr std::string_view kGraphPrefix = "Animators/";
    // How long a clip of unknown length (or a name that is no clip) counts as playing.
    static constexpr float kDefaultClipLength = 1.0f;

    Resources();
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // Reads content/anim/ and content/resources.json. Null when anything was refused; `errors`
    // then holds every problem, located.
    static std::unique_ptr<Resources> load(const std::filesystem::path& contentRoot, ContentErrors& errors);
    // The resources a component of `engine` sees (see above); null when there are none.
    static const Resources* of(const Engine& engine);

    bool has(std::string_view name) const;
    std::optional<ResourceKind> kindOf(std::string_view name) const;
    bool isAnimationGraph(std::string_view name) const { return kindOf(name) == ResourceKind::AnimationGraph; }
    bool isMaterial(std::string_view name) const { return kindOf(name) == ResourceKind::Material; }
    bool isAudioClip(std::string_view name) const { return kindOf(name) == ResourceKind::AudioClip; }
    bool isSprite(std::string_view name) const { return kindOf(name) == ResourceKind::Sprite; }

    // Null when the name is not of that kind.
    std::shared_ptr<const AnimationGraph> animationGraph(std::string_view name) const;
    const MaterialInfo* material(std::string_view name) const;
    const AudioClipInfo* audioClip(std::string_view name) const;
    const SpriteInfo* sprite(std::string_view name) const;
    // The playing length of a clip: its own, or kDefaultClipLength when unknown or no clip.
    float clipLength(std::string_view name) const;

    std::size_t size() const { return entries_.size(); }
    std::vector<std::string> names() const;  // sorted
    std::vector<std::string> names(ResourceKind kind) const;

    // Building by hand (tests, fixtures). False, with a warning line, when the name is empty or
    // already taken; the first entry stays.
    bool addAnimationGraph(std::string name, std::shared_ptr<const AnimationGraph> graph);
    bool addMaterial(MaterialInfo material);
    bool addAudioClip(AudioClipInfo clip);
    bool addSprite(SpriteInfo sprite);

private:
    using Entry = std::variant<std::shared_ptr<const AnimationGraph>, MaterialInfo, AudioClipInfo, SpriteInfo>;
    bool add(std::string name, Entry entry);
    const Entry* find(std::string_view name) const;

    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace cb
