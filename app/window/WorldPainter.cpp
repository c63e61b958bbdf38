/*
 * Draws the scene from primitive shapes, choosing for each renderer whether it stands for a
 * person, a vehicle, a coin or a plain solid. `paint` walks the view's renderers and sends each
 * down the first branch that fits, then draws the guide and finishes the scene. What must last
 * between frames, such as smoothed speed, stride, wheel turn and hit flash, is kept per object in
 * `tracked_`, and an entry whose `seen` equals `paints_` was drawn in this paint. That mark also
 * lets several renderers of one character share a single figure.
 */
#include "app/window/WorldPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "level/CoinsCollection.h"
#include "level/ZOLM_PathFinding.h"
#include "platform/anim/Animator.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/PlayerPunch.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/vehicle/BikeController.h"
#include "platform/kits/vehicle/VehicleController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/DrawView.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace cb {
namespace {

constexpr Color kUnpainted{0.6f, 0.6f, 0.6f, 1.0f};
constexpr Color kGunMetal{0.12f, 0.12f, 0.13f, 1.0f};
constexpr Color kBeam{1.0f, 0.78f, 0.2f, 0.22f};
constexpr Color kMarker{1.0f, 0.82f, 0.25f, 1.0f};
constexpr Color kCoinGold{0.91f, 0.72f, 0.14f, 1.0f};
constexpr float kFlashSeconds = 0.1f;
constexpr std::uint64_t kForgetAfter = 120;  // paints unseen

bool positive(Vec3 v) { return v.x > 0 && v.y > 0 && v.z > 0; }

// The move an animation state's name says, or none.
bool moveOfState(std::string_view name, FigureMove& move) {
    // Matching is by case-sensitive substring and the first match wins, so the order of the tests
    // matters: "HitFall" gives Hit, not Fall. A name with both "Car" and "Climb" fails the Car
    // test and goes on to Bike and Jump.
    auto is = [&](std::string_view word) { return name.find(word) != std::string_view::npos; };
    if (is("Push")) move = FigureMove::PushUp;
    else if (is("Blow")) move = FigureMove::Blow;
    else if (is("Jab") || is("Hook") || is("Uppercut") || is("Punch")) move = FigureMove::Punch;
    else if (is("Hit")) move = FigureMove::Hit;
    else if (is("Dead") || is("Die") || is("Fall")) move = FigureMove::Fall;
    else if (is("Car") && !is("Climb")) move = FigureMove::Seated;
    else if (is("Bike") && !is("Dismount")) move = FigureMove::Riding;
    else if (is("Jump")) move = FigureMove::Jump;
    else return false;
    return true;
}

// The shape and place the content gives a renderer: its object's collider, else a 1 m box.
// False when the object is scaled to nothing or inside out, or its collider has no size.
bool placeOf(const SceneObject& object, Shape& shape, Mat4& model, Vec3& size) {
    const Transform& t = object.transform();
    const Vec3 s = t.lossyScale();
    if (!positive(s)) return false;
    auto scaled = [&](Vec3 v) { return Vec3{v.x * s.x, v.y * s.y, v.z * s.z}; };
    // The collider's centre is scaled before it is turned, so an off-centre shape stays in place
    // on a scaled or rotated object.
    auto at = [&](Vec3 localCentre) { return t.position() + t.rotation() * scaled(localCentre); };
    if (const auto* box = object.getComponent<BoxCollider>()) {
        if (!positive(box->size())) return false;
        shape = Shape::Box;
        size = scaled(box->size());
        model = Mat4::trs(at(box->center()), t.rotation(), size);
        return true;
    }
    if (const auto* sphere = object.getComponent<SphereCollider>()) {
        if (sphere->radius() <= 0) return false;
        const float d = 2 * sphere->radius();
        shape = Shape::Sphere;
        // The diameter is scaled on each axis by itself, so an unevenly scaled sphere is drawn as
        // an ellipsoid.
        size = scaled({d, d, d});
        model = Mat4::trs(at(sphere->center()), t.rotation(), size);
        return true;
    }
    if (const auto* capsule = object.getComponent<CapsuleCollider>()) {
        if (capsule->radius() <= 0 || capsule->height() < 0) return false;
        const float d = 2 * capsule->radius();
        // A capsule lower than its own diameter is just a sphere, so the height never goes below
        // that.
        const float h = std::max(capsule->height(), d);
        shape = Shape::Capsule;
        size = scaled({d, h, d});
        // The model halves the height because the unit capsule is two metres tall, while `size`
        // keeps the full one: radius 0.3 and height 1.8 at scale 1 give a scale of 0.6, 0.9, 0.6
        // and a size of 0.6, 1.8, 0.6.
        model = Mat4::trs(at(capsule->center()), t.rotation(), scaled({d, h / 2, d}));
        return true;
    }
    shape = Shape::Box;
    size = s;
    model = Mat4::trs(t.position(), t.rotation(), s);
    return true;
}

// The colour of the renderer's first material; false when it names one the resources lack.
bool colourOf(const DrawnRenderer& r, const Resources* resources, Color& color, std::string_view& name) {
    color = kUnpainted;
    name = {};
    // Having no material is not a failure: the grey stands and the empty name lets the caller
    // choose a colour of its own, as paint does for coins and guns.
    if (r.materials.empty() || r.materials.front().name.empty()) return true;
    name = r.materials.front().name;
    if (!resources) return true;
    const MaterialInfo* m = resources->material(name);
    if (!m) return false;
    color = m->color;
    return true;
}

// The character a body renderer belongs to: its object, or the parent that animates it.
const SceneObject& characterOf(const SceneObject& bodyObject) {
    if (bodyObject.getComponent<Animator>()) return bodyObject;
    // Only the direct parent is asked; an Animator higher up is not found, and the body's own
    // object then counts as the character.
    if (const SceneObject* parent = bodyObject.parent(); parent && parent->getComponent<Animator>()) return *parent;
    return bodyObject;
}

// Where a character's feet are, in its own frame: the foot of its capsule, else its pivot.
float footOf(const SceneObject& character) {
    if (const auto* capsule = character.getComponent<CapsuleCollider>())
        return capsule->center().y - std::max(capsule->height(), 2 * capsule->radius()) / 2;
    return 0;
}

// The unit capsule is two metres tall, so a part's length is half its scale.
Mat4 partMatrix(const Mat4& root, const FigurePart& part) {
    const Vec3 scale = part.shape == Shape::Capsule ? Vec3{part.size.x, part.size.y / 2, part.size.z} : part.size;
    return root * Mat4::trs(part.centre, part.rotation, scale);
}

Quat yawOnly(Quat q) {
    // The forward direction is flattened onto the ground, which drops pitch and roll. Looking
    // almost straight up or down leaves nothing to normalise, so the identity is returned instead.
    const Vec3 f = q * Vec3{0, 0, 1};
    const Vec3 flat{f.x, 0, f.z};
    return flat.length() > 1e-4f ? Quat::lookRotation(flat.normalized()) : Quat{};
}

}  // namespace

