#pragma once
// Draws the 3D part of a frame with OpenGL 3.3 core: lit, flat-coloured primitives, one draw call
// each, through a perspective or orthographic camera. A GL context must be current while it is
// made, used and destroyed.
//
// - Shapes are unit sized at the origin (a 1 m cube; a capsule 1 m wide and 2 m tall, standing on
//   the y axis; a sphere 1 m across; a cylinder 1 m across and 1 m tall, centred) and placed by a
//   model matrix, so a transform's position, rotation and scale are all it needs.
// - Light: one sun from above and in front, a sky and a ground ambient, worked in linear light
//   and written out gamma corrected; distance fog fades far things into the sky's colour.
// - Surfaces: `Ground` lays a metre grid (and a bolder one every five) over faces that look up,
//   so speed and distance read; `Figure` adds a rim of light on the edges turned from the eye, so
//   people stand out from walls; `Glow` is unlit (lights, markers), and see-through when its colour is.
// - Figure parts are gathered by shape and drawn in `finish`, one instanced call a shape.
// - Blob shadows and see-through glows are blended: they are kept and drawn after every solid shape, in
//   `finish`, from a list that never grows past its first size (further ones are dropped).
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

enum class Shape : std::uint8_t { Box, Capsule, Sphere, Cylinder };

enum class Surface : std::uint8_t { Plain, Ground, Figure, Glow };

class GlSceneRenderer {
public:
    GlSceneRenderer() = default;
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    std::string create();
    // Clears to `sky` and sets the camera (at `eye`) for the draws that follow; fog reaches the
    // sky's colour at `fogFar` metres from the eye.
    void begin(int width, int height, const Mat4& viewProjection, Color sky, Vec3 eye = {}, float fogFar = 0);
    void draw(Shape shape, const Mat4& model, Color color, Surface surface = Surface::Plain);
    // A soft dark disc on the ground under something, `radius` across its longer side.
    void shadow(Vec3 centre, Quat rotation, Vec2 radius, float darkness);
    // Draws the blended shapes kept since `begin`.
    void finish();
    // Draws counted since `begin`, for tests and the benchmark.
    int drawCount() const { return draws_; }
    static constexpr std::size_t kMaxBlended = 256;

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        unsigned batchVao = 0;  // the same mesh, drawn once per instance of a batch
        int indexCount = 0;
    };
    static constexpr std::size_t kInstanceFloats = 16 + 9 + 4;  // model, normal matrix, colour
    static constexpr std::size_t kMaxBatched = 512;             // per shape, before a batch is drawn
    // Figure parts of one shape, drawn in one call: a software renderer's cost is in the calls.
    struct Batch {
        std::array<float, kMaxBatched * kInstanceFloats> data{};
        std::size_t count = 0;
    };
    void flush(std::size_t batch);
    void upload(Mesh& mesh, const float* vertices, std::size_t vertexFloats, const unsigned* indices,
                std::size_t indexCount);

    struct Blended {
        Shape shape = Shape::Box;
        Mat4 model;
        Color color;
        Surface surface = Surface::Glow;
        bool shadow = false;
    };
    const Mesh& mesh(Shape shape) const;
    void issue(Shape shape, const Mat4& model, Color color, int mode);

    unsigned program_ = 0;
    int viewProjectionAt_ = -1, modeAt_ = -1, eyeAt_ = -1, fogAt_ = -1, fogRangeAt_ = -1;
    unsigned instances_ = 0;
    std::array<Batch, 4> batches_{};  // by Shape
    Mesh box_, capsule_, sphere_, cylinder_, smallCapsule_, smallSphere_;
    Mat4 viewProjection_;
    std::array<Blended, kMaxBlended> blended_{};
    std::size_t blendedCount_ = 0;
    int draws_ = 0;
};

}  // namespace cb
