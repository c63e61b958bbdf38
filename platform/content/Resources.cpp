/*
 * Builds a table of named resources from the graph files under anim/ and the lists in
 * resources.json, then answers lookups by name and kind. Loading runs the graphs first and the
 * list second into the same table, so a name stands for one resource across all kinds. Both
 * readers carry on after a bad entry to gather further problems, and load gives back a table only
 * when neither added an error. An entry's place in its variant is its ResourceKind, so the kind is
 * derived and not stored apart.
 */
#include "platform/content/Resources.h"
#include "platform/content/ContentJson.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/content/AnimationGraph.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentPath.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MessageText.h"

namespace cb {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kListFile = "resources.json";

std::string inQuotes(std::string_view text) { return quoteForMessage(text); }

// Lets the resource list read colours exactly as a field does, with the same messages.
class ListContext final : public LoadContext {
public:
    // Problems go to the list's own collector, which must outlive this context. The lookups below
    // all answer that nothing is known, as the list uses this context for colours alone.
    explicit ListContext(ContentErrors& errors) : errors_(errors) {}
    void error(const std::string& pointer, std::string message) override { errors_.add(pointer, std::move(message)); }
    SceneObject* resolveObject(const std::string&, const std::string&) override { return nullptr; }
    Component* resolveComponent(const std::string&, const std::string&, const std::function<bool(Component*)>&,
                                std::string_view) override {
        return nullptr;
    }
    bool resolveBinding(const std::string&, const std::string&, Binding&) override { return false; }
    bool knowsTemplate(const std::string&) override { return false; }
    bool knowsResource(const std::string&) override { return false; }
    bool knowsScene(const std::string&) override { return false; }

private:
    ContentErrors& errors_;
};

struct ListKind {
    const char* key;
    std::vector<const char*> fields;  // besides "name"
};

void loadGraphs(const fs::path& root, Resources& out, ContentErrors& errors) {
    std::error_code ec;
    const fs::path folder = root / "anim";
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) errors.add(ContentError{"anim", "", "cannot list the folder (" + ec.message() + ")"});
    // A directory is listed in no fixed order; sorting settles which of two files with the same
    // name is refused, so the errors do not change from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string shown = file.lexically_relative(root).generic_string();
        // Subfolders do not enter the name, so anim/Guard.json and anim/yard/Guard.json collide,
        // and the second is refused once the first has loaded.
        const std::string name = std::string(Resources::kGraphPrefix) + file.stem().string();
        if (out.has(name)) {
            errors.add(ContentError{shown, "", "another graph file is already the resource " + inQuotes(name)});
            continue;
        }
        // A linked file counts as regular in the listing above, so where the link leads is checked
        // before the file is read.
        ContentPath confined = contentPathOf(root, file);
        if (!confined) {
            errors.add(ContentError{shown, "", confined.problem});
            continue;
        }
        auto doc = content::readJson(confined.path, shown, errors);
        if (!doc) continue;
        auto result = AnimationGraph::load(*doc, shown);
        if (!result) {
            errors.append(result.errors);
            continue;
        }
        out.addAnimationGraph(name, std::move(result.graph));
    }
}

