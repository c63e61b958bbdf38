/*
 * Turns what a person does in a running engine into a scenario script. The input methods write a
 * command and pass the input on to the engine; emit first writes the frames run since the last
 * command, so that a replay gives each input at the same frame. The calls go in order: open copies
 * the preferences, begin writes the opening lines, inputs and stepped follow frame by frame, and
 * finish adds what the end should look like. The script grows in text_ and is written out whole at
 * each save.
 */
#include "app/record/SessionRecorder.h"

#include <charconv>
#include <system_error>

#include "app/RunRules.h"
#include "app/scenario/ScriptParser.h"
#include "app/scenario/TraceFile.h"
#include "mission/GlobalScripts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/OnScreenJoystick.h"

namespace cb {

namespace {

namespace fs = std::filesystem;
// Each save rewrites the whole script, so it is not done every frame.
constexpr auto kSaveEvery = std::chrono::seconds(1);

// The shortest text that reads back, as a double, to the very same value: a float goes through
// the double it widens to, so the script's reading (a double, narrowed) gives it back bit for bit.
std::string exact(double v) {
    // Ample for the shortest form of any double. The float 0.1 comes out as 0.10000000149011612,
    // the double it widens to.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A word of a script line: bare where it reads back as it is, else in double quotes.
std::string word(std::string_view text) {
    // An empty word must be quoted to be seen at all, and so must one that starts with '#'.
    bool bare = !text.empty() && text.front() != '#';
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\') bare = false;
    if (bare) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Whether a name can stand as it is in a reference, where '/' parts the steps and '#' begins a
// child number. The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 names,
// pass; as signed chars they would fall below 0x20.
bool printable(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == ':' || c == '#') return false;
    return true;
}

// An int is tried first; anything else is taken to be a float.
std::string prefWord(const PrefValue& v) {
    if (auto i = v.intValue()) return "int " + std::to_string(*i);
    return "float " + exact(static_cast<double>(*v.floatValue()));
}

}  // namespace

// Returns the reason a recording cannot be made, or an empty string when it can.
std::string SessionRecorder::refusal(const RecordSettings& settings) {
    std::error_code ec;
    // Looks at a link itself and not at its target, so a link that leads nowhere still counts as
    // an existing file.
    const auto status = fs::symlink_status(settings.file, ec);
    if (fs::exists(status) && !settings.force)
        return "the recording " + quoteForMessage(settings.file.native(), script_limits::kMaxShownPathBytes) +
               " is refused: it exists (--force replaces it); nothing was touched";
    // The rules of a trace, checked by making its side file once; nothing is put in place.
    std::string why;
    if (!scenario::TraceFile::create(settings.file, settings.keep, why, "the recording")) return why;
    return {};
}

// The preferences are copied here, before begin, and serve twice: begin writes them as the
// replay's starting state and finish compares the end with them. Call it before the run can change
// any.
std::unique_ptr<SessionRecorder> SessionRecorder::open(Engine& engine, const RecordSettings& settings) {
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(engine, settings));
    recorder->prefsAtStart_ = engine.prefs().entries();
    return recorder;
}

SessionRecorder::SessionRecorder(Engine& engine, RecordSettings settings)
    : engine_(engine), settings_(std::move(settings)), refs_(engine) {
    banner_ = "REC " + settings_.file.filename().string();
}

bool SessionRecorder::begin(std::string& why) {
    const double fps = 1.0 / engine_.settings().frameDelta;
    text_ = "# Recorded by cellblock play --record; cellblock run plays it back to the same end.\n";
    // The heading goes straight into text_, so its line is counted by hand; otherwise the trace's
    // line numbers would lag behind the script's.
    ++line_;
    emit("fps " + exact(fps));
    emit("seed " + std::to_string(settings_.seed));
    // Clearing first keeps preferences left from elsewhere out of the replay; only those set below
    // remain.
    emit("prefs clear");
    for (const auto& [key, value] : prefsAtStart_) emit("prefs set " + word(key) + " " + prefWord(value));
    emit("start " + word(engine_.scene().name()));
    savedAt_ = std::chrono::steady_clock::now();
    return save(why);
}

// The wait must come first: it brings the script up to the present frame, where this command
// belongs.
void SessionRecorder::emit(const std::string& command) {
    waitUntilNow();
    text_ += command;
    text_ += '\n';
    trace_.write(++line_, command, engine_.time(), scenario::Outcome::ok(), "");
}

void SessionRecorder::waitUntilNow() {
    const std::uint64_t now = engine_.time().frameCount();
    // A wait longer than a script's one command may hold is written as several.
    const auto most = static_cast<std::uint64_t>(run_rules::maxFrames(1.0 / engine_.settings().frameDelta));
    while (now > lastFrame_) {
        // With 250 frames to write and a limit of 100, this gives waits of 100, 100 and 50. The
        // lower bound of 1 keeps the loop moving should the limit come out as 0.
        const std::uint64_t n = std::min(now - lastFrame_, std::max<std::uint64_t>(most, 1));
        lastFrame_ += n;
        const std::string command = "frames " + std::to_string(n);
        text_ += command;
        text_ += '\n';
        trace_.write(++line_, command, engine_.time(), scenario::Outcome::ok(), "");
    }
}

void SessionRecorder::key(Input& input, KeyCode key, bool down) {
    // A key already so changes nothing the engine sees (a terminal's repeats); it is not written.
    if (!ended_ && input.key(key) != down) {
        const std::string name = keyName(key);
        emit("key " + word(name) + (down ? " down" : " up"));
    }
    // Must follow the test above, which compares with the key's old state. Repeats are left out of
    // the script but still reach the engine.
    input.setKey(key, down);
}

// Whether an active, enabled stick lies under the point. Returning true from the visitor goes on
// to the next object, so the search ends at the first hit.
bool SessionRecorder::onStick(Vec2 at) const {
    bool found = false;
    engine_.scene().forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || !o.activeInHierarchy()) return true;
        const auto* stick = o.getComponent<OnScreenJoystick>();
        if (!stick || !stick->isActiveAndEnabled()) return true;
        const auto box = stick->box();
        found = box && box->contains(at);
        return !found;
    });
    return found;
}

