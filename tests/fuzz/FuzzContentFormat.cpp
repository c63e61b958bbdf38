// The content layout (`cellblock fmt`): any bytes are laid out; what is laid out must read as the
// same document, and laying it out again must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/content/ContentFormat.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"

namespace {
[[noreturn]] void broken(const char* what, std::string_view input) {
    std::fprintf(stderr, "fmt: %s (input of %zu bytes)\n", what, input.size());
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    cb::ContentErrors errors;
    const auto once = cb::content::formatContent(text, "fuzz.json", errors);
    if (!once) {
        if (errors.empty()) broken("refused without saying why", text);
        return 0;
    }
    cb::ContentErrors readErrors;
    const auto before = cb::content::parseJson(text, "fuzz.json", readErrors);
    const auto after = cb::content::parseJson(*once, "fuzz.json", readErrors);
    if (!before || !after || *before != *after) broken("the layout changed the document", text);
    cb::ContentErrors againErrors;
    const auto twice = cb::content::formatContent(*once, "fuzz.json", againErrors);
    if (!twice) broken("the layout of a laid-out file was refused", text);
    if (*twice != *once) broken("laying out a laid-out file changed it", text);
    return 0;
}
