/*
 * Builds the matrices, shaders and meshes for the 3D scene and issues its OpenGL draws. `create`
 * must succeed first, with a context current; after that a frame runs `begin`, any number of
 * `draw` and `shadow` calls, then `finish`. Solid shapes are drawn at once through `issue`, figure
 * parts collect in per-shape batches that `flush` draws instanced, and shadows and see-through
 * glows wait in one fixed list. `finish` empties the batches before the blended list, since
 * blended shapes are tested against the depth the solid ones leave behind.
 */
#include "app/window/GlSceneRenderer.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace cb {

// Elements are stored by column, so row r of column c is at c * 4 + r. The right operand acts
// first: in projection * view, a point goes through the view and then the projection.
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

// The columns are the images of the three axes, scaled first and then rotated, with the position
// as the fourth. With no rotation and a scale of (2, 1, 1), the first column is (2, 0, 0, 0).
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
    // Dividing by 360 rather than 180 gives half the angle in radians: 90 degrees becomes pi / 4,
    // whose tangent is 1, so t is 1.
    const float t = 1.0f / std::tan(fovDegrees * std::numbers::pi_v<float> / 360.0f);
    Mat4 r;
    // The -1 puts -z into w, which makes far things smaller after the divide. Depth -n lands on -1
    // and depth -f on 1, so n and f must differ, and n must be above zero.
    r.m = {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
    return r;
}

Mat4 Mat4::orthographic(float halfHeight, float aspect, float n, float f) {
    // The width follows from the height: a half height of 5 at aspect 2 shows x from -10 to 10.
    // The last row leaves w at 1, so size does not change with distance.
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
    // The rotation is applied after the move, so the move itself has to be turned into the eye's
    // axes too.
    const Vec3 t = inverse * (-position);
    Mat4 r;
    // The z row is negated throughout. A point 5 units ahead of the eye comes out of the inverse
    // as (0, 0, 5) and ends at (0, 0, -5), in front of OpenGL's eye.
    r.m = {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
    return r;
}

namespace {

// Each shape's place, normal matrix and colour are vertex attributes: per instance for a batch of
// figure parts drawn in one call, constant for a single shape.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 model0;
layout(location = 3) in vec4 model1;
layout(location = 4) in vec4 model2;
layout(location = 5) in vec4 model3;
layout(location = 6) in vec3 normal0;
layout(location = 7) in vec3 normal1;
layout(location = 8) in vec3 normal2;
layout(location = 9) in vec4 shapeColor;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec3 worldPosition;
out vec3 localPosition;
out vec4 color;
void main() {
    mat4 model = mat4(model0, model1, model2, model3);
    worldNormal = mat3(normal0, normal1, normal2) * normal;
    vec4 world = model * vec4(position, 1.0);
    worldPosition = world.xyz;
    localPosition = position;
    color = shapeColor;
    gl_Position = viewProjection * world;
}
)";

// Modes: 0 plain, 1 ground (a grid on faces that look up), 2 figure (a rim light), 3 glow (unlit,
// see-through), 4 blob shadow (dark in the middle, fading to nothing at the rim).
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
in vec3 worldPosition;
in vec3 localPosition;
in vec4 color;
uniform int mode;
uniform vec3 eye;
uniform vec3 fogColor;
uniform vec2 fogRange;
out vec4 fragment;
// A gamma of 2 rather than 2.2: a square and a square root cost a software renderer far less than
// two powers a pixel, and the difference does not show.
vec3 toLinear(vec3 c) { return c * c; }
vec3 toScreen(vec3 c) { return sqrt(max(c, vec3(0.0))); }
float gridLine(vec2 p, float every, float width) {
    vec2 cell = abs(fract(p / every + 0.5) - 0.5) * every;
    vec2 w = fwidth(p) + vec2(width);
    vec2 line = 1.0 - smoothstep(vec2(width), w, cell);
    return max(line.x, line.y);
}
void main() {
    float distanceToEye = length(worldPosition - eye);
    float fog = clamp((distanceToEye - fogRange.x) / max(fogRange.y - fogRange.x, 1.0), 0.0, 1.0);
    fog = fog * fog * (3.0 - 2.0 * fog);
    if (mode == 4) {
        float r = length(localPosition.xz) * 2.0;
        float a = color.a * (1.0 - smoothstep(0.35, 1.0, r)) * (1.0 - fog);
        fragment = vec4(0.0, 0.0, 0.0, a);
        return;
    }
    if (mode == 3) {
        fragment = vec4(mix(color.rgb, fogColor, fog * 0.6), color.a);
        return;
    }
    vec3 n = normalize(worldNormal);
    vec3 albedo = toLinear(color.rgb);
    if (mode == 1 && n.y > 0.7) {
        vec2 p = worldPosition.xz;
        // The metre lines fade out before they crowd into a shimmer; the five-metre ones go further.
        float fine = gridLine(p, 1.0, 0.02) * (1.0 - smoothstep(12.0, 35.0, distanceToEye));
        float bold = gridLine(p, 5.0, 0.05) * (1.0 - smoothstep(50.0, 120.0, distanceToEye));
        // A faint patchwork between the lines, so a plain floor still shows motion.
        vec2 tile = floor(p / 5.0);
        float patch = fract(sin(dot(tile, vec2(12.9898, 78.233))) * 43758.5453);
        albedo *= 0.92 + 0.12 * patch;
        albedo *= 1.0 - 0.22 * fine * (1.0 - fog);
        albedo *= 1.0 - 0.3 * bold * (1.0 - fog);
    }
    vec3 sun = normalize(vec3(0.35, 0.85, -0.4));
    vec3 sunColor = vec3(1.0, 0.95, 0.85) * 1.05;
    vec3 skyAmbient = vec3(0.36, 0.42, 0.52);
    vec3 groundAmbient = vec3(0.22, 0.19, 0.16);
    float lit = max(dot(n, sun), 0.0);
    vec3 light = mix(groundAmbient, skyAmbient, n.y * 0.5 + 0.5) + sunColor * lit;
    vec3 shaded = albedo * light;
    if (mode == 2) {
        vec3 view = normalize(eye - worldPosition);
        float rim = pow(1.0 - max(dot(n, view), 0.0), 3.0);
        shaded += vec3(0.55, 0.6, 0.7) * rim * 0.45;
    }
    vec3 outColor = toScreen(shaded);
    fragment = vec4(mix(outColor, fogColor, fog), color.a);
}
)";

