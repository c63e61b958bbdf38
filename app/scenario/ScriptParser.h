#pragma once
// Scenario scripts (`cellblock run FILE.cbs`): the words of a line and the typed commands they make.
//
// - One command a line; `#` at the start of a word starts a comment (so `REF/#2` is no comment);
//   words are split on spaces and tabs. "Double quotes" keep spaces and take \" and \\ (any other
//   backslash is kept as written).
// - Parsing checks the form of every line (command names, arity, numbers, the shape of each
//   reference) and reports every bad line as `FILE:LINE: what is wrong`. Whether a class, field
//   or operation exists is checked by the runner, which knows the registry and the scene.
// - Numbers are decimal; an int where the command wants an int, any decimal where it wants a
//   number. Values of `set`, `expect field` and `call` are kept as written and converted to the
//   type of the field or operation when the command runs. Seeds, frame rates, waits and time
//   scales follow the rules of app/RunRules.h, as the command-line options do.
// - A script is UTF-8; a byte-order mark at its start is skipped. Its size and line length are
//   bounded (ScriptLimits.h); only a regular file is read.
// - `fps N` may only be the first command. `define NAME` ... `end` names the commands between;
//   `do NAME` runs them. A name is defined once, before it is done; definitions do not nest and
//   never do themselves.
// - Words echoed in messages are cut short, with control and invisible characters escaped; so are
//   file names (shownFile), never cut.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/scenario/ScriptLimits.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/MessageText.h"
#include "platform/core/PrefValue.h"

