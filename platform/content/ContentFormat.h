#pragma once
// The one layout of content files, written by `cellblock fmt`: two-space indents, lines kept
// under kWidth columns, an object or list on one line when it fits and holds no comment, and an
// object whose last member is the only long one (a list of children, say) opened on its first
// line. `//` comments stay where they were written, on their own line or after a member; single
// blank lines between members stay. Numbers and texts keep their exact spelling.

#include <optional>
#include <string>
#include <string_view>

#include "platform/content/ContentError.h"

namespace cb::content {

inline constexpr std::size_t kWidth = 100;

// The file in the canonical layout, or nothing (with located errors) when it is not JSON with
// `//` comments.
std::optional<std::string> formatContent(std::string_view text, const std::string& displayName, ContentErrors& errors);

}  // namespace cb::content