// Returns an empty string when the shader compiles, otherwise the driver's log, cut to 511
// characters to leave room for the terminating null.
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
        // The helper axis must not be parallel to the normal or the cross product below would be
        // zero, so the top and bottom faces take x and the others y.
        const Vec3 u = std::fabs(normal.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 w{normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z, normal.x * u.y - normal.y * u.x};
        // A vertex is six floats, position then normal, so the float count over 6 is the number of
        // the next vertex. For the second face, 24 / 6 gives 4.
        const auto base = static_cast<unsigned>(v.size() / 6);
        for (const auto& [a, b] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
            // For the normal (1, 0, 0), u is (0, 1, 0) and w is (0, 0, 1), so the first corner is
            // (0.5, -0.5, -0.5).
            const Vec3 p = (normal + u * a + w * b) * 0.5f;
            v.insert(v.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z});
        }
        // The corners go round the face in order, so these two triangles share the diagonal from
        // the first to the third.
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// A sphere of radius 0.5 split at its equator, the halves pulled `gap` apart (0: a sphere).
void addCapsule(std::vector<float>& v, std::vector<unsigned>& idx, float gap, int kRings = 8, int kSegments = 16) {
    const float pi = std::numbers::pi_v<float>;
    for (int half = 0; half < 2; ++half) {
        for (int ring = 0; ring <= kRings; ++ring) {
            // The equator gets two rows. With 8 rings, the upper half ends at 8 * pi / 16 and the
            // lower half starts at the same angle, so the lift can pull the two rows apart.
            const float phi = (half == 0 ? ring : kRings + ring) * pi / (2 * kRings);  // 0 top .. pi bottom
            const float y = std::cos(phi), r = std::sin(phi);
            // A gap of 1 moves the top from 0.5 to 1 and the bottom to -1, which makes the capsule
            // 2 tall. With a gap of 0 the equator rows coincide and the band between them has no
            // area.
            const float lift = half == 0 ? gap / 2 : -gap / 2;
            // The last vertex of a row repeats the place of the first, so the strip closes without
            // wrapping its indices.
            for (int s = 0; s <= kSegments; ++s) {
                const float theta = static_cast<float>(s) * 2 * pi / kSegments;
                // On a unit sphere the normal is the point itself. The lift is added to the
                // position alone, so the capsule's straight side keeps horizontal normals.
                const Vec3 normal{r * std::cos(theta), y, r * std::sin(theta)};
                v.insert(v.end(),
                         {normal.x * 0.5f, normal.y * 0.5f + lift, normal.z * 0.5f, normal.x, normal.y, normal.z});
            }
        }
    }
    // One more than the segments because of the repeated vertex: 16 segments make rows of 17, and
    // 8 rings make 18 rows.
    const auto stride = static_cast<unsigned>(kSegments + 1);
    const auto rows = static_cast<unsigned>(2 * (kRings + 1));
    for (unsigned row = 0; row + 1 < rows; ++row)
        for (unsigned s = 0; s < static_cast<unsigned>(kSegments); ++s) {
            // b is the vertex directly below a. Numbering starts at 0 whatever the list already
            // holds, so the vertex list must be empty on entry. The band between the two equator
            // rows becomes the capsule's side.
            const unsigned a = row * stride + s, b = a + stride;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// A cylinder of radius 0.5 and height 1 on the y axis, centred, its caps with their own normals.
void addCylinder(std::vector<float>& v, std::vector<unsigned>& idx) {
    constexpr int kSegments = 20;
    const float pi = std::numbers::pi_v<float>;
    for (int s = 0; s <= kSegments; ++s) {
        const float a = static_cast<float>(s) * 2 * pi / kSegments;
        const float x = std::cos(a), z = std::sin(a);
        // A bottom and a top vertex for each step round, so step s starts at vertex 2 * s. The
        // wall's normals point straight out, with no y part.
        for (const float y : {-0.5f, 0.5f}) v.insert(v.end(), {x * 0.5f, y, z * 0.5f, x, 0, z});
    }
    for (unsigned s = 0; s < kSegments; ++s) {
        const unsigned a = s * 2;
        // a and a + 1 are the bottom and top at this step, a + 2 and a + 3 the bottom and top at
        // the next.
        idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    for (const float y : {-0.5f, 0.5f}) {
        // The rim is added again for each cap because the wall's copies carry sideways normals.
        // The wall takes 42 vertices, so the bottom centre is 42 with its rim at 43 to 63, and the
        // top centre is 64.
        const auto centre = static_cast<unsigned>(v.size() / 6);
        // y * 2 turns -0.5 or 0.5 into a unit normal pointing down or up.
        v.insert(v.end(), {0, y, 0, 0, y * 2, 0});
        for (int s = 0; s <= kSegments; ++s) {
            const float a = static_cast<float>(s) * 2 * pi / kSegments;
            v.insert(v.end(), {std::cos(a) * 0.5f, y, std::sin(a) * 0.5f, 0, y * 2, 0});
        }
        // A fan about the centre. The last segment, s = 19, uses centre + 20 and centre + 21, the
        // final rim vertex.
        for (unsigned s = 0; s < kSegments; ++s) idx.insert(idx.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
}

}  // namespace

// Handles still at zero are skipped, so a renderer that was never created makes no GL call here.
GlSceneRenderer::~GlSceneRenderer() {
    for (Mesh* mesh : {&box_, &capsule_, &sphere_, &cylinder_, &smallCapsule_, &smallSphere_}) {
        if (mesh->ebo) glDeleteBuffers(1, &mesh->ebo);
        if (mesh->vbo) glDeleteBuffers(1, &mesh->vbo);
        if (mesh->vao) glDeleteVertexArrays(1, &mesh->vao);
        if (mesh->batchVao) glDeleteVertexArrays(1, &mesh->batchVao);
    }
    if (instances_) glDeleteBuffers(1, &instances_);
    if (program_) glDeleteProgram(program_);
}

// Call it once per renderer: it writes new handles over the members that the destructor frees.
// When it returns a problem, no buffer or mesh has been made and the renderer cannot draw.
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
    // Done before the failure return, so both paths release the shaders. Those attached to a
    // program live on until the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!problem.empty()) return "the scene shaders do not compile: " + problem;
    viewProjectionAt_ = glGetUniformLocation(program_, "viewProjection");
    modeAt_ = glGetUniformLocation(program_, "mode");
    eyeAt_ = glGetUniformLocation(program_, "eye");
    fogAt_ = glGetUniformLocation(program_, "fogColor");
    fogRangeAt_ = glGetUniformLocation(program_, "fogRange");

    // This buffer must exist before the first `upload`, which ties each mesh's batch vertex array
    // to it. It holds 512 instances of 29 floats, 59392 bytes.
    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxBatched * kInstanceFloats * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    std::vector<float> vertices;
    std::vector<unsigned> indices;
    addBox(vertices, indices);
    upload(box_, vertices.data(), vertices.size(), indices.data(), indices.size());
    // `upload` has copied the data into GL buffers, so the lists can be reused. They must be
    // emptied, as `addCapsule` counts its vertices from 0.
    vertices.clear();
    indices.clear();
    addCapsule(vertices, indices, 1.0f);
    upload(capsule_, vertices.data(), vertices.size(), indices.data(), indices.size());
    vertices.clear();
    indices.clear();
    addCapsule(vertices, indices, 0.0f);
    upload(sphere_, vertices.data(), vertices.size(), indices.data(), indices.size());
    // A figure's limbs and heads are small on screen: fewer facets do, and keep a crowd cheap.
    vertices.clear();
    indices.clear();
    // 3 rings and 10 segments come to 140 triangles, against 544 for the full capsule.
    addCapsule(vertices, indices, 1.0f, 3, 10);
    upload(smallCapsule_, vertices.data(), vertices.size(), indices.data(), indices.size());
    vertices.clear();
    indices.clear();
    addCapsule(vertices, indices, 0.0f, 4, 12);
    upload(smallSphere_, vertices.data(), vertices.size(), indices.data(), indices.size());
    vertices.clear();
    indices.clear();
    addCylinder(vertices, indices);
    upload(cylinder_, vertices.data(), vertices.size(), indices.data(), indices.size());
    return {};
}

// Makes two vertex arrays over one pair of buffers: `vao` for `issue` and `batchVao` for `flush`.
// `instances_` must already be a buffer.
void GlSceneRenderer::upload(Mesh& mesh, const float* vertices, std::size_t vertexFloats, const unsigned* indices,
                             std::size_t indexCount) {
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexFloats * sizeof(float)), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.ebo);
    // The index buffer binding is kept in the bound vertex array, so it is made after binding
    // `vao` and again for `batchVao`.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(unsigned)), indices,
                 GL_STATIC_DRAW);
    // Only attributes 0 and 1 are enabled in this vertex array. The shader's other inputs then
    // take the constant values that `issue` sets.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));  // NOLINT: GL's offset idiom
    // A second view of the same mesh whose place, normals and colour come per instance.
    glGenVertexArrays(1, &mesh.batchVao);
    glBindVertexArray(mesh.batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));  // NOLINT: GL's offset idiom
    // A pointer call records the array buffer bound at that moment, so position and normal stay on
    // the mesh's buffer and the attributes below read from the instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    // The sizes add up to 29, which is `kInstanceFloats`, and follow the order `instanceOf`
    // writes: four model columns, three normal columns, the colour. Change the shader's inputs,
    // this list and `instanceOf` together.
    const int sizes[] = {4, 4, 4, 4, 3, 3, 3, 4};
    std::size_t offset = 0;
    for (unsigned i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));  // NOLINT: GL's offset idiom
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(2 + i, 1);
        offset += static_cast<std::size_t>(sizes[i]);
    }
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(indexCount);
}

