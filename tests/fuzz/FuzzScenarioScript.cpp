// Scenario scripts: any bytes are parsed; whatever parses is not run (running is the runner's
// tests' job), but every reference in it is parsed again on its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/scenario/ScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = cb::scenario::parseScript(text, "fuzz.cbs");
    for (const auto& command : result.script.commands) {
        std::string error;
        (void)cb::scenario::splitWords(command.text, error);
    }
    return 0;
}
