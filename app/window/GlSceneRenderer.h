#pragma once
// Draws the 3D part of a frame with OpenGL 3.3 core: lit, flat-coloured boxes and capsules, one
// draw call each, through a perspective or orthographic camera. A GL context must be current
// while it is made, used and destroyed.
//
// - Shapes are unit sized at the origin (a 1 m cube; a capsule 1 m wide and 2 m tall, standing on
//   the y axis; a sphere 1 m across) and placed by a model matrix, so a transform's position, rotation and scale are
//   all it needs.
// - Light: one sun from above and in front, plus an ambient share, so faces of a box read apart.
// - `create` says why when the context cannot compile the shaders (empty on success).

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Math.h"

namespace cb {

// Column-major 4x4, as OpenGL reads it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
    static Mat4 perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
    static Mat4 orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
    // The view of an eye at `position` with `rotation` (looking down its +z, y up).
    static Mat4 view(Vec3 position, Quat rotation);
    Mat4 operator*(const Mat4& o) const;
};

enum class Shape : std::uint8_t { Box, Capsule, Sphere };

class GlSceneRenderer {
public:
    GlSceneRenderer() = default;
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    std::string create();
    // Clears to `sky` and sets the camera for the draws that follow.
    void begin(int width, int height, const Mat4& viewProjection, Color sky);
    void draw(Shape shape, const Mat4& model, Color color);
    // Draws counted since `begin`, for tests and the benchmark.
    int drawCount() const { return draws_; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    void upload(Mesh& mesh, const float* vertices, std::size_t vertexFloats, const unsigned* indices,
                std::size_t indexCount);

    unsigned program_ = 0;
    int viewProjectionAt_ = -1, modelAt_ = -1, colorAt_ = -1;
    Mesh box_, capsule_, sphere_;
    Mat4 viewProjection_;
    int draws_ = 0;
};

}  // namespace cb
