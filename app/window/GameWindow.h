#pragma once
// The window front end: SDL2 + OpenGL 3.3 + Dear ImGui over the drawing seam. It turns the
// keyboard and mouse into the engine's input, runs engine frames, and draws what the drawing view
// shows: the 3D scene through the camera of the moment, then every canvas's widgets at their
// rectangles, the canvas scaled to fit the window and centred (so resizing keeps the layout, with
// bars at the sides or top). How many frames run per frame drawn is the caller's pacing (see
// FramePacer.h); `frame` is one of each, for tests and the benchmark.
//
// - The mouse stands in for a finger: its position goes to the input in canvas units, a left
//   press and release on the same button clicks it, a press on a slider drags its value.
// - `open` says why it cannot (no display, no OpenGL 3.3) and returns null; the caller falls back
//   to the terminal. No audio device is not a refusal: the window plays in silence and says so.
// - `hidden` makes a window that is never shown, for tests and the benchmark.
// - Each frame drawn is counted in the engine's `DrawnFrames`, which the window provides.
// - A minimised window, or one with no pixels, is not `showing`: a loop runs the game on without
//   drawing it.
// - Main thread only; one window per process.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/window/FighterBars.h"
#include "app/window/GlSceneRenderer.h"
#include "app/window/LevelMapView.h"
#include "app/window/WidgetPainter.h"
#include "app/window/WindowAudio.h"
#include "app/window/WorldPainter.h"
#include "platform/render/DrawView.h"

struct SDL_Window;
union SDL_Event;

namespace cb {

class DrawnFrames;
class Engine;
class InputSink;

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool hidden = false;
    bool vsync = true;  // wait for the display's rate (off for the benchmark)
    bool audio = true;
    std::string title = "Cellblock";
};

class GameWindow {
public:
    // Null and `why` set when no window can be opened.
    static std::unique_ptr<GameWindow> open(const WindowSettings& settings, std::string& why);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Handles waiting events, runs one engine frame and draws it. False once the window was closed.
    bool frame(Engine& engine);
    // Handles the events waiting. False once the window was closed.
    bool poll(Engine& engine);
    // Waits at most `most` for an event to arrive (without taking it).
    void waitForEvents(std::chrono::steady_clock::duration most);
    // One engine frame of `realDelta` seconds, and the sounds it started.
    void step(Engine& engine, double realDelta);
    // Whether there is anything to draw into: not minimised, at least one pixel.
    bool showing() const;
    // Draws what the engine shows now, without running a frame or reading events.
    void draw(Engine& engine);
    void present();
    // Writes the last drawn frame to a PNG; empty on success, otherwise why not.
    std::string capture(const std::filesystem::path& file) const;

    // The window's drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    void resize(int width, int height);
    // Where a canvas point lands in the window, in window pixels (for tests that click).
    Vec2 toWindow(Vec2 canvasPoint) const;
    const std::string& audioStatus() const { return audio_.status(); }
    // Every input goes to the engine through `sink` (a recording; see app/record/InputSink.h),
    // and its banner shows in a corner. Null: straight to the engine. Not owned.
    void setInputSink(InputSink* sink) { sink_ = sink; }
    // Lines shown over the game in the top left corner until replaced (empty: none).
    void setNotice(std::string text) { notice_ = std::move(text); }
    // The scene was built again under the same name: what the window knew of it is dropped.
    void sceneReplaced(Engine& engine);
    int sceneDraws() const { return scene_->drawCount(); }
    const WorldPainter& world() const { return world_; }
    const FighterBars& fighterBars() const { return fights_; }
    const LevelMapView& maps() const { return maps_; }
    // Where a world point was seen in the frame last drawn, in window pixels; none when it lay
    // behind the eye or no camera drew the frame.
    std::optional<Vec2> seenAt(Vec3 world) const;

private:
    GameWindow() = default;
    void handle(const SDL_Event& event, Engine& engine);
    Vec2 toCanvas(float x, float y) const;
    void drawScene(Engine& engine);
    void dragSlider(Vec2 at);

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;  // SDL_GLContext
    bool imgui_ = false;
    int width_ = 0, height_ = 0;
    std::unique_ptr<GlSceneRenderer> scene_ = std::make_unique<GlSceneRenderer>();
    WidgetPainter painter_;
    WorldPainter world_;
    LevelMapView maps_;
    FighterBars fights_;
    Mat4 viewProjection_;  // of the camera the scene was last drawn through
    bool drewCamera_ = false;
    WindowAudio audio_;
    DrawView view_;
    // Canvas fit of the frame last drawn: window pixels per canvas unit and the offset.
    CanvasFit fit_;
    // The press that is held: the button or slider it began on, found by object.
    const SceneObject* pressedOn_ = nullptr;
    bool pressedSlider_ = false;
    WidgetBox pressedRect_;
    std::string sceneOfPress_;  // a press does not carry over into another scene
    // The counter of the engine last drawn, provided to it on the first draw.
    std::string sceneBeforePoll_;   // the scene a poll began in
    std::uint64_t countedFor_ = 0;  // the serial of the engine `drawn_` belongs to
    DrawnFrames* drawn_ = nullptr;
    InputSink* sink_ = nullptr;
    std::string notice_;
};

}  // namespace cb
