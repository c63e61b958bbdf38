// A picture of every level in play, taken in the window from the level's own walkthrough: the
// walkthrough's `win` plays as it stands up to the moment docs/levels/moments.txt names for the
// level (some seconds into one of its commands), and the frame drawn then, HUD and all, is the
// level's picture. Each picture must show the player and must not be flat:
//
// - The player of the moment (the active object tagged "Player"; seated in a car or carried in a
//   van, what carries them) projects through the view camera onto the screen, and its figure is
//   drawn there: the same frame drawn with its renderers switched off differs around that point.
//   `expect seen` holds for it (nothing solid stands between the eye and the figure). A level
//   seen through the player's own eyes has no figure to show and is judged by its picture only.
// - The picture holds many colours and edges: a clear colour with a few flat shapes fails.
//
// CELLBLOCK_LEVEL_PICTURES=FOLDER keeps the pictures there (scripts/level-pictures.sh writes
// docs/levels); without it they go to a scratch folder that is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/GameHost.h"
#include "app/scenario/ExpectationChecker.h"
#include "app/scenario/RefResolver.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScriptParser.h"
#include "app/window/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/kits/vehicle/VehicleController.h"
#include "platform/kits/vehicle/ViewCamera.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include "tests/app/window/WindowTestSupport.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

const fs::path kSource{CELLBLOCK_SOURCE_DIR};

using windowtest::colours;
using windowtest::Picture;

int luma(const unsigned char* c) { return (c[0] * 3 + c[1] * 6 + c[2]) / 10; }

// The share of pixels on an edge: a step in brightness to the right or below of more than a few
// levels. Flat shapes on a clear colour have edges only along their outlines.
double edges(const Picture& p) {
    if (p.width < 2 || p.height < 2) return 0;
    std::size_t count = 0;
    for (int y = 0; y + 1 < p.height; ++y)
        for (int x = 0; x + 1 < p.width; ++x) {
            const int here = luma(p.at(x, y));
            if (std::abs(here - luma(p.at(x + 1, y))) > 12 || std::abs(here - luma(p.at(x, y + 1))) > 12) ++count;
        }
    return static_cast<double>(count) / (static_cast<double>(p.width - 1) * static_cast<double>(p.height - 1));
}

// When a level's picture is taken: `seconds` of play into the first command of its `win` whose
// line holds `command`.
struct Moment {
    double seconds = 1;
    std::string command;
};

struct Moments {
    std::map<std::string, Moment> at;
    std::set<std::string> bare;  // levels whose place is not built yet: flatness is told, not failed
};

Moments readMoments() {
    Moments moments;
    std::ifstream in(kSource / "docs/levels/moments.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string level;
        Moment m;
        if (!(words >> level)) continue;
        if (level == "bare") {
            if (words >> level) moments.bare.insert(level);
            continue;
        }
        if (!(words >> m.seconds)) continue;
        std::getline(words >> std::ws, m.command);
        moments.at[level] = m;
    }
    return moments;
}

std::vector<std::string> levels() {
    std::vector<std::string> names;
    for (int i = 0; i <= 20; ++i) names.push_back((i < 10 ? "story-0" : "story-") + std::to_string(i));
    for (int i = 0; i <= 9; ++i) names.push_back("escape-" + std::to_string(i));
    return names;
}

bool within(const SceneObject& object, const SceneObject& ancestor) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

// What was found at the moment of the picture.
struct Sighting {
    bool taken = false;
    std::string captureError;
    bool firstPerson = false;  // seen through the player's own eyes
    std::string cameraPath;
    std::string figurePath;  // what shows the player: the player, or what carries them
    bool onScreen = false;
    int x = 0, y = 0, box = 0;  // the player's middle in window pixels, the box judged around it
    double figureShare = 0;     // of the box's pixels that change when the figure is not drawn
    std::string seen;           // empty when `expect seen` holds for the figure, else what it got
    Picture picture;
};

