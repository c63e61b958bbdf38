#include "platform/core/MessageText.h"

#include <cstdint>
#include <cstdio>

namespace cb {

namespace {

// Characters that show as nothing, as a plain space, or that turn the text around them: a name
// holding one looks like a name without it.
bool invisible(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kRanges[] = {
        {0x0080, 0x00A0},    // C1 controls, no-break space
        {0x00AD, 0x00AD},    // soft hyphen
        {0x034F, 0x034F},    // combining grapheme joiner
        {0x061C, 0x061C},    // Arabic letter mark
        {0x115F, 0x1160},    // Hangul fillers
        {0x17B4, 0x17B5},    // Khmer inherent vowels
        {0x180B, 0x180F},    // Mongolian selectors and separator
        {0x2000, 0x200F},    // sized spaces, zero-width characters, direction marks
        {0x2028, 0x202F},    // line and paragraph separators, direction embeddings, narrow space
        {0x205F, 0x206F},    // mathematical space, word joiner, invisible operators, isolates
        {0x3164, 0x3164},    // Hangul filler
        {0xFEFF, 0xFEFF},    // byte-order mark, zero-width no-break space
        {0xFFA0, 0xFFA0},    // half-width Hangul filler
        {0xFFF0, 0xFFFF},    // specials and non-characters
        {0xE0000, 0xE007F},  // tags
    };
    for (const Range& r : kRanges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// The length of the UTF-8 sequence at `s[i]` and its code point; 0 when the bytes there are not
// well-formed UTF-8 (overlong forms and surrogates included).
std::size_t decode(std::string_view s, std::size_t i, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) {
        out = b;
        return 1;
    }
    std::size_t n = 0;
    if ((b & 0xE0) == 0xC0) n = 2;
    else if ((b & 0xF0) == 0xE0) n = 3;
    else if ((b & 0xF8) == 0xF0) n = 4;
    else return 0;
    static constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t min = kLowest[n];
    char32_t c = b & (0x7F >> n);
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    out = c;
    return n;
}

std::string hexByte(unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    return buf;
}

std::string codePoint(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(c));
    return buf;
}

// The shown text, and whether it was cut.
bool escape(std::string_view text, std::size_t limit, bool quoted, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const std::size_t n = decode(text, i, c);
        if (i + (n ? n : 1) > limit) return true;
        if (n == 0) {
            out += hexByte(static_cast<unsigned char>(text[i]));
            i += 1;
            continue;
        }
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) out += hexByte(static_cast<unsigned char>(c));
        else if (quoted && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (invisible(c)) out += codePoint(c);
        else out.append(text.substr(i, n));
        i += n;
    }
    return false;
}

std::string lengthNote(std::size_t bytes) { return "... (" + std::to_string(bytes) + " bytes in all)"; }

}  // namespace

std::string quoteForMessage(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    const bool cut = escape(text, limit, true, out);
    out += '"';
    if (cut) out += lengthNote(text.size());
    return out;
}

std::string textForMessage(std::string_view text, std::size_t limit) {
    std::string out;
    if (escape(text, limit, false, out)) out += lengthNote(text.size());
    return out;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.starts_with(kMark)) text.remove_prefix(kMark.size());
    return text;
}

}  // namespace cb