// Together with the cap in `track`, this reserve keeps the list from reallocating while the game
// runs.
WorldPainter::WorldPainter() { tracked_.reserve(kMaxTracked); }

// Finds the object's entry by address or adds one, with `fresh` telling the caller to build what
// depends on the object. When the list is full, stale entries go first; if none is stale, the most
// recently added one gives way. A new entry starts with `last` at the present position, so its
// first measured speed is zero and not a leap from the origin.
WorldPainter::Tracked& WorldPainter::track(const SceneObject& object, bool& fresh) {
    fresh = false;
    for (Tracked& t : tracked_)
        if (t.object == &object) return t;
    if (tracked_.size() >= kMaxTracked) forgetStale();
    if (tracked_.size() >= kMaxTracked) tracked_.pop_back();  // never grows past its reserve
    fresh = true;
    tracked_.push_back(Tracked{});
    tracked_.back().object = &object;
    tracked_.back().last = object.transform().position();
    return tracked_.back();
}

void WorldPainter::forgetStale() {
    // An entry last seen at paint 10 is dropped by a sweep at paint 131 or later. Sweeps run every
    // 60 paints and whenever `track` finds the list full.
    std::erase_if(tracked_, [&](const Tracked& t) { return paints_ - t.seen > kForgetAfter; });
}

// Answers only for objects drawn in the latest paint. The pointer leads into `tracked_`, so use it
// before the next paint, which may move or drop entries.
const FigurePose* WorldPainter::poseOf(const SceneObject* object) const {
    for (const Tracked& t : tracked_)
        if (t.object == object && t.seen == paints_) return &t.pose;
    return nullptr;
}