void GlSceneRenderer::begin(int width, int height, const Mat4& viewProjection, Color sky, Vec3 eye, float fogFar) {
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glEnable(GL_DEPTH_TEST);
    // Clearing obeys the depth mask, so writes must be on before `glClear` or the old depth would
    // stay.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // the mirrored eye turns windings over; both sides are drawn
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    // No transpose is asked for, as `Mat4` is already in column order.
    glUniformMatrix4fv(viewProjectionAt_, 1, GL_FALSE, viewProjection.m.data());
    glUniform3f(eyeAt_, eye.x, eye.y, eye.z);
    glUniform3f(fogAt_, sky.r, sky.g, sky.b);
    // No fog asked for: it starts beyond anything a camera draws.
    const float far = fogFar > 0 ? fogFar : 1e9f;
    // Fog sets in at 35% of its reach: a `fogFar` of 100 leaves the first 35 metres clear and is
    // complete at 100.
    glUniform2f(fogRangeAt_, far * 0.35f, far);
    viewProjection_ = viewProjection;
    // Shapes still waiting from a frame that was not finished are discarded here.
    blendedCount_ = 0;
    for (Batch& b : batches_) b.count = 0;
    draws_ = 0;
}

const GlSceneRenderer::Mesh& GlSceneRenderer::mesh(Shape shape) const {
    switch (shape) {
        case Shape::Box: return box_;
        case Shape::Capsule: return capsule_;
        case Shape::Sphere: return sphere_;
        case Shape::Cylinder: return cylinder_;
    }
    // Reached only by a value outside the enum, which is drawn as a box.
    return box_;
}

