/*
 * Reads the framebuffer back as tightly packed RGB bytes, flips the rows in place and writes them
 * out as a PNG. It needs a current GL context and reads whichever framebuffer is bound for
 * reading.
 */
#include "app/window/PngCapture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#endif
#include <stb/stb_image_write.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace cb {

std::string captureFramebufferPng(const std::filesystem::path& file, int width, int height) {
    if (width <= 0 || height <= 0) return "the window has no size to capture";
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(height));
    // Rows are padded to 4 bytes by default: a width of 5 gives 15 bytes but would take 16,
    // overrunning the buffer and slanting the picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up; PNG's top down.
    std::vector<unsigned char> row(rowBytes);
    // Swaps row pairs from the outside in; an odd middle row stays put, and a height of 1 swaps
    // nothing.
    for (std::size_t top = 0, bottom = static_cast<std::size_t>(height) - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), &pixels[top * rowBytes], rowBytes);
        std::memcpy(&pixels[top * rowBytes], &pixels[bottom * rowBytes], rowBytes);
        std::memcpy(&pixels[bottom * rowBytes], row.data(), rowBytes);
    }
    // A folder that cannot be made is not reported here; the write below then fails and gives the
    // message.
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), static_cast<int>(rowBytes)))
        return "cannot write \"" + file.string() + "\"";
    return {};
}

}  // namespace cb