void loadList(const fs::path& root, Resources& out, ContentErrors& all) {
    std::error_code ec;
    const fs::path file = root / kListFile;
    // Looks at the link itself, not its target: a resources.json that is a dangling link goes on
    // to be checked and read, where following it would pass it over as if there were no list.
    if (!fs::exists(fs::symlink_status(file, ec))) return;
    ContentPath confined = contentPathOf(root, file);
    if (!confined) {
        all.add(ContentError{kListFile, "", confined.problem});
        return;
    }
    auto doc = content::readJson(confined.path, kListFile, all);
    if (!doc) return;
    // Collects under the file's name, so the code below gives just a pointer into the document.
    // Every return after this must append these errors to the caller's, or load would see no
    // failure.
    ContentErrors errors(kListFile);
    if (!doc->is_object()) {
        errors.add("", "expected {\"materials\": [...], \"audioClips\": [...], \"sprites\": [...]}");
        all.append(errors);
        return;
    }
    static const std::vector<ListKind> kinds = {{"materials", {"color"}}, {"audioClips", {"length"}}, {"sprites", {}}};
    ListContext context(errors);
    for (const auto& entry : doc->items()) {
        const std::string& key = entry.key();
        const json& list = entry.value();
        auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const ListKind& k) { return key == k.key; });
        const std::string listAt = "/" + ContentErrors::escape(key);
        if (kind == kinds.end()) {
            errors.add(listAt, "unknown list " + inQuotes(key) + " (lists: materials, audioClips, sprites)");
            continue;
        }
        if (!list.is_array()) {
            errors.add(listAt, "expected a list");
            continue;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& item = list[i];
            const std::string at = listAt + "/" + std::to_string(i);
            if (!item.is_object()) {
                errors.add(at, "expected {\"name\": text, ...}");
                continue;
            }
            // A bad field bars the item from the table but not from the checks that follow, so its
            // name and values are still reported in the same run.
            bool ok = true;
            for (const auto& member : item.items()) {
                const std::string& field = member.key();
                if (field == "name") continue;
                if (std::none_of(kind->fields.begin(), kind->fields.end(), [&](const char* f) { return field == f; })) {
                    errors.add(at + "/" + ContentErrors::escape(field), "unknown field " + inQuotes(field));
                    ok = false;
                }
            }
            auto nameIt = item.find("name");
            if (nameIt == item.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
                errors.add(at + "/name", "expected a name (a non-empty text)");
                continue;
            }
            std::string name = nameIt->get<std::string>();
            if (name.starts_with(Resources::kGraphPrefix)) {
                errors.add(at + "/name", "names starting with \"Animators/\" are the graph files under anim/");
                continue;
            }
            // The three lists share one table, so a material and a sprite both called Door clash.
            // An item that was refused never entered it, and so does not make a later one of its
            // name a duplicate.
            if (out.has(name)) {
                errors.add(at + "/name", "the resource " + inQuotes(name) + " is named twice");
                continue;
            }
            // A colour that fails to load shows only as a grown error count. Counting afresh for
            // each item keeps one bad colour from barring those after it: with 2 errors before and
            // 3 after, just this item is dropped.
            const std::size_t before = errors.size();
            if (key == "materials") {
                MaterialInfo material{name, {}};
                if (auto c = item.find("color"); c != item.end())
                    field::Traits<Color>::load(material.color, *c, context, at + "/color");
                if (ok && errors.size() == before) out.addMaterial(std::move(material));
            } else if (key == "audioClips") {
                AudioClipInfo clip{name, std::nullopt};
                // A length left out stays unset, which clipLength answers with its default; 0 and
                // negative numbers are refused, not treated as left out.
                if (auto l = item.find("length"); l != item.end()) {
                    if (l->is_number() && std::isfinite(l->get<double>()) && l->get<double>() > 0)
                        clip.length = l->get<float>();
                    else errors.add(at + "/length", "expected a length in seconds (a number above 0)");
                }
                if (ok && errors.size() == before) out.addAudioClip(std::move(clip));
            } else if (ok) {
                out.addSprite(SpriteInfo{name});
            }
        }
    }
    all.append(errors);
}

}  // namespace

const char* resourceKindName(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::AnimationGraph: return "animation graph";
        case ResourceKind::Material: return "material";
        case ResourceKind::AudioClip: return "audio clip";
        case ResourceKind::Sprite: return "sprite";
    }
    return "?";
}

Resources::Resources() = default;
Resources::~Resources() = default;

std::unique_ptr<Resources> Resources::load(const fs::path& contentRoot, ContentErrors& errors) {
    auto resources = std::make_unique<Resources>();
    // The caller's collector may already hold errors, so success is measured by growth and not by
    // its being empty.
    const std::size_t before = errors.size();
    loadGraphs(contentRoot, *resources, errors);
    loadList(contentRoot, *resources, errors);
    if (errors.size() != before) return nullptr;
    return resources;
}