// Only a press that begins on a stick starts a drag in the script; presses elsewhere are fed to
// the engine but not written, as buttons and sliders are recorded by click and slide. A further
// press during a drag counts as a move, and is written only if the place changed. The state is
// read before the engine gets the press, while pointerHeld still tells of the time before it.
void SessionRecorder::pointerPress(Input& input, Vec2 at) {
    if (!ended_ && !input.pointerHeld() && onStick(at)) {
        dragging_ = true;
        dragAt_ = at;
        emit("drag " + exact(at.x) + " " + exact(at.y));
    } else if (!ended_ && dragging_ && at != dragAt_) {
        dragAt_ = at;
        emit("drag " + exact(at.x) + " " + exact(at.y));
    }
    input.pointerPress(at);
}

void SessionRecorder::pointerMove(Input& input, Vec2 at) {
    if (!ended_ && dragging_ && input.pointerHeld() && at != dragAt_) {
        dragAt_ = at;
        emit("drag " + exact(at.x) + " " + exact(at.y));
    }
    input.pointerMove(at);
}

void SessionRecorder::pointerRelease(Input& input, Vec2 at) {
    if (!ended_ && dragging_ && input.pointerHeld()) {
        // "drag up" carries no place, so a last change of place needs its own line before it.
        if (at != dragAt_) emit("drag " + exact(at.x) + " " + exact(at.y));
        emit("drag up");
    }
    if (input.pointerHeld()) dragging_ = false;
    input.pointerRelease(at);
}

// Goes through this class's own key and pointerRelease, not the engine's releaseAll, so that each
// key still down gets its "up" line and an open drag its end. Keys already up write nothing.
void SessionRecorder::releaseAll(Input& input) {
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) key(input, static_cast<KeyCode>(i), false);
    pointerRelease(input, input.pointerPosition());
}

// Builds a path from the root down to the object and keeps it only if looking it up leads back to
// this same object, since siblings may share a name. If "/Canvas/Menu/Play" finds another Play,
// the second pass tries numbers, such as "/Canvas/#1/#0". Empty when neither works.
std::string SessionRecorder::refOf(const SceneObject& object, scenario::WidgetKind kind) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &object; o; o = o->parent()) chain.push_back(o);
    // By names where they lead to this very object, else by child numbers.
    for (const bool byName : {true, false}) {
        const SceneObject* root = chain.back();
        // A root has no parent to count it under, so without a usable name there is no reference.
        if (!printable(root->name())) return {};
        std::string text = "/" + root->name();
        // The chain runs from the object up to its root, so it is walked backwards: with three
        // entries i takes 1, then 0. A lone root skips the loop.
        for (std::size_t i = chain.size() - 1; i-- > 0;) {
            const SceneObject* child = chain[i];
            const SceneObject* parent = chain[i + 1];
            if (byName && printable(child->name())) {
                text += "/" + child->name();
                continue;
            }
            std::size_t index = 0;
            while (index < parent->childCount() && parent->children()[index] != child) ++index;
            text += "/#" + std::to_string(index);
        }
        std::string error;
        const auto ref = scenario::parseRef(text, error);
        if (!ref) continue;
        const scenario::Found found = refs_.widget(*ref, kind);
        if (found.good() && scenario::objectOf(found.object) == &object) return text;
    }
    return {};
}

