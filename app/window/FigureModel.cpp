/*
 * Builds a human figure from simple shapes, feet at y = 0, +y up and +z to the front.
 * FigureLook::of picks colours and proportions from the names of the object and its material;
 * FigureModel::pose turns a move and its phase into joint angles, then places the bones outward
 * from the hips. limb and add append the shapes to a fixed-size part list that pose restarts on
 * each call. Clothing is laid over the same body and hip or spine frames as the bones, so it
 * follows the pose. The layout assumes a 1.8 m body and is scaled to the look's height at the very
 * end, along with the noted crown, hand and hip points.
 */
#include "app/window/FigureModel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace cb {
namespace {

constexpr float kTau = 2 * kPi;

// Bone lengths of a 1.8 m figure, in metres.
constexpr float kThigh = 0.45f, kShin = 0.43f, kFoot = 0.07f;
constexpr float kSpine = 0.5f, kNeck = 0.05f, kHead = 0.25f;
constexpr float kUpperArm = 0.29f, kForearm = 0.27f;
// 0.45 + 0.43 + 0.07 = 0.95 m. The fall and the push-up work out their hip heights and pitch from
// it too.
constexpr float kStandingHips = kThigh + kShin + kFoot;

// Finds the word anywhere in the text, ignoring case, so "Striped_Cloth" matches "striped". The
// casts are needed because std::tolower is undefined for negative char values.
bool has(std::string_view text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

Color rgb(unsigned hex) {
    // Takes 0xRRGGBB: 0x22345e gives red 0x22 = 34, so 34 / 255 = 0.133. Alpha is 1.
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
            static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The direction of a limb hanging from a joint, swung `forward` degrees toward +z and spread
// `out` degrees away from the body's middle on the side `side` (+1 right, -1 left).
Vec3 hanging(float forward, float out, float side) {
    // With no spread, forward 0 gives (0, -1, 0), straight down, and forward 90 gives (0, 0, 1),
    // straight ahead.
    const float f = forward * kDegToRad, o = out * kDegToRad;
    return Vec3{side * std::sin(o), -std::cos(f) * std::cos(o), std::sin(f) * std::cos(o)}.normalized();
}

// The rotation that turns +y onto `to` (a unit vector).
Quat upTo(Vec3 to) {
    const Vec3 up{0, 1, 0};
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN, hence
    // the clamp.
    const float c = std::clamp(dot(up, to), -1.0f, 1.0f);
    Vec3 axis = cross(up, to);
    // When the vectors are parallel the cross product vanishes and gives no axis: pointing up
    // needs no turn, pointing down takes a half turn about x.
    if (axis.length() < 1e-5f) return c > 0 ? Quat{} : Quat::angleAxis(180, {1, 0, 0});
    return Quat::angleAxis(std::acos(c) * kRadToDeg, axis.normalized());
}

// The middle joint of a two-bone chain from `root` reaching for `target`, bent toward `hint`.
Vec3 bend(Vec3 root, Vec3 target, float upper, float lower, Vec3 hint) {
    Vec3 reach = target - root;
    float d = reach.length();
    const Vec3 dir = d > 1e-5f ? reach / d : Vec3{0, -1, 0};
    // The lower bound avoids dividing by zero below; the upper one keeps the two bones able to
    // form a triangle, so a target out of reach leaves the limb almost straight.
    d = std::clamp(d, 0.05f, upper + lower - 1e-3f);
    // Law of cosines: the joint lies this far along the reach and `across` to its side. With bones
    // of 0.29 and 0.27 and a reach of 0.5, along is 0.261 and across 0.126.
    const float along = (upper * upper - lower * lower + d * d) / (2 * d);
    const float across = std::sqrt(std::max(0.0f, upper * upper - along * along));
    // Removes the part of the hint that runs along the reach, so the joint moves sideways and the
    // bone lengths hold. A hint parallel to the reach leaves nothing, and +z stands in.
    Vec3 side = hint - dir * dot(hint, dir);
    side = side.length() > 1e-5f ? side.normalized() : Vec3{0, 0, 1};
    return root + dir * along + side * across;
}

std::uint32_t seedOf(std::string_view name) {
    // Equal names give equal seeds within a run, so a figure's look does not flicker between
    // calls. std::hash promises no equal values from one run to the next.
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name)&0xffffffffu);
}

// Reads the eight seed bits from `shift` up as a fraction from 0 to 1; different shifts give
// traits that vary largely apart from one another.
float unit(std::uint32_t seed, int shift) { return static_cast<float>((seed >> shift) & 0xff) / 255.0f; }

}  // namespace