bool WorldPainter::isGuideArrow(const SceneObject& object) const {
    const ZOLM_PathFinding* guide = ZOLM_PathFinding::instance();
    if (!guide) return false;
    for (const Ref<SceneObject>& a : guide->arrowList)
        if (a.get() == &object) return true;
    return false;
}

void WorldPainter::paint(Engine& engine, const DrawView& view, GlSceneRenderer& scene, Vec3 eye,
                         const SceneObject* eyeBody) {
    // Counted up before anything is drawn, so that `seen == paints_` can mean "already drawn in
    // this paint".
    ++paints_;
    // Entries are keyed by raw addresses. After a scene change a new object could sit at an old
    // address and inherit its speed and look, so the list is emptied.
    if (scene_ != &engine.scene()) {
        scene_ = &engine.scene();
        tracked_.clear();
    }
    if (paints_ % 60 == 0) forgetStale();
    figures_ = vehicles_ = cars_ = 0;
    const float dt = engine.time().deltaTime();
    const Resources* resources = Resources::of(engine);
    // Climbs the parents, so the whole subtree under the eye's body is left out. With no eye body
    // the loop does not run and nothing is skipped.
    auto partOfEyeBody = [eyeBody](const SceneObject* o) {
        for (; eyeBody && o; o = o->parent())
            if (o == eyeBody) return true;
        return false;
    };
    for (const DrawnRenderer& r : view.renderers()) {
        if (partOfEyeBody(r.object)) continue;
        Color color;
        std::string_view material;
        if (!colourOf(r, resources, color, material)) continue;
        const SceneObject& object = *r.object;
        const bool body = dynamic_cast<const SkinnedMeshRenderer*>(r.renderer) != nullptr;
        if (body) {
            if (!positive(object.transform().lossyScale())) continue;
            // Two skinned bodies of one character both arrive here with the same character object;
            // drawFigure tells the second from the first by the `seen` mark.
            drawFigure(engine, characterOf(object), r, true, scene, eye, dt);
            continue;
        }
        // An armed guard's parts hang under its kit damage; its body is drawn once, from there.
        if (const NpcDamage* damage = object.getComponentInParent<NpcDamage>();
            damage && &damage->object() != &object && !damage->object().getComponentInChildren<SkinnedMeshRenderer>()) {
            // Called for each such part, but only the first one in a paint draws the figure; the
            // others return early in drawFigure.
            drawFigure(engine, damage->object(), r, false, scene, eye, dt);
            // What it carries without a shape of its own (its gun) is held in the hand, gun sized.
            if (!object.getComponent<Collider>() && !damage->dead()) {
                const Transform& t = object.transform();
                scene.draw(Shape::Box, Mat4::trs(t.position(), t.rotation(), {0.07f, 0.13f, 0.42f}),
                           material.empty() ? kGunMetal : color);
                continue;
            }
        }
        if (object.getComponent<VehicleController>()) {
            drawVehicle(object, color, scene, dt);
            continue;
        }
        // A bike's only shape is its lean body's box: the bike is drawn from there, whole.
        if (const auto* bike = object.getComponentInParent<BikeController>(); bike && bike->leanBody() == &object) {
            drawVehicle(bike->object(), color, scene, dt);
            continue;
        }
        if (object.getComponent<CoinsCollection>()) {
            drawCoin(object, material.empty() ? kCoinGold : color, scene, static_cast<float>(engine.time().time()));
            continue;
        }
        Shape shape;
        Mat4 model;
        Vec3 size;
        // Objects with no positive scale or collider size are skipped, since they have no volume
        // to draw.
        if (!placeOf(object, shape, model, size)) continue;
        if (isGuideArrow(object)) continue;  // drawn as the guide, below
        // Ground is a box covering at least 100 square metres and thinner than it is wide or long.
        // A slab of 20 x 0.5 x 10 covers 200 and counts; a wall of 20 x 5 x 0.3 covers 6 and stays
        // plain.
        const bool ground = shape == Shape::Box && size.x * size.z >= 100 && size.y < size.x && size.y < size.z;
        scene.draw(shape, model, color, ground ? Surface::Ground : Surface::Plain);
    }
    drawGuide(scene, static_cast<float>(engine.time().time()), eye);
    // Comes last, once every shape and shadow of the frame has been handed over.
    scene.finish();
}

