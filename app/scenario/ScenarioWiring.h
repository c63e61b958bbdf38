#pragma once
// What the scenario runner reaches beyond the engine core: the widgets it reads and presses, the
// services it counts and the physics it pokes. Every such access goes through this one file, so
// the runner itself knows no widget, service or physics header.
//
// - `unavailable` / `...Unavailable` say why a widget kind or service cannot be used in this run
//   ("" when it can); a command that needs one of them is refused (exit 2), never guessed at.
// - Trigger touches (`enter` / `exit`) put a probe collider tagged TAG into or out of the
//   trigger, so the real physics step reports it.
// - The accessors take a component that `isWidget` accepted for that kind; given anything else
//   they return a neutral value (empty text, 0, false) and log one line.
// - Main thread only; nothing here keeps a pointer past the call.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/ClassRegistry.h"
#include "platform/core/EngineSystem.h"

namespace cb {
class Component;
class Engine;
class SceneObject;
}  // namespace cb

namespace cb::scenario {

enum class WidgetKind { Text, Image, Button, Slider, AudioSource, Animator, CutScene };
const char* widgetKindName(WidgetKind kind);

std::string unavailable(WidgetKind kind);
bool isWidget(const Component& component, WidgetKind kind);

std::string labelText(const Component& text);
float imageFill(const Component& image);
// The cut scene has played to its end since it last became active.
bool cutSceneEnded(const Component& cutScene);
bool buttonInteractable(const Component& button);
// Runs the button's click as a press would; false when the button refused it.
bool clickButton(Component& button);
// The button's click bindings, or null.
const BindingList* buttonBindings(const Component& button);
float sliderValue(const Component& slider);
// Sets the value as a drag would: held in the slider's range, value-change bindings run.
void slideTo(Component& slider, float value);
float audioVolume(const Component& audio);
// A float, int or bool (as 0 or 1) parameter; nothing when the controller has no such parameter.
std::optional<double> animatorParameter(const Component& animator, std::string_view name);

// ---- services ---------------------------------------------------------------------------------

std::string analyticsUnavailable(Engine& engine);
int analyticsCount(Engine& engine, std::string_view eventName);
// Every event, whatever its name.
int analyticsTotal(Engine& engine);
std::string advertsUnavailable(Engine& engine);
int interstitialCount(Engine& engine);
// Forgets the events and interstitial requests recorded so far (whatever of them is available).
void forgetServiceRecords(Engine& engine);

// ---- physics ----------------------------------------------------------------------------------

// A collider on a probe object tagged `tag` enters (or leaves) the trigger volume of `trigger`,
// delivered in the next physics step. False, with `why`, when that cannot be arranged.
bool touchTrigger(Engine& engine, SceneObject& trigger, const std::string& tag, bool entering, std::string& why);

}  // namespace cb::scenario
