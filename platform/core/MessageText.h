#pragma once
// Outside text inside a message (a content error, a script error, a log line): whatever a file,
// a script or a command line holds is shown so that a person sees what is there, and only that.
//
// - Cut after `limit` bytes of the text (at a character boundary), with its full length noted,
//   so a 50 MB word costs one short line.
// - Control characters, invisible and direction-changing characters (a byte-order mark, a
//   zero-width or no-break space) are written as escapes: "\n", "\t", "\x00", "\u{FEFF}"; a byte
//   that is not UTF-8 as "\xFF". Visible text in any language is shown as it is.
// - quoteForMessage puts the text between double quotes and escapes '"' and '\' too, so what lies
//   between the quotes reads back as the text itself.

#include <cstddef>
#include <string>
#include <string_view>

namespace cb {

inline constexpr std::size_t kMessageTextLimit = 80;

std::string quoteForMessage(std::string_view text, std::size_t limit = kMessageTextLimit);
std::string textForMessage(std::string_view text, std::size_t limit = kMessageTextLimit);

// A file may open with a UTF-8 byte-order mark, which says nothing to a reader of this game's
// files: the text after it (the text itself when there is none).
std::string_view withoutByteOrderMark(std::string_view text);

}  // namespace cb
