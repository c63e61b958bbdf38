/*
 * Shows the game in an SDL window with an OpenGL 3.3 core context: events become game input,
 * engine frames are stepped, and the scene, the widgets and a few overlays are drawn. One frame
 * runs as poll, step, draw, present. Drawing refreshes the view, the canvas fit and the camera
 * matrix, and the next poll converts and hit-tests the mouse against them, so a click is judged by
 * what was last on screen. Object pointers kept from the view or a press hold only for the current
 * scene, so a change of scene has to refresh them.
 */
#include "app/window/GameWindow.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <optional>

#include "app/record/InputSink.h"
#include "app/window/PngCapture.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/ViewCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawnFrames.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace cb {
namespace {

constexpr Color kSky{0.42f, 0.55f, 0.68f, 1.0f};
constexpr Color kNoCamera{0.08f, 0.08f, 0.1f, 1.0f};
constexpr float kFontPixels = 40.0f;

std::optional<KeyCode> keyOf(SDL_Keycode key) {
    // Letters and digits map by offset, which relies on KeyCode keeping A to Z and Digit0 to
    // Digit9 in unbroken order: SDLK_c is 2 past SDLK_a and lands 2 past KeyCode::A.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (key - SDLK_0));
    switch (key) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftCtrl;
        case SDLK_RCTRL: return KeyCode::RightCtrl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return std::nullopt;
    }
}