void WorldPainter::drawFigure(Engine& engine, const SceneObject& character, const DrawnRenderer& body,
                              bool bodyRenderer, GlSceneRenderer& scene, Vec3 eye, float dt) {
    bool fresh = false;
    Tracked& t = track(character, fresh);
    const Resources* resources = Resources::of(engine);
    Color color;
    std::string_view material;
    // The result can be ignored: paint has already dropped renderers whose material is missing, so
    // this only fetches the colour and name again.
    colourOf(body, resources, color, material);
    if (t.seen == paints_) {
        // The figure already stands for all of an armed guard's parts, so its further parts add
        // nothing.
        if (!bodyRenderer) return;
        // A second body on one character: its hat, in its own material, drawn as a cap.
        if (t.capDrawn || t.hidden) return;
        t.capDrawn = true;
        const float s = character.transform().lossyScale().y;
        scene.draw(Shape::Cylinder,
                   Mat4::trs(t.crown - Vec3{0, 0.05f * s, 0}, yawOnly(character.transform().rotation()),
                             Vec3{0.27f, 0.1f, 0.28f} * s),
                   color, Surface::Figure);
        return;
    }
    t.capDrawn = false;
    t.hidden = false;
    t.seen = paints_;

    // The look is rebuilt only for a new entry or another material name, not on every frame.
    const std::size_t hash = std::hash<std::string_view>{}(material);
    if (fresh || hash != t.materialHash) {
        t.materialHash = hash;
        t.look = FigureLook::of(material, color, character.name(), character.compareTag("Player"));
    }

    // Speed over the ground, smoothed so a frame's jitter does not flip the gait.
    const Transform& ct = character.transform();
    const Vec3 now = ct.position();
    // With no time passed, speed, stride and clock keep their values, which also avoids dividing
    // by zero.
    if (dt > 0) {
        const Vec3 moved{now.x - t.last.x, 0, now.z - t.last.z};
        const float distance = moved.length();
        const float measured = distance > 5.0f ? 0.0f : distance / dt;  // a jump in place is a teleport
        // At 60 frames a second each frame closes a sixth of the gap to the measured speed; from
        // 0.1 s a frame upwards the measured speed is taken whole.
        t.speed += (measured - t.speed) * std::min(1.0f, dt * 10.0f);
        // The stride counts gait cycles by distance and not by time, 1.5 m each when walking and
        // 2.4 m when running, so the legs keep up with the ground. Walking 3 m adds two cycles.
        t.stride += (distance > 5.0f ? 0.0f : distance) / (t.speed > 4.0f ? 2.4f : 1.5f);
        t.clock += dt;
        if (t.flash > 0) t.flash -= dt;
    }
    t.last = now;

    FigurePose pose;
    pose.speed = t.speed;
    // The animation state names the move; walking and standing are read from the speed.
    bool fromState = false;
    if (const Animator* animator = character.getComponent<Animator>(); animator && animator->hasGraph()) {
        const AnimationStateMachine& machine = animator->stateMachine();
        const auto state = machine.currentState();
        // The graph is compared as well as the index, because the same index in another graph is
        // another state.
        if (state && (machine.graph().get() != t.graph || *state != t.state)) {
            t.graph = machine.graph().get();
            t.state = *state;
            t.stateLoops = machine.graph()->states()[*state].loop;
            t.stateKnown = moveOfState(machine.currentStateName(), t.stateMove);
            // The clock now measures time since this state began.
            t.clock = 0;
            if (t.stateKnown && t.stateMove == FigureMove::Hit) t.flash = kFlashSeconds;
        }
        if (state && t.stateKnown) {
            fromState = true;
            pose.move = t.stateMove;
            const float n = machine.normalizedTime();
            // A looping state uses the fraction, so 2.25 gives 0.25; one that plays once is held
            // at its end pose.
            pose.phase = t.stateLoops ? n - std::floor(n) : std::clamp(n, 0.0f, 1.0f);
        }
    }
    if (const NpcDamage* damage = character.getComponent<NpcDamage>()) {
        // A negative stored value means no hit points were noted yet, so a guard seen for the
        // first time does not flash.
        if (t.hitPoints >= 0 && damage->hitPoints() < t.hitPoints) t.flash = kFlashSeconds;
        t.hitPoints = damage->hitPoints();
        if (damage->dead() || damage->ragdollActive()) {
            if (pose.move != FigureMove::Fall) {
                if (!fromState || t.stateMove != FigureMove::Fall) t.clock = std::min(t.clock, 0.0f);
                pose.move = FigureMove::Fall;
                pose.phase = std::clamp(t.clock / 0.9f, 0.0f, 1.0f);
                t.stateMove = FigureMove::Fall;
            }
            // Keeps the gait chosen from the speed further down from replacing the fall.
            fromState = true;
        }
    }
    if (const PlayerPunch* punch = character.getComponent<PlayerPunch>()) {
        // A negative `strike` means no punch is being shown; zero or more is its age in seconds.
        // This block follows the animation state and so overrides its move.
        if (punch->striking() && t.strike < 0) t.strike = 0;
        if (t.strike >= 0) {
            // Out while the fist is live, then back over as long again.
            const float live = std::max(punch->strikeSeconds(), 0.05f);
            // If the fist stops being live early, the age jumps to the start of the return, so the
            // arm does not stay out.
            if (!punch->striking() && t.strike < live) t.strike = live;
            pose.move = FigureMove::Punch;
            // With 0.2 s live the phase reaches 0.5 after 0.1 s, holds there until 0.2 s, then
            // runs on to 1 at 0.4 s.
            pose.phase = t.strike < live ? 0.5f * std::min(1.0f, t.strike / (live * 0.5f))
                                         : 0.5f + 0.5f * std::min(1.0f, (t.strike - live) / live);
            if (dt > 0) t.strike += dt;
            if (t.strike >= 2 * live && !punch->striking()) t.strike = -1;
            fromState = true;
        }
    }
    if (!fromState) {
        // Above 4 m/s it runs and above 0.25 it walks. Standing has no distance to count, so its
        // phase comes from the clock in a cycle of 3.2 s.
        pose.move = t.speed > 4.0f ? FigureMove::Run : t.speed > 0.25f ? FigureMove::Walk : FigureMove::Idle;
        pose.phase = pose.move == FigureMove::Idle ? t.clock / 3.2f - std::floor(t.clock / 3.2f)
                                                   : t.stride - std::floor(t.stride);
    }
    pose.flash = std::clamp(t.flash / kFlashSeconds, 0.0f, 1.0f);
    // Stored before the hidden test, so poseOf answers even for a figure that is not drawn.
    t.pose = pose;

    const float s = ct.lossyScale().y;
    const Vec3 feet = now + Vec3{0, footOf(character) * s, 0};
    const Quat facing = yawOnly(ct.rotation());
    // One `figure_` serves every character: this call fills it, and the crown, parts and hips read
    // below belong to this character only until the next call.
    figure_.pose(pose, t.look);
    // The viewer's own head is not drawn in front of its eye.
    t.crown = feet + facing * (figure_.crown() * s);
    const Vec3 head = t.crown - Vec3{0, 0.15f * s, 0};
    // A head within 0.6 m of the eye, scaled with the figure, hides the whole character. Its
    // shadow and its place in the count go too, and `hidden` stops a later hat from being drawn
    // alone.
    t.hidden = (head - eye).length() < 0.6f * s;
    if (t.hidden) return;
    const Mat4 root = Mat4::trs(feet, facing, {s, s, s});
    for (const FigurePart& part : figure_.parts())
        scene.draw(part.shape, partMatrix(root, part), part.color, Surface::Figure);
    const Vec3 hips = feet + facing * (figure_.hips() * s);
    // Stretches the shadow as the body goes down: at scale 1 its second extent grows from 0.45
    // upright to 1.05 lying flat.
    const float lying = pose.move == FigureMove::Fall ? pose.phase : pose.move == FigureMove::PushUp ? 1.0f : 0.0f;
    scene.shadow({hips.x, feet.y, hips.z}, facing, {0.45f * s, (0.45f + 0.6f * lying) * s}, 0.45f);
    ++figures_;
}

