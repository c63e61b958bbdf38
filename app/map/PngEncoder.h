#pragma once
// PNG bytes of an RGB picture (stb_image_write), for a file the caller writes as it chooses.

#include <cstdint>
#include <span>
#include <string>

namespace cb::levelmap {

// `rgb` holds width x height pixels, three bytes each, rows top down. Empty when the picture
// has no size or does not match its size.
std::string encodePng(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace cb::levelmap
