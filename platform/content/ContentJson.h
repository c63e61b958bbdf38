#pragma once
// Content files as JSON: one reader for the content library, the scene builder, the resources,
// the animation graphs and `cellblock fmt`.
//
// - The limits of ContentLimits.h apply: size, nesting depth, no NUL byte. Comments are allowed,
//   and a byte-order mark is skipped (lines and columns count from after it).
// - A refusal is a located error naming the file as shown and the line and column, never the
//   text the file holds.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"

namespace cb::content {

// Reads a content file with the limits applied; null with a located error when refused.
std::optional<nlohmann::json> readJson(const std::filesystem::path& path, const std::string& displayName,
                                       ContentErrors& errors);
std::optional<nlohmann::json> parseJson(std::string_view text, const std::string& displayName, ContentErrors& errors);

}  // namespace cb::content