void WorldPainter::drawVehicle(const SceneObject& object, Color paint, GlSceneRenderer& scene, float dt) {
    const Transform& t = object.transform();
    const Vec3 s = t.lossyScale();
    if (!positive(s)) return;
    // Stands in for a vehicle without a box collider: roughly a car's size, with its underside at
    // the pivot.
    Vec3 centre{0, 0.7f, 0}, size{1.8f, 1.4f, 4.2f};
    if (const auto* box = object.getComponent<BoxCollider>()) {
        if (!positive(box->size())) return;
        centre = box->center();
        size = box->size();
    }
    const auto* controller = object.getComponent<VehicleController>();
    const bool bike = object.getComponent<BikeController>() != nullptr;
    bool fresh = false;
    Tracked& tracked = track(object, fresh);
    tracked.seen = paints_;
    VehiclePose pose;
    pose.bike = bike;
    if (controller) {
        pose.steer = std::clamp(controller->lastInputs().steer, -1.0f, 1.0f) * 30.0f;
        // The wheel radius follows the body height within bounds: 1.4 m gives 0.336 m. At 10 m/s a
        // frame of 1/60 s then turns the wheels about 28 degrees. The sum is wrapped at 360 so it
        // keeps its precision, and reversing turns it the other way.
        const float radius = std::clamp(size.y * 0.24f, 0.22f, 0.45f);
        tracked.wheelTurn = std::fmod(tracked.wheelTurn + controller->forwardSpeed() * dt / radius * kRadToDeg, 360.0f);
    }
    pose.wheelTurn = tracked.wheelTurn;
    vehicle_.pose(pose, centre, size, paint);
    const Mat4 root = Mat4::trs(t.position(), t.rotation(), s);
    const std::span<const FigurePart> parts = vehicle_.parts();
    // Relies on the glowing parts being last in the list: those before this index are drawn plain,
    // the rest as glow.
    const std::size_t solid = parts.size() - vehicle_.glowing();
    for (std::size_t i = 0; i < parts.size(); ++i)
        scene.draw(parts[i].shape, partMatrix(root, parts[i]), parts[i].color,
                   i < solid ? Surface::Plain : Surface::Glow);
    const Vec3 ground =
        t.position() + t.rotation() * Vec3{centre.x * s.x, (centre.y - size.y / 2) * s.y, centre.z * s.z};
    scene.shadow(ground, yawOnly(t.rotation()), {size.x * s.x * 0.62f, size.z * s.z * 0.56f}, 0.5f);
    if (!bike) {
        // Cars beyond the array are still drawn and counted but their places are not kept, so
        // `cars_` can be larger than the number of stored positions.
        if (static_cast<std::size_t>(cars_) < carsAt_.size())
            carsAt_[static_cast<std::size_t>(cars_)] = object.transform().position();
        ++cars_;
    }
    ++vehicles_;
}