// An engine system that takes the picture at the end of the frame `frames` frames after it was
// added, or when asked at once. `hideFigure` takes it with the player's figure not drawn, to show
// that the checks see the difference.
class PictureTaker : public EngineSystem {
public:
    PictureTaker(Engine& engine, PrefStore& prefs, GameWindow& window, fs::path file, fs::path scratch, int frames,
                 bool hideFigure)
        : engine_(engine), prefs_(prefs), window_(window), file_(std::move(file)), scratch_(std::move(scratch)),
          left_(frames), hideFigure_(hideFigure) {}
    void endOfFrame() override {
        if (!sighting_.taken && --left_ <= 0) take();
    }
    void take() {
        std::vector<Renderer*> hidden;
        if (hideFigure_)
            if (SceneObject* figure = figureOf(playerOfTheMoment())) {
                figure->getComponentsInChildren<Renderer>(hidden);
                std::erase_if(hidden, [](Renderer* r) { return !r->enabled(); });
            }
        for (Renderer* r : hidden) r->setEnabled(false);
        takeNow();
        for (Renderer* r : hidden) r->setEnabled(true);
    }
    const Sighting& sighting() const { return sighting_; }

private:
    // Seated in a car or carried in a van, the player shows as what carries them.
    // A driver sits inside the cabin, where the car's body hides most of the figure: the car is
    // what shows them.
    static SceneObject* figureOf(SceneObject* player) {
        for (SceneObject* o = player; o; o = o->parent())
            if (o->getComponent<VehicleController>()) return o;
        while (player && !drawsSomething(*player)) player = player->parent();
        return player;
    }
    void takeNow() {
        sighting_.taken = true;
        window_.draw(engine_);
        sighting_.captureError = window_.capture(file_);
        window_.present();
        if (!sighting_.captureError.empty()) return;
        sighting_.picture = windowtest::loadPicture(file_);
        SceneObject* player = playerOfTheMoment();
        const Camera* camera = viewCamera(engine_);
        if (!player || !camera) {
            sighting_.seen = !player ? "no active object tagged Player" : "no camera renders";
            return;
        }
        sighting_.cameraPath = camera->object().path();
        const Transform& eye = camera->object().transform();
        Vec3 middle = player->transform().position();
        if (const Collider* body = player->getComponent<Collider>()) middle = body->boundsCentre();
        sighting_.firstPerson =
            within(camera->object(), *player) && distance(eye.position(), player->transform().position()) < 2.0f;
        if (sighting_.firstPerson) return;
        SceneObject* figure = hideFigure_ ? player : figureOf(player);
        if (!figure) {
            sighting_.seen = player->path() + " draws nothing, nor does anything carrying it";
            return;
        }
        sighting_.figurePath = figure->path();
        middle = figure->transform().position();
        if (const Collider* body = figure->getComponent<Collider>()) middle = body->boundsCentre();
        sighting_.seen = seen(*figure);

        const Vec3 local = eye.inverseTransformDirection(middle - eye.position());
        const float w = static_cast<float>(window_.width()), h = static_cast<float>(window_.height());
        const float halfHeight = camera->orthographic()
                                     ? std::abs(camera->orthographicSize())
                                     : local.z * std::tan(camera->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
        if (local.z <= 0.1f || halfHeight <= 0) return;
        const float sx = local.x / (halfHeight * w / h), sy = local.y / halfHeight;
        sighting_.x = static_cast<int>((sx + 1) * 0.5f * w);
        sighting_.y = static_cast<int>((1 - sy) * 0.5f * h);
        sighting_.onScreen = std::abs(sx) < 1 && std::abs(sy) < 1;
        if (!sighting_.onScreen) return;
        // A box as tall as half the figure (a figure is about 1.8 m), at least a few pixels.
        sighting_.box = std::clamp(static_cast<int>(0.9f / (2 * halfHeight) * h), 6, window_.height() / 2);

        // The same frame without the player's figure: what changes around its middle is the figure.
        std::vector<Renderer*> drawn;
        figure->getComponentsInChildren<Renderer>(drawn);
        std::erase_if(drawn, [](Renderer* r) { return !r->enabled(); });
        for (Renderer* r : drawn) r->setEnabled(false);
        window_.draw(engine_);
        const std::string why = window_.capture(scratch_);
        for (Renderer* r : drawn) r->setEnabled(true);
        if (!why.empty()) {
            sighting_.captureError = why;
            return;
        }
        const Picture without = windowtest::loadPicture(scratch_);
        const Picture& with = sighting_.picture;
        if (without.rgb.size() != with.rgb.size()) return;
        std::size_t inBox = 0, changed = 0;
        for (int y = std::max(0, sighting_.y - sighting_.box);
             y <= std::min(with.height - 1, sighting_.y + sighting_.box); ++y)
            for (int x = std::max(0, sighting_.x - sighting_.box);
                 x <= std::min(with.width - 1, sighting_.x + sighting_.box); ++x) {
                ++inBox;
                const unsigned char *a = with.at(x, y), *b = without.at(x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) ++changed;
            }
        sighting_.figureShare = inBox ? static_cast<double>(changed) / static_cast<double>(inBox) : 0;
    }
    // The player of the moment: the active object tagged "Player" (the player, or the prisoner
    // hidden in a van or a boat).
    SceneObject* playerOfTheMoment() const {
        std::vector<Collider*> bodies;
        engine_.scene().findAll<Collider>(bodies, true);
        for (Collider* body : bodies)
            if (body->object().tag() == "Player" && body->object().activeInHierarchy()) return &body->object();
        return nullptr;
    }
    static bool drawsSomething(const SceneObject& object) {
        std::vector<Renderer*> renderers;
        object.getComponentsInChildren<Renderer>(renderers);
        return std::any_of(renderers.begin(), renderers.end(), [](const Renderer* r) { return r->visible(); });
    }
    // The scenario language's own judgement of `expect seen`.
    std::string seen(const SceneObject& figure) {
        const auto parsed = scenario::parseScript("expect seen \"" + figure.path() + "\"\n", "picture.cbs");
        if (!parsed.ok() || parsed.script.commands.empty()) return "expect seen could not be parsed";
        const auto* expect = std::get_if<scenario::Expect>(&parsed.script.commands[0].body);
        if (!expect) return "expect seen is not an expectation";
        LogCapture log;
        scenario::RefResolver refs(engine_);
        scenario::ExpectationChecker checker(engine_, prefs_, refs, log);
        const scenario::Outcome outcome = checker.check(expect->what);
        return outcome.code == kScenarioPassed ? std::string() : outcome.got;
    }

    Engine& engine_;
    PrefStore& prefs_;
    GameWindow& window_;
    fs::path file_, scratch_;
    int left_;
    bool hideFigure_;
    Sighting sighting_;
};

// What one level's play to its moment found.
struct Played {
    Sighting sighting;
    std::string command;  // the command the picture was taken in
    double seconds = 0;
    bool bare = false;  // its place is not built yet
};

class LevelPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WindowSettings ws;
        ws.audio = false;
        ws.vsync = false;
        window_ = GameWindow::open(ws, why_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
        hosts_.clear();
        std::error_code ec;
        fs::remove_all(scratch(), ec);
    }
    static fs::path scratch() {
        return fs::temp_directory_path() / ("cellblock-level-pictures-" + std::to_string(::getpid()));
    }
    static fs::path folder() {
        const char* dir = std::getenv("CELLBLOCK_LEVEL_PICTURES");
        return dir ? fs::path(dir) : scratch();
    }

