#pragma once
// Writes what the current OpenGL framebuffer shows to a PNG file (stb_image_write), the right
// way up. Empty on success; otherwise why not.

#include <filesystem>
#include <string>

namespace cb {

std::string captureFramebufferPng(const std::filesystem::path& file, int width, int height);

}  // namespace cb