namespace {

// One shape's attributes as the shader reads them: the model's columns, the normal matrix (the
// cofactors of the model's 3 x 3: its inverse transpose up to a scale, which normals ignore, so
// they stay square to stretched shapes such as a limb's long capsule), the colour.
void instanceOf(const Mat4& model, Color color, float* out) {
    const auto& a = model.m;
    std::copy(a.begin(), a.end(), out);
    // Each three are the cross product of two model columns, with no division by the determinant.
    // A scale of (2, 1, 1) gives the diagonal 1, 2, 2, so the normal (1, 1, 0) becomes (1, 2, 0)
    // and leans away from the stretched axis. The shader normalizes the length.
    const float n[9] = {a[5] * a[10] - a[6] * a[9], a[6] * a[8] - a[4] * a[10], a[4] * a[9] - a[5] * a[8],
                        a[9] * a[2] - a[10] * a[1], a[10] * a[0] - a[8] * a[2], a[8] * a[1] - a[9] * a[0],
                        a[1] * a[6] - a[2] * a[5],  a[2] * a[4] - a[0] * a[6],  a[0] * a[5] - a[1] * a[4]};
    std::copy(n, n + 9, out + 16);
    out[25] = color.r;
    out[26] = color.g;
    out[27] = color.b;
    out[28] = color.a;
}

}  // namespace