void WorldPainter::drawCoin(const SceneObject& object, Color gold, GlSceneRenderer& scene, float time) {
    Shape shape;
    Mat4 model;
    Vec3 size;
    if (!placeOf(object, shape, model, size)) return;
    // A coin stands on its edge where its pick-up sphere is, turning and bobbing, its size the
    // sphere's, so it is what a player reaches for rather than a grey ball.
    const Vec3 centre{model.m[12], model.m[13], model.m[14]};
    // Six tenths of the shape's width or height, whichever is larger, up to 0.7 m: a sphere 1 m
    // wide gives a coin of 0.6 m.
    const float across = std::min(0.7f, std::max(size.x, size.y) * 0.6f);
    // The position shifts the phase so that neighbours do not move in step: coins 1 m apart along
    // x are 0.37 s apart, about 44 degrees of turn.
    const float phase = time + 0.37f * (centre.x + centre.z);
    // The right-hand turn acts first and tips the disc onto its edge; the spin about the vertical
    // follows. Swapped, the coin would not turn like one standing up.
    const Quat turn = Quat::angleAxis(std::fmod(phase * 120.0f, 360.0f), {0, 1, 0}) * Quat::angleAxis(90, {1, 0, 0});
    const Vec3 at = centre + Vec3{0, 0.08f * std::sin(phase * 2.5f), 0};
    scene.draw(Shape::Cylinder, Mat4::trs(at, turn, {across, across * 0.12f, across}), gold);
    // A narrower but slightly thicker disc, so it shows on both faces of the coin as a darker
    // centre.
    scene.draw(Shape::Cylinder, Mat4::trs(at, turn, {across * 0.7f, across * 0.14f, across * 0.7f}),
               Color{gold.r * 0.8f, gold.g * 0.8f, gold.b * 0.8f, 1}, Surface::Glow);
    const float floor = centre.y - size.y / 2;
    scene.shadow({centre.x, floor, centre.z}, {}, {across * 0.45f, across * 0.45f}, 0.3f);
}