FigureRole FigureLook::roleOf(std::string_view material, std::string_view objectName, bool player) {
    // The player is the prisoner of the story whatever he wears; his clothes keep their colour.
    if (player) return has(material, "prisoner") ? FigureRole::Prisoner : FigureRole::Civilian;
    // The order of these tests is the rule: the first match wins. "GangBoss" is a Boss, and an
    // object called "PoliceGuard" is Police unless an earlier word matches.
    if (has(objectName, "boss") || has(material, "boss")) return FigureRole::Boss;
    if (has(objectName, "girlfriend") || has(material, "girlfriend") || has(material, "dress"))
        return FigureRole::Girlfriend;
    if (has(material, "gang") || has(objectName, "gang") || has(objectName, "ambusher")) return FigureRole::Gang;
    if (has(material, "police") || has(objectName, "police") || has(objectName, "officer") || has(objectName, "jailer"))
        return FigureRole::Police;
    if (has(material, "guard") || has(objectName, "guard")) return FigureRole::Guard;
    if (has(material, "prisoner") || has(objectName, "prisoner") || has(objectName, "cellmate"))
        return FigureRole::Prisoner;
    return FigureRole::Civilian;
}

FigureLook FigureLook::of(std::string_view material, Color materialColor, std::string_view objectName, bool player) {
    FigureLook look;
    // The multiplier keeps the two hashes from simply cancelling when object and material have the
    // same name. Figures that share both names look alike.
    const std::uint32_t seed = seedOf(objectName) ^ (seedOf(material) * 2654435761u);
    look.role = roleOf(material, objectName, player);
    static constexpr unsigned kSkins[] = {0xf1c7a5, 0xd9a27e, 0xb57b55, 0x8d5a3b, 0x5e3b26};
    static constexpr unsigned kHair[] = {0x1d140e, 0x3b2616, 0x6a4526, 0x9a7b4f, 0x2a2a2a, 0x101010};
    look.skin = rgb(kSkins[(seed >> 3) % 5]);
    look.hair = rgb(kHair[(seed >> 7) % 6]);
    // Build runs from 0.94 to 1.08 and height from 1.74 to 1.84 m; some roles below raise or
    // replace them.
    look.build = 0.94f + 0.14f * unit(seed, 11);
    look.height = 1.74f + 0.1f * unit(seed, 19);
    switch (look.role) {
        case FigureRole::Prisoner:
            look.top = materialColor;
            look.legs = shade(materialColor, 0.82f);
            look.stripes = has(material, "striped");
            look.accent = look.stripes ? rgb(0x2b2b30) : shade(materialColor, 0.6f);
            break;
        case FigureRole::Guard:
            look.top = rgb(0x22345e);
            look.legs = rgb(0x141d33);
            look.accent = rgb(0x0c0c10);
            look.cap = true;
            // A lower limit, not a fixed value: a seed that already gives 1.04 to 1.08 keeps its
            // own build.
            look.build = std::max(look.build, 1.04f);
            break;
        case FigureRole::Police:
            look.top = rgb(0x14235a);
            look.legs = rgb(0x0e1636);
            look.accent = rgb(0xf2f2f2);
            look.cap = true;
            break;
        case FigureRole::Gang:
            look.top = rgb(0x151515);
            look.legs = rgb(0x222226);
            look.accent = rgb(0xc8161d);
            look.apron = has(material, "kitchen");
            look.build = std::max(look.build, 1.06f);
            break;
        case FigureRole::Girlfriend:
            look.top = has(material, "dress") ? materialColor : rgb(0x8a1f3d);
            look.legs = look.top;
            look.accent = rgb(0xf4d35e);
            look.dress = true;
            look.longHair = true;
            // Replaces the seeded hair, build and height, so these are the same under any object
            // name.
            look.hair = rgb(0x2a160c);
            look.build = 0.86f;
            look.height = 1.68f;
            break;
        case FigureRole::Boss:
            // His suit is his material when it is one (a "boss" material), else a pale one.
            look.top = has(material, "boss") ? materialColor : rgb(0xe9e2cf);
            look.legs = shade(look.top, 0.9f);
            look.accent = rgb(0x1a1a1a);
            look.hair = rgb(0xb8b8b8);
            look.shoes = rgb(0x3a2414);
            look.build = 1.2f;
            look.height = 1.84f;
            break;
        case FigureRole::Civilian: {
            // The material's colour, muted and shifted a little per person, over plain trousers.
            static constexpr unsigned kTrousers[] = {0x2e3e5c, 0x5a5040, 0x3c3c40, 0x6b5b3e, 0x24324a};
            const Color grey{0.45f, 0.45f, 0.45f, 1.0f};
            // The player's weight is 0, which keeps the material colour exact. Others move a
            // quarter of the way to grey, then up to 35% toward a fixed tint.
            Color top = mix(materialColor, grey, player ? 0.0f : 0.25f);
            if (!player) top = mix(top, rgb(0x7d8a6a), 0.35f * unit(seed, 23));
            look.top = top;
            look.legs = rgb(kTrousers[(seed >> 27) % 5]);
            look.accent = shade(top, 0.7f);
            look.longHair = unit(seed, 5) > 0.7f;
            break;
        }
    }
    return look;
}