// The camera of the moment (see ViewCamera.h), among those the view drew.
const DrawnCamera* cameraOf(Engine& engine, const DrawView& view) {
    const Camera* seen = viewCamera(engine);
    for (const DrawnCamera& c : view.cameras())
        if (c.camera == seen) return &c;
    // Falls back to the first drawn camera when the chosen one was not drawn; null means there is
    // none at all, which drawScene handles.
    return view.cameras().empty() ? nullptr : &view.cameras().front();
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& settings, std::string& why) {
    // The video subsystem doubles as the mark of an open window. The destructor quits it, so
    // another window can open once this one is gone.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        why = "a window is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Owned from here on, so an early return below runs the destructor, which takes down what has
    // been made so far. The two returns above come before this, and so leave an already open
    // window's subsystem alone.
    std::unique_ptr<GameWindow> w(new GameWindow());
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
    if (!w->window_) {
        why = std::string("no OpenGL window: ") + SDL_GetError();
        return nullptr;
    }
    w->gl_ = SDL_GL_CreateContext(w->window_);
    if (!w->gl_) {
        why = std::string("no OpenGL 3.3: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->gl_);
    // Epoxy gives ten times the major version plus the minor: 33 is 3.3, and 21 would be reported
    // as 2.1. It needs a current context to ask.
    if (epoxy_gl_version() < 33) {
        why = "no OpenGL 3.3: the display offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    // Held to the display's rate where it has one; the loop paces itself where it has not.
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    // An empty string means success; anything else is the reason handed to the caller.
    if (const std::string problem = w->scene_->create(); !problem.empty()) {
        why = problem;
        return nullptr;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ImGui's own is saved beside the game
    // The font joins the atlas before the first ImGui frame, because the OpenGL backend uploads
    // the atlas as a texture then.
    w->painter_.loadFont(*io.Fonts, WidgetPainter::kFontFile, kFontPixels);
    ImGui_ImplSDL2_InitForOpenGL(w->window_, w->gl_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Set only once the context and both backends are up, so the destructor of a window that
    // failed earlier does not shut down what never started.
    w->imgui_ = true;
    SDL_GL_GetDrawableSize(w->window_, &w->width_, &w->height_);
    if (settings.audio) w->audio_.open();
    return w;
}

// Goes roughly backwards through open: ImGui's renderer frees GL objects and so must go before the
// context, and the context before its window. The checks let it run on a window that was only
// partly opened.
GameWindow::~GameWindow() {
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    scene_.reset();  // its GL objects go while the context is still current
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The drawable is read back, not assumed: on a high-DPI display 1280 by 720 window units may be
// 2560 by 1440 pixels. fit_ follows only at the next draw.
void GameWindow::resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
}

Vec2 GameWindow::toWindow(Vec2 canvasPoint) const {
    // Window pixels of the drawable; the same as SDL's window units where there is no high-DPI.
    return fit_.toWindow(canvasPoint);
}

// SDL gives mouse positions in window units while fit_ works in drawable pixels. With a window 800
// units wide and a drawable of 1600 pixels, sx is 2 and x = 100 becomes 200 before the fit is
// applied. A window of zero size falls back to a scale of 1.
Vec2 GameWindow::toCanvas(float x, float y) const {
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    const float sx = windowW > 0 ? static_cast<float>(width_) / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(height_) / static_cast<float>(windowH) : 1.0f;
    return fit_.toCanvas({x * sx, y * sy});
}

void GameWindow::dragSlider(Vec2 at) {
    if (!pressedOn_) return;
    Slider* slider = pressedOn_->getComponent<Slider>();
    if (!slider || pressedRect_.size.x <= 0) return;
    // By the knob's track, as it is drawn: a press on the knob leaves the value where it is.
    const float share = WidgetPainter::sliderShare(pressedRect_, at.x);
    // The share is spread over the slider's range: from 10 to 20, a share of 0.25 gives 12.5.
    // pressedRect_ is the rectangle at the time of the press, so the drag keeps to it even when
    // the pointer leaves the slider.
    feedSlide(sink_, *slider, slider->minValue() + share * (slider->maxValue() - slider->minValue()));
}

void GameWindow::handle(const SDL_Event& event, Engine& engine) {
    Input& input = engine.input();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL repeats key-down events while a key is held; the game gets one press and one
            // release.
            if (event.key.repeat) break;
            if (auto key = keyOf(event.key.keysym.sym)) feedKey(sink_, input, *key, event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION: {
            const Vec2 at = toCanvas(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            feedPointerMove(sink_, input, at);
            if (pressedSlider_) dragSlider(at);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 at = toCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            feedPointerPress(sink_, input, at);
            // What lies under the press is remembered for later events: the object for the tap
            // test on release, the kind and rectangle for dragging. A press on nothing leaves
            // pressedOn_ null, which no hit on release can match.
            const DrawnWidget* hit = view_.hit(at);
            pressedOn_ = hit ? hit->object : nullptr;
            pressedSlider_ = hit && hit->kind == WidgetKind::Slider;
            if (hit) pressedRect_ = hit->rect;
            // Kept because a pointer match alone would not prove it is the same button: after a
            // change of scene a new object could sit at the old address.
            sceneOfPress_ = engine.scene().name();
            // A press on the track moves the value at once, without waiting for the first motion.
            if (pressedSlider_) dragSlider(at);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 at = toCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            feedPointerRelease(sink_, input, at);
            // A tap: released on the button it went down on, in the scene it went down in.
            const DrawnWidget* hit = view_.hit(at);
            if (hit && pressedOn_ == hit->object && hit->kind == WidgetKind::Button &&
                sceneOfPress_ == engine.scene().name())
                if (Button* button = hit->object->getComponent<Button>()) feedClick(sink_, *button);
            pressedOn_ = nullptr;
            pressedSlider_ = false;
            break;
        }
        case SDL_WINDOWEVENT:
            // Key releases made while another window has the focus do not arrive here, so without
            // this a held key would stay down.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) feedReleaseAll(sink_, input);
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SDL_GL_GetDrawableSize(window_, &width_, &height_);
            break;
        default: break;
    }
}

bool GameWindow::poll(Engine& engine) {
    // Kept in a member so that a steady frame reuses its room instead of allocating a copy.
    std::string& before = sceneBeforePoll_;
    before.assign(engine.scene().name());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return false;
        // Ctrl-Q closes the window as its close button does.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL))
            return false;
        handle(event, engine);
        // A click may have changed the scene: the view's pointers are then stale until redrawn.
        if (engine.scene().name() != before) {
            // Collected now and not at the next draw, because the next event in the queue may be
            // hit-tested against view_.
            view_.collect(engine);
            pressedOn_ = nullptr;
            pressedSlider_ = false;
        }
    }
    return true;
}

// For a scene changed outside poll, which only notices changes made by its own events. Call it
// before events are handled again, or view_ and pressedOn_ may point at objects of the old scene.
void GameWindow::sceneReplaced(Engine& engine) {
    view_.collect(engine);
    pressedOn_ = nullptr;
    pressedSlider_ = false;
}

void GameWindow::waitForEvents(std::chrono::steady_clock::duration most) {
    // Rounded up, since 0.4 ms cut down to 0 would return at once and leave the caller spinning.
    // The cap of 1000 ms also keeps the count within an int. The null event leaves whatever
    // arrives in the queue for poll.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(most).count();
    if (ms <= 0) return;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<decltype(ms)>(ms, 1000)));
}

// Does not draw, so a paced loop can call it several times for one picture. The sink is told after
// the engine frame has run, so input fed beforehand falls ahead of that step's mark.
void GameWindow::step(Engine& engine, double realDelta) {
    engine.runFrame(realDelta);
    if (sink_) sink_->stepped();
    audio_.update(engine);
}

// An empty drawable counts as not showing, as a minimised window does. The size is asked for
// afresh because width_ and height_ may date from an earlier draw or event.
bool GameWindow::showing() const {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w > 0 && h > 0;
}

// Runs exactly one fixed step per picture, with no pacing of its own. A closed window returns
// before the step, while a quit asked for by the game still gets its last frame shown.
bool GameWindow::frame(Engine& engine) {
    if (!poll(engine)) return false;
    step(engine, engine.settings().frameDelta);
    draw(engine);
    present();
    return !engine.quitRequested();
}

void GameWindow::drawScene(Engine& engine) {
    const DrawnCamera* camera = cameraOf(engine, view_);
    const float aspect = height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
    // Tells seenAt whether viewProjection_ belongs to this frame; without a camera the matrix is
    // left over from an earlier one.
    drewCamera_ = camera != nullptr;
    if (!camera) {
        scene_->begin(width_, height_, Mat4{}, kNoCamera);
        return;
    }
    const Camera& c = *camera->camera;
    const Transform& eye = camera->object->transform();
    // At least 1, so the far plane stays beyond the near plane at 0.1 and the projection's depth
    // range cannot collapse.
    const float farPlane = std::max(c.farClipPlane(), 1.0f);
    const Mat4 projection = c.orthographic() ? Mat4::orthographic(c.orthographicSize(), aspect, 0.1f, farPlane)
                                             : Mat4::perspective(c.fieldOfView(), aspect, 0.1f, farPlane);
    viewProjection_ = projection * Mat4::view(eye.position(), eye.rotation());
    scene_->begin(width_, height_, viewProjection_, kSky, eye.position(), std::min(farPlane, 220.0f));
    // A camera carried by a body (a first-person eye: under an object with a collider) sees out of
    // it, not its inside: the body and its parts are not drawn.
    const SceneObject* body = camera->object->parent();
    while (body && !body->getComponent<Collider>()) body = body->parent();
    // By now body is the nearest ancestor with a collider, leaving out the camera's own object, or
    // null when no ancestor has one.
    world_.paint(engine, view_, *scene_, eye.position(), body);
    fights_.paint(*scene_, eye.rotation());
}

void GameWindow::draw(Engine& engine) {
    // The counter is looked up once per engine. A changed serial means another engine, for which
    // the cached pointer would be wrong.
    if (countedFor_ != engine.serial()) {
        drawn_ = engine.service<DrawnFrames>();
        if (!drawn_) drawn_ = &engine.provide(std::make_shared<DrawnFrames>());
        countedFor_ = engine.serial();
    }
    drawn_->count();
    SDL_GL_MakeCurrent(window_, gl_);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Comes before the rest: the camera, the canvas size, the widgets and the hover test are all
    // taken from this collection.
    view_.collect(engine);
    fights_.update(engine);
    drawScene(engine);
    // Every canvas is laid out on the first one's fit, so they line up with each other.
    const Vec2 canvasSize = view_.canvases().empty() ? Vec2{1920, 1080} : view_.canvases().front().rect.size;
    // Set before the hover test, because toCanvas goes through fit_. With no canvas, 1920 by 1080
    // is assumed.
    fit_ = CanvasFit::of(canvasSize, width_, height_);
    int mouseX = 0, mouseY = 0;
    SDL_GetMouseState(&mouseX, &mouseY);
    const DrawnWidget* hovered = view_.hit(toCanvas(static_cast<float>(mouseX), static_cast<float>(mouseY)));
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    maps_.prepare(engine);
    // The background list lies under the foreground list used below, so the banner and the notice
    // cover the widgets.
    painter_.paint(*ImGui::GetBackgroundDrawList(), view_.widgets(), fit_, hovered, &maps_);
    if (sink_ && *sink_->banner()) {
        // A red dot and the sink's words in the top left corner, over everything the game draws.
        ImDrawList& over = *ImGui::GetForegroundDrawList();
        // At a height of 720, r is 9: the dot is centred at 18, 18 and the text, 18 pixels high,
        // starts at x = 31.5. Below 480 the minimum of 6 holds.
        const float r = std::max(6.0f, static_cast<float>(height_) / 80.0f);
        over.AddCircleFilled({2 * r, 2 * r}, r, IM_COL32(220, 30, 30, 255));
        over.AddText(nullptr, 2 * r, {3.5f * r, r}, IM_COL32(255, 255, 255, 255), sink_->banner());
    }
    if (!notice_.empty()) {
        // Below the banner, on a dark band so it reads over any scene.
        ImDrawList& over = *ImGui::GetForegroundDrawList();
        // At a height of 720 the text is 18 pixels high and starts at y = 54, clear of the banner,
        // which ends at 27.
        const float size = std::max(12.0f, static_cast<float>(height_) / 40.0f);
        const ImVec2 at{size, 3 * size};
        const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, notice_.c_str());
        over.AddRectFilled({at.x - 6, at.y - 4}, {at.x + extent.x + 6, at.y + extent.y + 4}, IM_COL32(0, 0, 0, 190));
        over.AddText(nullptr, size, at, IM_COL32(255, 235, 160, 255), notice_.c_str());
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Projects a world point to where the mouse would have to be to point at it, using the last drawn
// camera. Points outside the window still give a position.
std::optional<Vec2> GameWindow::seenAt(Vec3 p) const {
    if (!drewCamera_) return std::nullopt;
    const auto& m = viewProjection_.m;
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Under a perspective camera w is the distance in front of the eye; dividing by zero or a
    // negative w would give a meaningless or mirrored place.
    if (w <= 1e-4f) return std::nullopt;
    // Drawable pixels to window units, as SDL's events count them.
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    const float sx = width_ > 0 ? static_cast<float>(windowW) / static_cast<float>(width_) : 1.0f;
    const float sy = height_ > 0 ? static_cast<float>(windowH) / static_cast<float>(height_) : 1.0f;
    // From -1..1 to window units, with y turned over because the window counts downwards: in an
    // 800 by 600 window, x / w = 0.5 and y / w = 0.5 give 600, 150.
    return Vec2{(x / w * 0.5f + 0.5f) * static_cast<float>(width_) * sx,
                (0.5f - y / w * 0.5f) * static_cast<float>(height_) * sy};
}

// With vsync on, the swap may block until the display is ready, which holds the calling loop to
// its rate.
void GameWindow::present() { SDL_GL_SwapWindow(window_); }

std::string GameWindow::capture(const std::filesystem::path& file) const {
    // The back buffer holds the frame just drawn until the next swap.
    glReadBuffer(GL_BACK);
    return captureFramebufferPng(file, width_, height_);
}

}  // namespace cb