bool SessionRecorder::click(Button& button) {
    // Named before the click: what it runs may take the button away.
    const std::string ref = ended_ ? std::string() : refOf(button.object(), scenario::WidgetKind::Button);
    const bool took = button.click();
    // A click the button refused changed nothing, so it is not written.
    if (took && !ended_) {
        if (ref.empty()) Log::warning("record: a tap on ", button.object().path(), " has no reference; left out");
        else emit("tap " + word(ref));
    }
    return took;
}

void SessionRecorder::slide(Slider& slider, float value) {
    const std::string ref = ended_ ? std::string() : refOf(slider.object(), scenario::WidgetKind::Slider);
    const float before = slider.value();
    slider.setValue(value);
    // A slide that leaves the value where it was is not written. On a range of 0 to 1, asking for
    // 1.5 at 0.9 moves to 1 and is recorded as 1.5; asking again changes nothing and adds no line.
    if (ended_ || slider.value() == before) return;
    if (ref.empty()) Log::warning("record: a slide on ", slider.object().path(), " has no reference; left out");
    // The value asked for: the slider holds it to its range and steps as it did here.
    else emit("slide " + word(ref) + " " + exact(static_cast<double>(value)));
}

void SessionRecorder::stepped() {
    if (ended_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - savedAt_ < kSaveEvery) return;
    // Set before the save is tried, so a failing one is tried again a second later and not at
    // every frame. The text stays in memory, so a later save still holds everything.
    savedAt_ = now;
    std::string why;
    if (!save(why)) Log::warning("record: ", why);
}

bool SessionRecorder::save(std::string& why) {
    // Warns once, by tooLong_, and goes on saving.
    if (text_.size() > script_limits::kMaxScriptBytes && !tooLong_) {
        tooLong_ = true;
        Log::warning("record: the script passed the ", script_limits::kMaxScriptBytes,
                     " bytes a scenario script may hold; cellblock run will refuse it as it stands");
    }
    auto file = scenario::TraceFile::create(settings_.file, settings_.keep, why, "the recording");
    if (!file) return false;
    file->stream() << text_;
    // Up to the last frame run, without writing the wait into the script for good: the next
    // input may still come within it.
    const std::uint64_t now = engine_.time().frameCount();
    // With the last command at frame 200 and the engine at 260, the file ends in "frames 60" while
    // text_ does not. An input at frame 275 then writes "frames 75" in one piece.
    if (now > lastFrame_) file->stream() << "frames " << (now - lastFrame_) << '\n';
    return file->finish(why);
}

bool SessionRecorder::finish(std::string& why) {
    // A second call adds nothing.
    if (ended_) return true;
    waitUntilNow();
    emit("expect scene " + word(engine_.scene().name()));
    emit("expect level " + std::to_string(GlobalScripts::CurrLevelIndex));
    const auto now = engine_.prefs().entries();
    for (const auto& [key, value] : now) {
        // Stays false for a key that was not there at the start, so new preferences are written as
        // well as changed ones. Starting from a = 1, b = 2 and ending with a = 1, b = 3, c = 4
        // writes b and c.
        bool same = false;
        for (const auto& [k, v] : prefsAtStart_)
            if (k == key) same = v.identicalTo(value);
        if (!same) emit("expect pref " + word(key) + " " + value.toString());
    }
    // The other direction: keys there at the start and gone at the end.
    for (const auto& [key, value] : prefsAtStart_) {
        bool kept = false;
        for (const auto& [k, v] : now) kept = kept || k == key;
        if (!kept) emit("expect no-pref " + word(key));
    }
    // In a level: whether it was won or lost, by the director's own panels.
    for (const char* director : {"My_Game_Manager", "My_Game_Manager1"})
        for (const char* panel : {"SuccessPanel", "FailPanel"}) {
            const std::string text = std::string(director) + "." + panel;
            std::string error;
            const auto ref = scenario::parseRef(text, error);
            if (!ref) continue;
            LogCapture quiet;  // a director this scene lacks is no news
            const scenario::Found found = refs_.resolve(*ref);
            // A panel that cannot be found adds no line, so scenes without these directors get no
            // expectation about them.
            if (!found.good()) continue;
            const SceneObject* o = scenario::objectOf(found.object);
            if (!o) continue;
            emit(std::string("expect ") + (o->activeInHierarchy() ? "active " : "inactive ") + text);
        }
    // From here on inputs still reach the engine but leave no mark in the script.
    ended_ = true;
    return save(why);
}

}  // namespace cb