// Draws one shape now, with the depth and blend state the caller has set. The mode is set on each
// call because `flush` leaves it at 2.
void GlSceneRenderer::issue(Shape shape, const Mat4& model, Color color, int mode) {
    const Mesh& m = mesh(shape);
    std::array<float, kInstanceFloats> v{};
    instanceOf(model, color, v.data());
    // Locations 2 to 5 take the model's columns, 6 to 8 the normal matrix from float 16, and 9 the
    // colour from float 25, matching the layout of `instanceOf`.
    for (unsigned i = 0; i < 4; ++i) glVertexAttrib4fv(2 + i, v.data() + 4 * i);
    for (unsigned i = 0; i < 3; ++i) glVertexAttrib3fv(6 + i, v.data() + 16 + 3 * i);
    glVertexAttrib4fv(9, v.data() + 25);
    glUniform1i(modeAt_, mode);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    ++draws_;
}

// Draws one shape's gathered figure parts and empties the batch; an empty one costs no call.
// `draw` uses it when a batch is full, `finish` for what remains.
void GlSceneRenderer::flush(std::size_t batch) {
    Batch& b = batches_[batch];
    if (b.count == 0) return;
    // Figure parts: capsules and spheres with fewer facets, they are small on screen.
    const Shape shape = static_cast<Shape>(batch);
    const Mesh& m = shape == Shape::Capsule ? smallCapsule_ : shape == Shape::Sphere ? smallSphere_ : mesh(shape);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Passing null asks for fresh storage, so the driver need not wait for an earlier draw still
    // reading the old contents. Then only the filled part is sent.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxBatched * kInstanceFloats * sizeof(float)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(b.count * kInstanceFloats * sizeof(float)),
                    b.data.data());
    glUniform1i(modeAt_, 2);
    glBindVertexArray(m.batchVao);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
    ++draws_;
    // Without this, `finish` would draw a batch that was already flushed a second time.
    b.count = 0;
}

