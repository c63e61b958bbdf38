#pragma once
// Characters of a label's text for typing it out: UTF-8 code points, so a label never shows
// half of a letter. A malformed byte counts as one character of its own.

#include <cstddef>
#include <string_view>

namespace cb {

class TextCharacters {
public:
    // Bytes taken by the character that starts at `offset` (0 at or past the end).
    static std::size_t lengthAt(std::string_view text, std::size_t offset);
    static std::size_t count(std::string_view text);
    // The first `n` characters (the whole text when it has fewer).
    static std::string_view first(std::string_view text, std::size_t n);
};

}  // namespace cb