void FigureModel::add(Shape shape, Vec3 centre, Quat rotation, Vec3 size, Color color) {
    // Parts beyond the array's capacity are dropped without notice, so the ones added last in pose
    // (arms and hands) would go missing first. Check the capacity when adding clothing.
    if (count_ >= parts_.size()) return;
    // The flash is blended in here, the one place where parts are written, so skin and clothing
    // light up together.
    parts_[count_++] = {shape, centre, rotation, size, flash_ > 0 ? mix(color, flashTo_, flash_) : color};
}

void FigureModel::limb(Vec3 from, Vec3 to, float thickness, Color color) {
    const Vec3 along = to - from;
    const float length = along.length();
    // Without length there is no direction, and the division below would produce invalid numbers.
    if (length < 1e-4f) return;
    // The capsule's ends are rounded, so it reaches a little past each joint and the joints close.
    add(Shape::Capsule, (from + to) * 0.5f, upTo(along / length), {thickness, length + thickness * 0.6f, thickness},
        color);
}

void FigureModel::pose(const FigurePose& p, const FigureLook& look) {
    // Both must be set before the first part is added: add appends at count_ and reads flash_ for
    // its colour.
    count_ = 0;
    flash_ = std::clamp(p.flash, 0.0f, 1.0f);
    // One-shot moves (Punch, Blow, Hit, Fall, Jump) use the clamped t and hold their end pose past
    // phase 1. Repeating moves use the raw phase, as the sine wraps by itself.
    const float t = std::clamp(p.phase, 0.0f, 1.0f);
    const float cycle = std::sin(kTau * p.phase);
    const float b = look.build;

    // Body: where the hips are, how the whole body is pitched, how the spine leans on it.
    Vec3 pelvis{0, kStandingHips, 0};
    float bodyPitch = 0;  // degrees, forward positive, about the hips
    float lean = 0;       // the spine's own lean
    // Limb angles: forward swing of thighs and upper arms, knee and elbow bends, arm spread.
    float thigh[2] = {0, 0}, knee[2] = {0, 0}, arm[2] = {4, 4}, elbow[2] = {12, 12}, spread[2] = {6, 6};
    // In the paired angles index 0 is the right side (+x) and index 1 the left, matching the leg
    // and arm loops below.
    float legSpread = 2;
    bool plank = false;

    switch (p.move) {
        case FigureMove::Idle: {
            const float breath = std::sin(kTau * p.phase);
            pelvis.y += 0.004f * breath;
            arm[0] = arm[1] = 3 + 2 * breath;
            spread[0] = spread[1] = 7 + 1.5f * breath;
            break;
        }
        case FigureMove::Walk:
        case FigureMove::Run: {
            const bool run = p.move == FigureMove::Run;
            // A walk's swing grows with speed from 14° to 32°, reached at 2.5: speed 1.25 gives
            // 23°. A run swings a fixed 42°.
            const float size = run ? 42.0f : 14.0f + 18.0f * std::clamp(p.speed / 2.5f, 0.0f, 1.0f);
            thigh[0] = size * cycle;
            thigh[1] = -size * cycle;
            // The leg swung back bends its knee most. At the peak of a run the rear knee is at 25
            // + 58.8 + 10 = 93.8°, the front one at 35°.
            for (int i = 0; i < 2; ++i) knee[i] = (run ? 25.0f : 6.0f) + 1.4f * std::max(0.0f, -thigh[i]) + 10;
            // Arms swing against the leg on their own side, at 80% of its angle.
            arm[0] = -0.8f * thigh[0];
            arm[1] = -0.8f * thigh[1];
            elbow[0] = elbow[1] = run ? 85.0f : 20.0f;
            // The absolute value lowers the hips twice a cycle, when the legs are furthest apart
            // and reach less far down.
            pelvis.y -= (run ? 0.05f : 0.02f) * std::fabs(cycle);
            lean = run ? 12.0f : 3.0f;
            break;
        }
        case FigureMove::Punch:
        case FigureMove::Blow: {
            // Rises from 0 to 1 at half time and falls back, so the arm returns to its guard. At
            // the peak the arm is at 87° with a straight elbow.
            const float reach = std::sin(kPi * t);
            // The right arm goes out level with the shoulder; the left guards the face.
            arm[0] = 25 + 62 * reach;
            elbow[0] = 95 * (1 - reach);
            spread[0] = 8 - 6 * reach;
            arm[1] = 60;
            elbow[1] = 110;
            spread[1] = 14;
            thigh[0] = -10;
            thigh[1] = 16;
            knee[0] = 14;
            knee[1] = 10;
            lean = 6 + 10 * reach;
            // Starts from the punch's stance and replaces just the striking arm and the lean.
            if (p.move == FigureMove::Blow) {
                arm[0] = 150 - 90 * reach;  // from overhead, down
                elbow[0] = 30;
                lean = 18 * reach;
            }
            break;
        }
        case FigureMove::Hit: {
            const float blow = std::sin(kPi * t);
            // A negative lean tips the chest backward, away from the front.
            lean = -22 * blow;
            arm[0] = arm[1] = -12 * blow;
            spread[0] = spread[1] = 10 + 30 * blow;
            elbow[0] = elbow[1] = 30;
            thigh[1] = 10 * blow;
            knee[1] = 15 * blow;
            break;
        }
        case FigureMove::Fall: {
            // Smoothstep eases both ends and, unlike the sines above, stays at 1, so the body
            // remains down. Half-way the hips are at 0.545 m and the pitch is -44°.
            const float e = t * t * (3 - 2 * t);
            // Negative pitch takes the head toward -z, so the figure lands on its back.
            bodyPitch = -88 * e;
            pelvis.y = kStandingHips + (0.14f - kStandingHips) * e;
            pelvis.z = -0.35f * e;
            spread[0] = spread[1] = 6 + 55 * e;
            arm[0] = arm[1] = 10 * e;
            elbow[0] = elbow[1] = 15;
            thigh[0] = 8 * e;
            knee[0] = 25 * e;
            legSpread = 2 + 10 * e;
            break;
        }
        case FigureMove::Seated:
        case FigureMove::Riding: {
            const bool bike = p.move == FigureMove::Riding;
            // A driver's object stands at the seat itself: the hips rest on it, the legs go down
            // into the footwell.
            pelvis.y = bike ? 0.14f : 0.1f;
            // Seated, thigh and knee are both 85°, so the shin's angle of 85 - 85 = 0 hangs
            // straight down. Riding gives 50 - 85 = -35°, shins slanting back.
            thigh[0] = thigh[1] = bike ? 50.0f : 85.0f;
            knee[0] = knee[1] = bike ? 85.0f : 85.0f;
            legSpread = bike ? 14.0f : 6.0f;
            lean = bike ? 22.0f : -8.0f;
            arm[0] = arm[1] = bike ? 55.0f : 60.0f;
            elbow[0] = elbow[1] = bike ? 20.0f : 35.0f;
            spread[0] = spread[1] = 10;
            break;
        }
        case FigureMove::PushUp: {
            // Face down on straight arms; the hips go down and up once a cycle, the feet stay put.
            const float up = 0.5f - 0.5f * std::cos(kTau * p.phase);
            pelvis.y = 0.3f + 0.14f * up;
            // Treats hips to feet as a straight bar leaning on the ground, so the pitch follows
            // from the hip height: about 74° at 0.30 m and 65° at 0.44 m.
            bodyPitch = std::acos(std::clamp((pelvis.y - 0.04f) / kStandingHips, 0.0f, 1.0f)) * kRadToDeg;
            plank = true;
            break;
        }
        case FigureMove::Jump: {
            // Zero at both ends, so the jump starts and ends in the standing pose, with the hips
            // raised 0.35 m in between.
            const float air = std::sin(kPi * t);
            pelvis.y += 0.35f * air;
            thigh[0] = thigh[1] = 35 * air;
            knee[0] = knee[1] = 70 * air;
            arm[0] = arm[1] = 40 * air;
            spread[0] = spread[1] = 25 * air;
            break;
        }
    }

    const Quat body = Quat::angleAxis(bodyPitch, {1, 0, 0});
    // The lean is applied within the body's frame: torso, head and arms follow both turns, while
    // the legs follow just the body's pitch.
    const Quat spine = body * Quat::angleAxis(lean, {1, 0, 0});
    auto inBody = [&](Vec3 local) { return pelvis + body * local; };
    auto inSpine = [&](Vec3 local) { return pelvis + spine * local; };

    // Legs.
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? 1.0f : -1.0f;
        const Vec3 hip = inBody({side * 0.1f * b, -0.03f, 0});
        const Vec3 kneeAt = hip + body * (hanging(thigh[i], legSpread, side) * kThigh);
        // Subtracting the knee angle folds the shin backward, the way a knee bends.
        const Vec3 ankle = kneeAt + body * (hanging(thigh[i] - knee[i], legSpread, side) * kShin);
        const float legWidth = 0.15f * b;
        // The skirt box hangs from the hips and does not follow raised thighs, so when sitting
        // they are drawn at full width in the dress's colour, which look.legs holds.
        if (!look.dress || p.move == FigureMove::Seated || p.move == FigureMove::Riding)
            limb(hip, kneeAt, legWidth, look.legs);
        else limb(hip, kneeAt, legWidth * 0.8f, look.skin);
        limb(kneeAt, ankle, legWidth * 0.85f, look.dress ? look.skin : look.legs);
        // Keeps the foot square to the shin. The sign is reversed because a positive turn about +x
        // carries a hanging limb backward.
        const Quat footTurn = body * Quat::angleAxis(-(thigh[i] - knee[i]), {1, 0, 0});
        add(Shape::Box, ankle + footTurn * Vec3{0, -kFoot / 2, 0.06f}, footTurn, {0.11f, kFoot, 0.26f}, look.shoes);
    }
    add(Shape::Box, inBody({0, 0.02f, 0}), body, {0.34f * b, 0.16f, 0.22f * b}, look.legs);

    // Torso, neck and head.
    const bool boss = look.role == FigureRole::Boss;
    const Vec3 chest = inSpine({0, kSpine * 0.5f + 0.02f, 0});
    const Color top = look.top;
    const float depth = (boss ? 0.27f : 0.23f) * b;  // front to back
    add(Shape::Box, chest, spine, {(boss ? 0.44f : 0.4f) * b, kSpine, depth}, top);
    // Bands are slightly larger than the chest box (0.41 against 0.4 wide, 0.24 against 0.23
    // deep), so they show outside it and do not share its surfaces.
    if (look.stripes)
        for (const float y : {0.14f, 0.3f})
            add(Shape::Box, inSpine({0, y, 0}), spine, {0.41f * b, 0.05f, 0.24f * b}, look.accent);
    if (look.role == FigureRole::Police)  // the white shirt at the collar and a band across the chest
        add(Shape::Box, inSpine({0, kSpine * 0.72f, 0.02f}), spine, {0.41f * b, 0.06f, 0.225f * b}, look.accent);
    if (look.role == FigureRole::Guard || look.role == FigureRole::Police)
        add(Shape::Box, inSpine({0, 0.06f, 0}), spine, {0.41f * b, 0.05f, 0.24f * b}, rgb(0x0c0c10));
    if (look.role == FigureRole::Gang)
        add(Shape::Box, inSpine({0, 0.34f, 0.01f}), spine, {0.41f * b, 0.07f, 0.235f * b}, look.accent);
    if (boss) {
        // A heavy man: a belly under the jacket, the jacket's skirt over the hips, its lapels open
        // on a dark shirt, a gold chain at the collar.
        add(Shape::Sphere, inSpine({0, 0.15f, 0.07f * b}), spine, {0.4f * b, 0.38f, 0.3f * b}, top);
        add(Shape::Box, inBody({0, -0.06f, 0}), body, {0.43f * b, 0.22f, 0.28f * b}, top);
        // The offsets 0.005, 0.012 and 0.02 from the chest's front stack shirt, lapels and chain
        // in that order. Equal offsets would make them compete for the same pixels.
        add(Shape::Box, inSpine({0, kSpine * 0.7f, depth / 2 + 0.005f}), spine, {0.11f, 0.26f, 0.02f}, look.accent);
        for (const float side : {-1.0f, 1.0f})
            add(Shape::Box, inSpine({side * 0.075f, kSpine * 0.7f, depth / 2 + 0.012f}),
                spine * Quat::angleAxis(side * 16.0f, {0, 0, 1}), {0.05f, 0.3f, 0.02f}, shade(top, 0.78f));
        add(Shape::Box, inSpine({0, kSpine * 0.86f, depth / 2 + 0.02f}), spine, {0.12f, 0.022f, 0.02f}, rgb(0xe2b94a));
    }
    if (look.apron) {  // bib and skirt, so the legs swing clear of it
        // The bib turns with the spine and the skirt with the hips, so leaning bends the apron at
        // the waist.
        add(Shape::Box, inSpine({0, 0.24f, depth / 2 + 0.01f}), spine, {0.34f * b, 0.4f, 0.02f}, rgb(0xeeeeea));
        add(Shape::Box, inBody({0, -0.1f, 0.13f * b}), body, {0.36f * b, 0.26f, 0.02f}, rgb(0xeeeeea));
    }
    if (look.dress) add(Shape::Box, inBody({0, -0.2f, 0}), body, {0.44f * b, 0.46f, 0.3f * b}, look.top);

    const float neckTop = kSpine + kNeck;
    const Vec3 head = inSpine({0, neckTop + kHead * 0.48f, 0.01f});
    limb(inSpine({0, kSpine - 0.02f, 0}), inSpine({0, neckTop + 0.02f, 0}), boss ? 0.15f : 0.11f, look.skin);
    add(Shape::Sphere, head, spine, {kHead * 0.86f, kHead, kHead * 0.92f}, look.skin);
    // Eyes, so a face is a face from the front (the boss's are behind his glasses).
    if (!boss)
        for (const float side : {-1.0f, 1.0f})
            add(Shape::Box, inSpine({side * 0.045f, neckTop + kHead * 0.52f, 0.105f}), spine, {0.03f, 0.025f, 0.02f},
                rgb(0x1a1410));
    crown_ = inSpine({0, neckTop + kHead, 0});
    if (look.cap) {
        add(Shape::Cylinder, inSpine({0, neckTop + kHead * 0.86f, 0}), spine, {0.25f, 0.09f, 0.26f}, look.top);
        add(Shape::Box, inSpine({0, neckTop + kHead * 0.74f, 0.15f}), spine, {0.2f, 0.02f, 0.11f}, rgb(0x0c0c10));
        if (look.role == FigureRole::Police)
            add(Shape::Cylinder, inSpine({0, neckTop + kHead * 0.78f, 0}), spine, {0.255f, 0.03f, 0.265f}, look.accent);
        // The cap's centre plus half its 0.09 height: 0.215 + 0.045 = 0.26 above the neck, 1 cm
        // over the bare crown.
        crown_ = inSpine({0, neckTop + kHead * 0.86f + 0.045f, 0});
    } else {
        // Set back from the head's centre so the face stays clear: the hair reaches z = 0.11 in
        // front, the skin 0.125.
        add(Shape::Sphere, inSpine({0, neckTop + kHead * 0.6f, -0.015f}), spine, {kHead * 0.92f, kHead * 0.8f, kHead},
            look.hair);
        if (look.role == FigureRole::Gang)
            add(Shape::Cylinder, inSpine({0, neckTop + kHead * 0.72f, 0}), spine, {0.235f, 0.05f, 0.245f}, look.accent);
    }
    if (look.longHair)
        add(Shape::Box, inSpine({0, neckTop + kHead * 0.25f, -0.09f}), spine, {0.22f, 0.3f, 0.06f}, look.hair);
    if (boss)  // dark glasses
        add(Shape::Box, inSpine({0, neckTop + kHead * 0.55f, 0.1f}), spine, {0.2f, 0.045f, 0.04f}, look.accent);

    // Arms.
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? 1.0f : -1.0f;
        const Vec3 shoulder = inSpine({side * 0.23f * b, kSpine - 0.05f, 0});
        Vec3 elbowAt, wrist;
        if (plank) {
            // Hands flat under the shoulders on the ground, elbows out to the sides.
            const Vec3 hand{shoulder.x + side * 0.06f, 0.05f, shoulder.z};
            elbowAt = bend(shoulder, hand, kUpperArm, kForearm, {side, 0, 0});
            // Measured from the elbow, so the forearm keeps its length even when the hand's spot
            // is out of reach.
            wrist = elbowAt + (hand - elbowAt).normalized() * kForearm;
        } else {
            elbowAt = shoulder + spine * (hanging(arm[i], spread[i], side) * kUpperArm);
            // Adding the elbow angle bends the forearm forward, opposite to the knee. At the start
            // of a punch it points at 25 + 95 = 120°, above level.
            wrist = elbowAt + spine * (hanging(arm[i] + elbow[i], spread[i] * 0.5f, side) * kForearm);
        }
        const Color sleeve = look.dress ? look.skin : top;
        limb(shoulder, elbowAt, 0.12f * b, sleeve);
        // Prisoners have short sleeves and the dress has none, so their forearms are skin.
        limb(elbowAt, wrist, 0.1f * b, look.role == FigureRole::Prisoner || look.dress ? look.skin : sleeve);
        const Vec3 along = (wrist - elbowAt).normalized();
        const Vec3 hand = wrist + along * 0.05f;
        add(Shape::Box, hand, upTo(along), {0.08f, 0.1f, 0.05f}, look.skin);
        if (i == 0) rightHand_ = hand;
    }
    hips_ = pelvis;

    // The figure's height is the look's, its feet on the ground.
    const float s = look.height / 1.8f;
    if (s != 1.0f) {
        for (std::size_t i = 0; i < count_; ++i) {
            parts_[i].centre = parts_[i].centre * s;
            parts_[i].size = parts_[i].size * s;
        }
        // These points were noted at the 1.8 m layout, so they need the same factor to stay on the
        // drawn body.
        crown_ = crown_ * s;
        rightHand_ = rightHand_ * s;
        hips_ = hips_ * s;
    }
}

}  // namespace cb