    // Plays `level`'s walkthrough to its moment and takes the picture there (without the player's
    // figure when `hideFigure`), as FOLDER/LEVEL.png.
    static void play(const std::string& level, bool hideFigure, Played& out);

    static GameWindow* window_;
    static std::string why_;
    static std::vector<std::unique_ptr<GameHost>> hosts_;
};

class LevelPictures : public LevelPlay, public ::testing::WithParamInterface<std::string> {};

GameWindow* LevelPlay::window_ = nullptr;
std::string LevelPlay::why_;
std::vector<std::unique_ptr<GameHost>> LevelPlay::hosts_;

void LevelPlay::play(const std::string& level, bool hideFigure, Played& out) {
    const fs::path walkthrough = kSource / "content/walkthroughs" / (level + ".cbs");
    auto parsed = scenario::parseScriptFile(walkthrough.string());
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front().str();
    scenario::Script& script = parsed.script;
    const auto win = std::find_if(script.definitions.begin(), script.definitions.end(),
                                  [](const scenario::Definition& d) { return d.name == "win"; });
    ASSERT_NE(win, script.definitions.end()) << walkthrough << " defines no win";
    ASSERT_FALSE(win->commands.empty());

    // The moment: the named command, or (a walkthrough rewritten since the moment was chosen) the
    // middle one, so the picture is still taken and the checks below still judge it.
    const auto moments = readMoments();
    Moment moment;
    if (const auto m = moments.at.find(level); m != moments.at.end()) moment = m->second;
    std::size_t at = win->commands.size() / 2;
    const auto named = std::find_if(win->commands.begin(), win->commands.end(), [&](const scenario::Command& c) {
        return !moment.command.empty() && c.text.find(moment.command) != std::string::npos;
    });
    if (named != win->commands.end()) at = static_cast<std::size_t>(named - win->commands.begin());
    else
        std::cout << level << ": no command of win holds \"" << moment.command << "\"; the picture is taken in "
                  << win->commands[at].text << '\n';

    // The set-up, then `win` up to the moment's command; then that command alone.
    scenario::Script before = script;
    const auto doWin = std::find_if(before.commands.begin(), before.commands.end(),
                                    [](const scenario::Command& c) { return c.text == "do win"; });
    ASSERT_NE(doWin, before.commands.end()) << walkthrough << " never does win";
    before.commands.erase(doWin + 1, before.commands.end());
    auto& beforeWin = before.definitions[static_cast<std::size_t>(win - script.definitions.begin())];
    beforeWin.commands.resize(at);
    scenario::Script during = script;
    during.commands = {win->commands[at]};

    GameHostSettings settings;
    GameHostOpening opening = GameHost::open(settings);
    ASSERT_TRUE(opening.host) << opening.contentErrors.str() << opening.storeRefusal;
    // The window knows an engine by its address: each level's game lives to the end of the run,
    // so no later one is made where an earlier one was.
    hosts_.push_back(std::move(opening.host));
    GameHost& host = *hosts_.back();
    Engine& engine = host.engine();
    PrefStore& prefs = host.prefs();
    ASSERT_TRUE(host.start());
    window_->sceneReplaced(engine);

    ScenarioRunner runner(engine, prefs);
    const ScenarioResult played = runner.run(before);
    ASSERT_EQ(played.exitCode, kScenarioPassed) << played.message;

    std::error_code ec;
    fs::create_directories(folder(), ec);
    fs::create_directories(scratch(), ec);
    const fs::path file = hideFigure ? scratch() / (level + "-without-figure.png") : folder() / (level + ".png");
    const int frames = std::max(1, static_cast<int>(std::lround(moment.seconds / engine.settings().frameDelta)));
    PictureTaker taker(engine, prefs, *window_, file, scratch() / "without-player.png", frames, hideFigure);
    engine.addSystem(taker);
    ScenarioRunner on(engine, prefs);
    const ScenarioResult going = on.run(during);
    if (!taker.sighting().taken) {
        EXPECT_EQ(going.exitCode, kScenarioPassed) << going.message;
        taker.take();
    }
    engine.removeSystem(taker);

    out.sighting = taker.sighting();
    out.command = win->commands[at].text;
    out.seconds = moment.seconds;
    out.bare = moments.bare.count(level) > 0;
}

