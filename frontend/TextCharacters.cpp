/*
 * Splits UTF-8 text by reading the wanted length from the lead byte and then taking only the
 * continuation bytes that are really there. Counting and cutting both step by lengthAt, so they
 * agree on where a character ends.
 */
#include "frontend/TextCharacters.h"

namespace cb {

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }
}  // namespace

std::size_t TextCharacters::lengthAt(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[offset]);
    // The top bits give the length: 0xC3 >> 5 is 6, so two bytes; a stray 0x80 matches no pattern
    // and counts alone.
    std::size_t want = lead < 0x80u           ? 1
                       : (lead >> 5) == 0x6u  ? 2
                       : (lead >> 4) == 0xEu  ? 3
                       : (lead >> 3) == 0x1Eu ? 4
                                              : 1;
    std::size_t length = 1;
    while (length < want && offset + length < text.size() &&
           isContinuation(static_cast<unsigned char>(text[offset + length])))
        ++length;
    return length;
}

std::size_t TextCharacters::count(std::string_view text) {
    std::size_t n = 0;
    // lengthAt gives at least 1 inside the text, so the loop ends.
    for (std::size_t at = 0; at < text.size(); at += lengthAt(text, at)) ++n;
    return n;
}

std::string_view TextCharacters::first(std::string_view text, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n && at < text.size(); ++i) at += lengthAt(text, at);
    return text.substr(0, at);
}

}  // namespace cb