void GlSceneRenderer::draw(Shape shape, const Mat4& model, Color color, Surface surface) {
    if (surface == Surface::Glow && color.a < 1.0f) {
        // Shadows share this list, so once the two together reach 256 a further glow is dropped
        // without notice.
        if (blendedCount_ < blended_.size()) blended_[blendedCount_++] = {shape, model, color, surface, false};
        return;
    }
    if (surface == Surface::Figure) {
        const auto batch = static_cast<std::size_t>(shape);
        Batch& b = batches_[batch];
        // The 513th part of a shape draws the first 512 and starts again at slot 0. Drawing early
        // does no harm, since the depth test settles what hides what.
        if (b.count == kMaxBatched) flush(batch);
        instanceOf(model, color, b.data.data() + b.count * kInstanceFloats);
        ++b.count;
        return;
    }
    // The numbers are the modes of the fragment shader. Blending is off at this point, so a plain
    // or ground colour with alpha below 1 still covers what is behind it.
    issue(shape, model, color,
          surface == Surface::Ground   ? 1
          : surface == Surface::Figure ? 2
          : surface == Surface::Glow   ? 3
                                       : 0);
}

void GlSceneRenderer::shadow(Vec3 centre, Quat rotation, Vec2 radius, float darkness) {
    if (blendedCount_ >= blended_.size()) return;
    // Raised by 2 cm so the disc does not lie in the same plane as the ground and flicker against
    // it.
    const Vec3 at{centre.x, centre.y + 0.02f, centre.z};
    // The cylinder is 1 across, so a radius of 0.5 needs a scale of 1. Mode 4 fades by the
    // distance in the unscaled shape, so unequal radii give an ellipse that still reaches nothing
    // at its rim.
    blended_[blendedCount_++] = {Shape::Cylinder, Mat4::trs(at, rotation, {radius.x * 2, 0.01f, radius.y * 2}),
                                 Color{0, 0, 0, darkness}, Surface::Plain, true};
}

void GlSceneRenderer::finish() {
    // The remaining figure parts must be in the depth buffer before anything blended, or glows
    // behind a figure would show through it.
    for (std::size_t i = 0; i < batches_.size(); ++i) flush(i);
    if (blendedCount_ == 0) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended shapes are still hidden by solid ones but write no depth, so they do not cut holes
    // in one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A negative offset pulls the shadows slightly towards the eye in depth, beyond the 2 cm lift.
    // It is switched off again before the glows.
    glPolygonOffset(-1.0f, -1.0f);
    // Shadows first, on the ground; then glows over everything solid.
    for (std::size_t i = 0; i < blendedCount_; ++i)
        if (blended_[i].shadow) issue(blended_[i].shape, blended_[i].model, blended_[i].color, 4);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Glows are blended in the order they were handed to `draw`, not sorted by distance, so the
    // order of the calls shows where they overlap.
    for (std::size_t i = 0; i < blendedCount_; ++i)
        if (!blended_[i].shadow) issue(blended_[i].shape, blended_[i].model, blended_[i].color, 3);
    // Puts back the depth and blend state that `begin` set, so solid draws after this behave as
    // before.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // With the list emptied, a second `finish` does not draw the same shapes again.
    blendedCount_ = 0;
}

}  // namespace cb
