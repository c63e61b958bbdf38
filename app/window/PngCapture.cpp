/*
 * Reads the framebuffer back through OpenGL, flips the rows and saves them as a PNG. It needs a
 * current OpenGL context.
 */
#include "app/window/PngCapture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "app/map/PngEncoder.h"

namespace cb {

std::string captureFramebufferPng(const std::filesystem::path& file, int width, int height) {
    if (width <= 0 || height <= 0) return "the window has no size to capture";
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(height));
    // The default alignment of 4 pads rows: at width 5 a row of 15 bytes would take 16 and overrun
    // the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up; PNG's top down.
    std::vector<unsigned char> row(rowBytes);
    // Rows are swapped in pairs; an odd middle row stays put.
    for (std::size_t top = 0, bottom = static_cast<std::size_t>(height) - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), &pixels[top * rowBytes], rowBytes);
        std::memcpy(&pixels[top * rowBytes], &pixels[bottom * rowBytes], rowBytes);
        std::memcpy(&pixels[bottom * rowBytes], row.data(), rowBytes);
    }
    // A directory that cannot be made shows up as a failed write below.
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    const std::string png = levelmap::encodePng(width, height, pixels);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Flushing brings out write errors still held in the buffer.
    if (png.empty() || !out.write(png.data(), static_cast<std::streamsize>(png.size())) || !out.flush())
        return "cannot write \"" + file.string() + "\"";
    return {};
}

}  // namespace cb