void WorldPainter::drawGuide(GlSceneRenderer& scene, float time, Vec3 eye) {
    // Cleared before the early returns, so a paint without a guide does not report the last one's
    // target and legs.
    targetMarked_ = false;
    legCount_ = 0;
    const ZOLM_PathFinding* guide = ZOLM_PathFinding::instance();
    // The guide is reached through a global instance, so one that belongs to another scene is
    // ignored.
    if (!guide || &guide->object().scene() != scene_) return;
    // The arrows: chevrons a metre wide every 1.6 m along each leg, lifted off the ground.
    constexpr Color kArrow{1.0f, 0.62f, 0.12f, 1.0f};
    for (const Ref<SceneObject>& ref : guide->arrowList) {
        const SceneObject* a = ref.get();
        if (!a || !a->activeInHierarchy()) continue;
        const Transform& t = a->transform();
        // An arrow's own z scale is the length of its leg in metres, starting at its position and
        // running forward.
        const float leg = t.localScale().z;
        if (!(leg > 0)) continue;
        const Quat facing = yawOnly(t.rotation());
        // Legs beyond the array's size are drawn but not recorded.
        if (legCount_ < legs_.size()) legs_[legCount_++] = {t.position(), t.position() + facing * Vec3{0, 0, leg}};
        // A leg of 10 m gets 6 chevrons about 1.67 m apart, the first at 0.83 m. Even a short leg
        // gets one, and from 24 on the spacing widens instead of the count growing.
        const int count = std::clamp(static_cast<int>(leg / 1.6f), 1, 24);
        for (int i = 0; i < count; ++i) {
            const float along = (static_cast<float>(i) + 0.5f) * leg / static_cast<float>(count);
            const Vec3 at = t.position() + facing * Vec3{0, 0.06f, along};
            for (const float side : {-1.0f, 1.0f}) {
                const Quat arm = facing * Quat::angleAxis(side * 40.0f, {0, 1, 0});
                // Each arm is set back along its own direction by almost half its length, so the
                // two front ends meet at the chevron's point.
                const Vec3 centre = at + arm * Vec3{0, 0, -0.32f} + facing * Vec3{side * 0.0f, 0, 0};
                scene.draw(Shape::Box, Mat4::trs(centre, arm, {0.16f, 0.05f, 0.72f}), kArrow, Surface::Glow);
            }
        }
    }
    const SceneObject* target = guide->currentDestination.get();
    // The legs above are drawn whatever the destination; only the beam and marker need an active
    // guide and target.
    if (!guide->active || !target || !target->activeInHierarchy()) return;
    const Vec3 p = target->transform().position();
    // A beam to the sky seen across the level, and a turning marker bobbing over the spot. An
    // eye standing in the beam would see the whole view washed in it, so there the beam and its
    // ring give way to the marker alone.
    const float fromEye = Vec3{eye.x - p.x, 0, eye.z - p.z}.length();
    if (fromEye > 2.0f) {
        // The cylinder is centred 15 m up and 30 m tall, so its foot rests on the target's
        // position.
        scene.draw(Shape::Cylinder, Mat4::trs({p.x, p.y + 15.0f, p.z}, {}, {1.2f, 30.0f, 1.2f}), kBeam, Surface::Glow);
        scene.draw(Shape::Cylinder, Mat4::trs({p.x, p.y + 0.03f, p.z}, {}, {2.4f, 0.04f, 2.4f}),
                   Color{kBeam.r, kBeam.g, kBeam.b, 0.45f}, Surface::Glow);
    }
    // Tilted by 45 degrees first and then spun at 90 degrees a second, one turn every four
    // seconds.
    const Quat spin = Quat::angleAxis(std::fmod(time * 90.0f, 360.0f), {0, 1, 0}) * Quat::angleAxis(45, {0, 0, 1});
    const float bob = 0.15f * std::sin(time * 3.0f);
    scene.draw(Shape::Box, Mat4::trs({p.x, p.y + 3.0f + bob, p.z}, spin, {0.55f, 0.55f, 0.55f}), kMarker,
               Surface::Glow);
    targetMarked_ = true;
    targetAt_ = p;
}

}  // namespace cb
