/*
 * Builds camera and model matrices, generates three meshes in code and draws them with one small
 * sun-lit shader program. create links the program and uploads the meshes, and it has to succeed
 * before begin, which binds that program for the draws after it. A frame is one begin, which
 * clears the target and sets the camera, then a draw per shape, which sends only a model matrix
 * and a colour. The matrices and meshes share one convention: column-major storage, with points
 * multiplied on the right.
 */
#include "app/window/GlSceneRenderer.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace cb {

// Entry (row, col) sits at m[col * 4 + row], so the sum runs a row of the left matrix against a
// column of the right one. The right matrix acts on a point first: projection * view goes from
// world to eye to clip space, and swapping the operands gives a different result.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[static_cast<std::size_t>(k * 4 + row)] * o.m[static_cast<std::size_t>(col * 4 + k)];
            r.m[static_cast<std::size_t>(col * 4 + row)] = sum;
        }
    return r;
}

// The first three columns are the scaled axes after rotation and the fourth is the position, so a
// point is scaled, then rotated, then moved. With a scale of 2 on x, a box face at x = 0.5 ends up
// 1 unit from the position along the rotated x axis.
Mat4 Mat4::trs(Vec3 position, Quat q, Vec3 scale) {
    const Vec3 xAxis = q * Vec3{scale.x, 0, 0};
    const Vec3 yAxis = q * Vec3{0, scale.y, 0};
    const Vec3 zAxis = q * Vec3{0, 0, scale.z};
    Mat4 r;
    r.m = {xAxis.x, xAxis.y, xAxis.z, 0, yAxis.x,    yAxis.y,    yAxis.z,    0,
           zAxis.x, zAxis.y, zAxis.z, 0, position.x, position.y, position.z, 1};
    return r;
}