namespace cb::scenario {

// A word as written: `quoted` tells "true" (a text) from true (a bool).
struct Word {
    std::string text;
    bool quoted = false;
    bool operator==(const Word&) const = default;
};

// One step of a reference, applied left to right to what the steps before it named.
struct RefStep {
    enum class Kind {
        Class,       // `Type` at the head: the first component of that class in the scene
        Root,        // `/Name` at the head: the root object of that name
        Field,       // `.field` or `.field[i]`: what that field of the component refers to
        ChildIndex,  // `/#N`: child N of the object
        ChildName,   // `/Name`: the child of that name
        Component,   // `:Type`: the component of that class on the object
    };
    Kind kind;
    std::string name;  // class, object or field name
    int index = -1;    // ChildIndex: the child; Field: the list entry, -1 for the field itself
    bool operator==(const RefStep&) const = default;
};

struct RefPath {
    std::string text;  // as written, for messages
    std::vector<RefStep> steps;
    bool operator==(const RefPath&) const = default;
};

// A reference to a component's operation: REF.Operation (REF usually a bare class name).
struct OpRef {
    RefPath target;
    std::string op;
};

// ---- expectations (also the conditions of `until`) -------------------------------------

enum class ExpectKind {
    Active,
    Inactive,
    Text,
    Fill,
    Value,
    Interactable,
    NotInteractable,
    Enabled,
    Disabled,
    Ended,
    Pref,
    NoPref,
    Scene,
    TimeScale,
    Field,
    Level,
    Event,
    NoEvent,
    Interstitials,
    Log,
    Volume,
    Param,
    Position,
    Time,
    Events,
    Drawn,  // on a canvas, inside the screen, not covered by another drawn widget
    Seen,   // inside the view camera's view, not hidden behind solid geometry
};

struct Expectation {
    ExpectKind kind = ExpectKind::Active;
    bool negated = false;      // `not CLAUSE`: holds when CLAUSE does not
    std::string clause;        // the clause as written, without `expect`, for messages
    RefPath ref;               // the thing inspected, where there is one
    std::string name;          // pref key, scene name, event name, log substring, text, parameter
    Word value;                // Field and Param: as written
    double number = 0;         // the expected number
    std::optional<int> count;  // Event: COUNT (absent: at least one); Interstitials, Events
    Vec3 position;             // Position
    double tolerance = 1e-4;   // Position, Time
};

// ---- commands ---------------------------------------------------------------------------

struct PrefsClear {};
struct PrefsSet {
    std::string key;
    PrefValue value = 0;
};
struct SetLevel {
    int index = 0;
};
struct SetSeed {
    std::uint64_t seed = 0;
};
struct SetFps {
    double fps = 60;
};
struct Start {
    std::optional<std::string> scene;
};
struct Forget {};
struct Frames {
    int count = 0;
};
struct Wait {
    double seconds = 0;
};
struct Until {
    Expectation condition;
    double within = 30;
};
struct TimeScale {
    double scale = 1;
};
struct Tap {
    RefPath button;
};
struct TapOp {
    std::string className;
    std::string op;
    std::optional<RefPath> component;  // `REF:Type.Op`: only bindings to this one component
};
struct Slide {
    RefPath slider;
    double value = 0;
};
struct Call {
    OpRef op;
    std::optional<Word> arg;
};
struct SetField {
    RefPath field;
    Word value;
};
struct Touch {
    RefPath trigger;
    std::string tag;
    bool entering = true;
};  // enter / exit
struct Move {
    RefPath object;
    Vec3 position;
};
struct Key {
    std::string name;
    KeyCode code = KeyCode::Space;  // the name, known at parse time
    bool down = true;
};
// A finger on the screen (the on-screen stick reads it): down or moved to a canvas point, or up.
struct Drag {
    Vec2 at;
    bool up = false;
};
struct Activate {
    RefPath object;
    bool active = true;
};  // activate / deactivate
struct Expect {
    Expectation what;
};
// Play as a person would: steer the player by its input toward REF until done or the timeout
// (run time) runs out.
struct WalkTo {
    RefPath target;
    double within = 1.5;  // metres on the ground plane
    double timeout = 60;
};
struct DriveTo {
    RefPath target;
    double within = 5;
    double timeout = 120;
};
struct Fight {
    RefPath target;
    double timeout = 60;
};
struct Shoot {
    RefPath target;
    double timeout = 60;
};
struct Do {
    std::string name;
    std::size_t definition = 0;  // index into Script::definitions
};

using CommandBody = std::variant<PrefsClear, PrefsSet, SetLevel, SetSeed, SetFps, Start, Forget, Frames, Wait, Until,
                                 TimeScale, Tap, TapOp, Slide, Call, SetField, Touch, Move, Key, Drag, Activate, Expect,
                                 WalkTo, DriveTo, Fight, Shoot, Do>;

struct Command {
    int line = 0;
    std::string text;  // the line without its comment, trimmed
    CommandBody body;
};

// A script's (or any file's) name as output shows it: whole, with control and invisible characters
// escaped, so a name such as "evil\x1B[2J.cbs" cannot work the reader's terminal.
inline std::string shownFile(std::string_view path) { return textForMessage(path, script_limits::kMaxShownPathBytes); }

struct ParseError {
    std::string file;
    int line = 0;
    std::string message;
    // `FILE:LINE: message`, or `FILE: message` for the file as a whole (line 0).
    std::string str() const {
        return shownFile(file) + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
    }
};

// `define NAME` ... `end`: the commands between, run where `do NAME` stands.
struct Definition {
    std::string name;
    int line = 0;  // of `define`
    std::vector<Command> commands;
};

struct Script {
    std::string file;
    std::vector<Command> commands;
    std::vector<Definition> definitions;  // in the order they are written
    std::optional<double> fps;            // `fps N`, the first command when there is one
};

struct ParseResult {
    Script script;
    std::size_t bytes = 0;           // of the text parsed (a file refused unread: 0)
    std::vector<ParseError> errors;  // every bad line; the script is unusable when not empty
    bool ok() const { return errors.empty(); }
};

// Splits one line into words. Null with `error` set on an unterminated quote.
std::optional<std::vector<Word>> splitWords(std::string_view line, std::string& error);

// Numbers as scripts write them: decimal, an optional sign, point and exponent; no inf or nan.
std::optional<double> parseNumber(std::string_view text);
std::optional<int> parseInt(std::string_view text);

// Parses a reference (`Type`, `Type.field[i]`, `/A/B`, `REF/#N`, `REF/Name`, `REF:Type`).
std::optional<RefPath> parseRef(std::string_view text, std::string& error);

ParseResult parseScript(std::string_view text, const std::string& file);
// Reads and parses a file; a file that cannot be read (missing, not a regular file, over the size
// limit) is one error at line 0.
ParseResult parseScriptFile(const std::string& path);

}  // namespace cb::scenario