#define CELLBLOCK_NEEDS_WINDOW()                                                                                     \
    if (!window_) {                                                                                                  \
        if (why_.rfind("no display", 0) == 0) GTEST_SKIP() << "no display server could be started (" << why_ << ")"; \
        FAIL() << why_;                                                                                              \
    }

TEST_P(LevelPictures, ShowsThePlayerInPlayAndIsNotFlat) {
    CELLBLOCK_NEEDS_WINDOW();
    const std::string level = GetParam();
    Played played;
    ASSERT_NO_FATAL_FAILURE(play(level, false, played));
    const Sighting& s = played.sighting;
    ASSERT_EQ(s.captureError, "");
    ASSERT_EQ(s.picture.width, window_->width());
    const std::size_t colourCount = colours(s.picture);
    const double edgeShare = edges(s.picture);
    std::cout << level << ": " << played.command << " +" << played.seconds << " s; " << colourCount << " colours, "
              << edgeShare * 100 << "% edges; camera " << s.cameraPath << (s.firstPerson ? " (the player's eyes)" : "")
              << "; " << s.figurePath << " at (" << s.x << ", " << s.y << "), " << s.figureShare * 100
              << "% of its box is the figure\n";
    const bool flat = colourCount <= 32 || edgeShare <= 0.003;
    if (played.bare) {
        if (flat) std::cout << level << ": flat, its place not built yet (docs/levels/moments.txt)\n";
    } else {
        EXPECT_GT(colourCount, 32u) << "a flat picture: a clear colour and a few flat shapes";
        EXPECT_GT(edgeShare, 0.003) << "a flat picture: hardly an edge in it";
    }
    if (s.firstPerson) return;
    EXPECT_EQ(s.seen, "") << "expect seen " << s.figurePath;
    ASSERT_TRUE(s.onScreen) << "the player's middle projects to (" << s.x << ", " << s.y << "), off the screen";
    EXPECT_GT(s.figureShare, 0.04) << "around the player's middle the picture is the same without the figure";
}

// The figure check is not fooled: the same moment with the player's figure left undrawn finds
// nothing of it around the point where the player stands, and a blank frame counts as flat.
TEST_F(LevelPlay, AFigureNotDrawnAndABlankFrameAreCaught) {
    CELLBLOCK_NEEDS_WINDOW();
    Played played;
    ASSERT_NO_FATAL_FAILURE(play("story-03", true, played));
    const Sighting& s = played.sighting;
    ASSERT_EQ(s.captureError, "");
    ASSERT_FALSE(s.firstPerson);
    EXPECT_TRUE(s.onScreen);
    EXPECT_LT(s.figureShare, 0.01) << "the figure was not drawn, yet its box changed";

    Picture blank;
    blank.width = 64;
    blank.height = 36;
    blank.rgb.assign(64 * 36 * 3, 120);
    EXPECT_LE(colours(blank), 32u);
    EXPECT_LE(edges(blank), 0.003);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelPictures, ::testing::ValuesIn(levels()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace cb
