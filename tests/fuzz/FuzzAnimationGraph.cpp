// Animation graphs: any bytes are parsed and loaded; a graph that loads is played a little.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/anim/AnimationStateMachine.h"
#include "platform/content/AnimationGraph.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"

// Input passes through three gates, JSON parsing, graph loading and playing; failing either of the
// first two ends the run normally with 0, so only a crash or sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cb::ContentErrors errors;
    auto doc = cb::content::parseJson(text, "fuzz.json", errors);
    if (!doc) return 0;
    auto result = cb::AnimationGraph::load(*doc, "fuzz.json");
    if (!result) return 0;
    cb::AnimationStateMachine machine(result.graph);
    for (const auto& p : result.graph->parameters()) {
        // All four setters run on each parameter whatever its declared type, so mismatched calls
        // are exercised too.
        machine.setTrigger(p.name);
        machine.setBool(p.name, true);
        machine.setFloat(p.name, 1.0f);
        machine.setInt(p.name, 1);
    }
    // Eight steps of 0.1 add up to about 0.8 of graph time, which bounds the work per input.
    for (int i = 0; i < 8; ++i) machine.update(0.1f);
    return 0;
}