Mat4 Mat4::perspective(float fovDegrees, float aspect, float n, float f) {
    // Dividing by 360 rather than 180 halves the angle while turning it into radians: 90 degrees
    // gives tan 45 = 1, so t is 1.
    const float t = 1.0f / std::tan(fovDegrees * std::numbers::pi_v<float> / 360.0f);
    Mat4 r;
    // The -1 puts -z into w, so the divide by w shrinks distant things. Depth comes out as -1 at z
    // = -n and 1 at z = -f, which needs n above zero and different from f.
    r.m = {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
    return r;
}

// w stays 1, so size does not change with distance. A halfHeight of 5 at aspect 2 shows x from -10
// to 10 and y from -5 to 5, and depth runs evenly from -1 at z = -n to 1 at z = -f.
Mat4 Mat4::orthographic(float halfHeight, float aspect, float n, float f) {
    const float w = halfHeight * aspect;
    Mat4 r;
    r.m = {1 / w, 0, 0, 0, 0, 1 / halfHeight, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
    return r;
}

Mat4 Mat4::view(Vec3 position, Quat rotation) {
    // The scene looks down +z with y up; OpenGL's eye looks down -z, so z is mirrored last.
    const Quat inverse = rotation.inverse();
    const Vec3 x = inverse * Vec3{1, 0, 0};
    const Vec3 y = inverse * Vec3{0, 1, 0};
    const Vec3 z = inverse * Vec3{0, 0, 1};
    // The eye's own position has to land on the origin, so the offset is turned into eye axes too.
    // For an unrotated eye at z = -10, the world origin gets t.z = 10, stored as -10, which is in
    // front of the eye for both projections above.
    const Vec3 t = inverse * (-position);
    Mat4 r;
    r.m = {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
    return r;
}

namespace {

// Locations 0 and 1 must match the attributes set in upload, and the uniform names must match the
// lookups in create. Scale in the model matrix can change the normal's length, so the fragment
// shader normalizes it again.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 viewProjection;
uniform mat4 model;
out vec3 worldNormal;
void main() {
    worldNormal = mat3(model) * normal;
    gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

// The sun vector points from the surface towards the light. A face turned away keeps 0.35 of its
// colour and one square to the sun gets 0.35 + 0.65 = 1; the top of an unrotated box has a dot of
// about 0.85 and gets about 0.9.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
uniform vec4 color;
out vec4 fragment;
void main() {
    vec3 sun = normalize(vec3(0.35, 0.85, -0.4));
    float lit = max(dot(normalize(worldNormal), sun), 0.0);
    fragment = vec4(color.rgb * (0.35 + 0.65 * lit), color.a);
}
)";

// Empty on success; on failure the driver's log, cut to 511 characters.
std::string compile(unsigned shader, const char* source) {
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return log;
}

void addBox(std::vector<float>& v, std::vector<unsigned>& idx) {
    // Six faces, four corners each, so every face has its own normal.
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& face : n) {
        const Vec3 normal{face[0], face[1], face[2]};
        // u must be at right angles to the normal, so the top and bottom faces take x instead of
        // y. w is then normal cross u, and the corners run counterclockwise seen from outside.
        const Vec3 u = std::fabs(normal.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 w{normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z, normal.x * u.y - normal.y * u.x};
        // A vertex is six floats, so this is the index of the face's first corner: 0, 4, 8 and so
        // on up to 20.
        const auto base = static_cast<unsigned>(v.size() / 6);
        for (const auto& [a, b] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
            const Vec3 p = (normal + u * a + w * b) * 0.5f;
            v.insert(v.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// A sphere of radius 0.5 split at its equator, the halves pulled `gap` apart (0: a sphere).
void addCapsule(std::vector<float>& v, std::vector<unsigned>& idx, float gap) {
    constexpr int kRings = 8;  // per half
    constexpr int kSegments = 16;
    const float pi = std::numbers::pi_v<float>;
    // Both halves emit the equator ring, one lifted and one lowered. The band between those two
    // rows is the capsule's straight side, and has no height when gap is 0. A gap of 1 puts the
    // poles at y = 1 and -1.
    for (int half = 0; half < 2; ++half) {
        for (int ring = 0; ring <= kRings; ++ring) {
            const float phi = (half == 0 ? ring : kRings + ring) * pi / (2 * kRings);  // 0 top .. pi bottom
            const float y = std::cos(phi), r = std::sin(phi);
            const float lift = half == 0 ? gap / 2 : -gap / 2;
            // The last vertex repeats the first one's angle, so 17 vertices close 16 segments
            // without wrapping indices.
            for (int s = 0; s <= kSegments; ++s) {
                const float theta = static_cast<float>(s) * 2 * pi / kSegments;
                const Vec3 normal{r * std::cos(theta), y, r * std::sin(theta)};
                v.insert(v.end(),
                         {normal.x * 0.5f, normal.y * 0.5f + lift, normal.z * 0.5f, normal.x, normal.y, normal.z});
            }
        }
    }
    // Indices count from zero here, so v must be empty on entry, unlike in addBox.
    const unsigned stride = kSegments + 1;
    const unsigned rows = 2 * (kRings + 1);
    for (unsigned row = 0; row + 1 < rows; ++row)
        for (unsigned s = 0; s < kSegments; ++s) {
            const unsigned a = row * stride + s, b = a + stride;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

}  // namespace

// Zero names are skipped, so a renderer whose create never ran makes no GL calls here.
GlSceneRenderer::~GlSceneRenderer() {
    for (Mesh* mesh : {&box_, &capsule_, &sphere_}) {
        if (mesh->ebo) glDeleteBuffers(1, &mesh->ebo);
        if (mesh->vbo) glDeleteBuffers(1, &mesh->vbo);
        if (mesh->vao) glDeleteVertexArrays(1, &mesh->vao);
    }
    if (program_) glDeleteProgram(program_);
}

std::string GlSceneRenderer::create() {
    const unsigned vs = glCreateShader(GL_VERTEX_SHADER);
    const unsigned fs = glCreateShader(GL_FRAGMENT_SHADER);
    std::string problem = compile(vs, kVertexShader);
    if (problem.empty()) problem = compile(fs, kFragmentShader);
    if (problem.empty()) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) problem = "the scene shaders do not link";
    }
    // The linked program keeps working without its shader objects, and this also frees them on the
    // failure path.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!problem.empty()) return "the scene shaders do not compile: " + problem;
    viewProjectionAt_ = glGetUniformLocation(program_, "viewProjection");
    modelAt_ = glGetUniformLocation(program_, "model");
    colorAt_ = glGetUniformLocation(program_, "color");

    std::vector<float> vertices;
    std::vector<unsigned> indices;
    addBox(vertices, indices);
    upload(box_, vertices.data(), vertices.size(), indices.data(), indices.size());
    vertices.clear();
    indices.clear();
    addCapsule(vertices, indices, 1.0f);
    upload(capsule_, vertices.data(), vertices.size(), indices.data(), indices.size());
    vertices.clear();
    indices.clear();
    addCapsule(vertices, indices, 0.0f);
    upload(sphere_, vertices.data(), vertices.size(), indices.data(), indices.size());
    return {};
}

void GlSceneRenderer::upload(Mesh& mesh, const float* vertices, std::size_t vertexFloats, const unsigned* indices,
                             std::size_t indexCount) {
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexFloats * sizeof(float)), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.ebo);
    // The vertex array records this binding, so it must be bound first and unbound before another
    // element buffer is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(unsigned)), indices,
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));  // NOLINT: GL's offset idiom
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(indexCount);
}

void GlSceneRenderer::begin(int width, int height, const Mat4& viewProjection, Color sky) {
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // the mirrored eye turns windings over; both sides are drawn
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // glUniform calls act on the program in use, so this comes before the camera upload here and
    // the uploads in draw.
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjectionAt_, 1, GL_FALSE, viewProjection.m.data());
    viewProjection_ = viewProjection;
    draws_ = 0;
}

void GlSceneRenderer::draw(Shape shape, const Mat4& model, Color color) {
    const Mesh& mesh = shape == Shape::Box ? box_ : shape == Shape::Capsule ? capsule_ : sphere_;
    glUniformMatrix4fv(modelAt_, 1, GL_FALSE, model.m.data());
    glUniform4f(colorAt_, color.r, color.g, color.b, color.a);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++draws_;
}

}  // namespace cb