const Resources* Resources::of(const Engine& engine) {
    // A Resources service on the engine wins over the library's table. With neither, the answer is
    // null, and callers must test for it.
    if (const Resources* own = engine.service<Resources>()) return own;
    if (const ContentLibrary* library = engine.service<ContentLibrary>()) return &library->resources();
    return nullptr;
}

const Resources::Entry* Resources::find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

bool Resources::has(std::string_view name) const { return find(name) != nullptr; }

std::optional<ResourceKind> Resources::kindOf(std::string_view name) const {
    const Entry* e = find(name);
    // The cast below turns the variant's index straight into a kind, so reordering either list
    // would mislabel resources; this stops the build when Material or Sprite leaves its place.
    static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(ResourceKind::Material), Entry>,
                                 MaterialInfo> &&
                      std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(ResourceKind::Sprite), Entry>,
                                     SpriteInfo>,
                  "the entry variant lists the kinds in the order of ResourceKind");
    if (!e) return std::nullopt;
    return static_cast<ResourceKind>(e->index());
}

// A resource of another kind gives null just as an unknown name does. The result shares ownership,
// so a graph in use stays alive even if this table goes away.
std::shared_ptr<const AnimationGraph> Resources::animationGraph(std::string_view name) const {
    const Entry* e = find(name);
    auto* graph = e ? std::get_if<std::shared_ptr<const AnimationGraph>>(e) : nullptr;
    return graph ? *graph : nullptr;
}

const MaterialInfo* Resources::material(std::string_view name) const {
    const Entry* e = find(name);
    return e ? std::get_if<MaterialInfo>(e) : nullptr;
}

const AudioClipInfo* Resources::audioClip(std::string_view name) const {
    const Entry* e = find(name);
    return e ? std::get_if<AudioClipInfo>(e) : nullptr;
}

const SpriteInfo* Resources::sprite(std::string_view name) const {
    const Entry* e = find(name);
    return e ? std::get_if<SpriteInfo>(e) : nullptr;
}

// An unknown name, a resource of another kind and a clip listed without a length all get the
// default, so the caller cannot tell them apart here.
float Resources::clipLength(std::string_view name) const {
    const AudioClipInfo* clip = audioClip(name);
    return clip && clip->length ? *clip->length : kDefaultClipLength;
}

std::vector<std::string> Resources::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

std::vector<std::string> Resources::names(ResourceKind kind) const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_)
        if (static_cast<ResourceKind>(entry.index()) == kind) out.push_back(name);
    return out;
}

// The first holder of a name keeps it: a second add logs, returns false and leaves the table as it
// was, whatever the kinds.
bool Resources::add(std::string name, Entry entry) {
    if (name.empty()) {
        Log::warning("resources: a resource needs a name");
        return false;
    }
    if (entries_.count(name)) {
        Log::warning("resources: ", inQuotes(name), " is already a ", resourceKindName(*kindOf(name)));
        return false;
    }
    entries_.emplace(std::move(name), std::move(entry));
    return true;
}

bool Resources::addAnimationGraph(std::string name, std::shared_ptr<const AnimationGraph> graph) {
    if (!graph) {
        Log::warning("resources: ", inQuotes(name), " is given no graph");
        return false;
    }
    // The index must match ResourceKind::AnimationGraph, since kindOf reads the slot as the kind.
    return add(std::move(name), Entry(std::in_place_index<0>, std::move(graph)));
}

bool Resources::addMaterial(MaterialInfo material) {
    // Copied before the move below, which hands over the whole struct with its name, so the key
    // and the name inside the entry agree. Clips and sprites are added the same way.
    std::string name = material.name;
    return add(std::move(name), Entry(std::move(material)));
}

bool Resources::addAudioClip(AudioClipInfo clip) {
    std::string name = clip.name;
    return add(std::move(name), Entry(std::move(clip)));
}

bool Resources::addSprite(SpriteInfo sprite) {
    std::string name = sprite.name;
    return add(std::move(name), Entry(std::move(sprite)));
}

}  // namespace cb
