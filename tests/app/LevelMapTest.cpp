// `cellblock map`: a level drawn from above, checked by the picture's own pixels where the real
// content puts things.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/BitmapFont.h"
#include "app/map/MapCommand.h"
#include "app/map/Raster.h"
#include "platform/content/ContentLibrary.h"
#include "tests/support/ContentFolder.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace cb::levelmap {

// Found by the test library, so a wrong colour reads as one.
void PrintTo(Rgb c, std::ostream* out) { *out << "rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")"; }

namespace {

namespace fs = std::filesystem;

// Reads the raw bytes in binary mode, so that nothing is translated on the way. A file that cannot
// be opened gives an empty string rather than an error, since the iterators then meet at once.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture as the file holds it, read back by a decoder of its own.
struct Picture {
    // The last argument asks the decoder for three channels whatever the file holds, so each pixel
    // takes three bytes here. When decoding fails the vector stays empty, and that is what ok()
    // tests.
    explicit Picture(const fs::path& file) {
        const std::string bytes = readAll(file);
        int channels = 0;
        unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                    static_cast<int>(bytes.size()), &width, &height, &channels, 3);
        if (!data) return;
        // The pixels are copied into the vector before the decoder's buffer is freed, so a Picture
        // owns all it needs. The sizes are widened before they are multiplied, which keeps the
        // product out of int.
        pixels.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        stbi_image_free(data);
    }
    bool ok() const { return !pixels.empty(); }
    // Outside the picture this gives a default Rgb, where Raster::at throws. A place that falls
    // off the map therefore shows up as a wrong colour in the test that asked for it.
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        // Rows follow each other from the top without padding: in a picture 100 wide, pixel (2, 1)
        // begins at byte (1 * 100 + 2) * 3 = 306.
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Looks up a world position through the view the run returned. Rounding down rather than
    // towards zero keeps -0.3 at pixel -1, outside the picture, instead of moving it onto column
    // 0.
    Rgb at(const MapView& view, GroundPoint p) const {
        const Pixel px = view.toPixel(p);
        return at(static_cast<int>(std::floor(px.x)), static_cast<int>(std::floor(px.y)));
    }
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// Each channel is compared on its own, and a difference equal to the tolerance still counts as
// near.
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The outcome of one run with all it printed, the report and the complaints kept apart so that a
// test can tell which stream a message went to.
struct MapRun {
    MapOutcome outcome;
    std::string out, err;
};

MapRun mapOf(MapOptions options) {
    std::ostringstream out, err;
    MapRun run;
    run.outcome = drawLevelMap(options, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Draws each level to a PNG, decodes it and looks at the one pixel under each listed thing, which
// must have exactly the colour of its kind. The coordinates are written out here rather than taken
// from the run, so a shifted or mirrored map fails.
TEST(LevelMap, DrawsTheStartAndTheLevelsPlacesWhereTheContentPutsThem) {
    // World positions as the level files place them (group position plus the child's own).
    struct Thing {
        // The two numbers are world x and z: {60, -60} is x 60, z -60.
        GroundPoint at;
        MarkKind kind;
    };
    struct Case {
        const char* level;
        std::vector<Thing> things;
        GroundPoint empty;  // a place on open ground where nothing of the level stands
    };
    const Case cases[] = {
        {"story-05",
         {{{60, -60}, MarkKind::Start}, {{64, -58}, MarkKind::Checkpoint}, {{74, -54}, MarkKind::Fighter}},
         {60, -68}},
        {"escape-0",
         {{{0, -40}, MarkKind::Start}, {{0, -34}, MarkKind::Destination}, {{0, -30}, MarkKind::Coin}},
         {8, -44}},
        {"escape-3", {{{40, -35}, MarkKind::Start}, {{36, -8}, MarkKind::Fighter}}, {46, -20}},
    };
    for (const Case& c : cases) {
        // A new folder for each level, so that a map.png left by the level before cannot stand in
        // for this one.
        test::ContentFolder scratch;
        MapOptions options;
        options.level = c.level;
        options.png = scratch.root() / "map.png";
        const MapRun run = mapOf(options);
        ASSERT_EQ(run.outcome.exitCode, 0) << c.level << ": " << run.err;
        EXPECT_EQ(run.outcome.written, *options.png);
        const Picture picture(*options.png);
        ASSERT_TRUE(picture.ok()) << c.level << ": the file is not a PNG";
        for (const Thing& t : c.things)
            EXPECT_EQ(picture.at(run.outcome.view, t.at), MapPainter::colourOf(t.kind))
                << c.level << ": a " << kindName(t.kind) << " at (" << t.at.x << ", " << t.at.z << ")";
        // A mark's colour spread over the whole picture would satisfy the loop above; the open
        // place shows that the colour stays with the mark.
        const Rgb open = picture.at(run.outcome.view, c.empty);
        for (const Thing& t : c.things) EXPECT_NE(open, MapPainter::colourOf(t.kind)) << c.level;
        EXPECT_NE(run.out.find("map: wrote " + options.png->string()), std::string::npos) << run.out;
    }
}

// Runs the level's walkthrough and checks the recorded samples first, then the line drawn from
// them. The picture is judged on a share of sampled places, because symbols, names and later parts
// of the way may cover some of them.
TEST(LevelMap, TheWalkthroughsWayBeginsOnTheStartAndIsColouredByTime) {
    test::ContentFolder scratch;
    MapOptions options;
    options.level = "story-05";
    options.png = scratch.root() / "map.png";
    options.walkthrough = true;
    const MapRun run = mapOf(options);
    ASSERT_EQ(run.outcome.exitCode, 0) << run.err;
    const std::vector<PathSample>& path = run.outcome.path;
    ASSERT_GT(path.size(), 600u);  // the level takes its walkthrough half a minute and more
    // Recorded from the moment the director shows the level and puts the player on its start.
    EXPECT_NEAR(path.front().at.x, 60, 0.5);
    EXPECT_NEAR(path.front().at.z, -60, 0.5);
    EXPECT_EQ(path.front().seconds, 0);
    // Times that strictly increase from 0 also make the last one greater than zero, which the
    // division by path.back().seconds below depends on.
    for (std::size_t i = 1; i < path.size(); ++i) ASSERT_GT(path[i].seconds, path[i - 1].seconds) << i;
    // The way to the yard is drawn in the colours of its moments: near each sampled place that the
    // player did not come back to (later moments are drawn over earlier ones) lies a pixel of
    // that moment's colour, unless a symbol or a name covers it.
    const Picture picture(*options.png);
    ASSERT_TRUE(picture.ok());
    const MapView& view = run.outcome.view;
    // Distance in picture pixels, not metres, because what matters is whether two parts of the
    // drawn line cover each other at this map's scale.
    auto pixelsApart = [&](GroundPoint a, GroundPoint b) {
        return std::hypot(a.x - b.x, a.z - b.z) * view.pixelsPerMetre;
    };
    int sampled = 0, seen = 0;
    // With 601 samples, the fewest the check above lets through, this visits 10, 35 and so on to
    // 585: 24 candidates before those the player came back to are dropped.
    for (std::size_t i = 10; i < path.size(); i += 25) {
        bool cameBack = false;
        // The search begins 30 samples on, since the next few lie close by in any case. Standing
        // still that long also counts as coming back, for the later colours are painted on the
        // same spot.
        for (std::size_t j = i + 30; j < path.size() && !cameBack; ++j)
            cameBack = pixelsApart(path[i].at, path[j].at) < 6;
        if (cameBack) continue;
        // The colour follows the share of the whole time, from 0 to 1: a sample at 15 s of a 30 s
        // way takes the colour for 0.5.
        const Rgb expected = MapPainter::timeColour(static_cast<float>(path[i].seconds / path.back().seconds));
        const Pixel p = view.toPixel(path[i].at);
        bool found = false;
        // A square of 5 by 5 pixels around the place is searched, and the first pixel within 6 of
        // the expected colour in each channel ends both loops.
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx)
                found = near(picture.at(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy), expected, 6);
        ++sampled;
        seen += found;
    }
    // Without a minimum, a path whose samples were all skipped would pass the next check as 0 >=
    // 0.
    ASSERT_GE(sampled, 5);
    // Six in ten, in whole numbers: of 10 sampled places 6 are enough (60 >= 60) and 5 are not (50
    // < 60).
    EXPECT_GE(seen * 10, sampled * 6) << seen << " of " << sampled << " sampled places show their moment's colour";
    EXPECT_NE(run.out.find("the walkthrough's way: " + std::to_string(path.size()) + " frames over "),
              std::string::npos)
        << run.out;
}

// The script walks to the yard and then waits for a fail panel that does not come, on its fifth
// line, which the message must name. Exit code 1 means the map was drawn but the walkthrough
// stopped; 2, in the next test, means nothing was drawn.
TEST(LevelMap, AWalkthroughThatFailsStillDrawsTheWaySoFar) {
    test::ContentFolder scratch;
    scratch.write("walkthroughs/story-05.cbs",
                  "define win\n"
                  "until active My_Game_Manager.ObjectivePanel within 3\n"
                  "tap /Canvas/ObjectivePanel/Ok\n"
                  "walk-to \"/Levels/Level 05/Yard\" timeout 20\n"
                  "until active My_Game_Manager.FailPanel within 1\n"
                  "end\n"
                  "level 5\n"
                  "start Story\n"
                  "do win\n");
    MapOptions options;
    options.level = "story-05";
    options.png = scratch.root() / "map.png";
    options.walkthrough = true;
    options.walkthroughs = scratch.root() / "walkthroughs";
    const MapRun run = mapOf(options);
    EXPECT_EQ(run.outcome.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("map: the walkthrough stopped: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("story-05.cbs:5: expected active My_Game_Manager.FailPanel"), std::string::npos) << run.err;
    // Calling back() on an empty path would be undefined, so the test stops here if nothing was
    // recorded. The place expected below, (64, -58), is where the first test finds the checkpoint
    // of story-05.
    ASSERT_FALSE(run.outcome.path.empty());
    // It got to the yard before it stopped.
    EXPECT_NEAR(run.outcome.path.back().at.x, 64, 1.5);
    EXPECT_NEAR(run.outcome.path.back().at.z, -58, 1.5);
    EXPECT_TRUE(Picture(*options.png).ok());
}

// Each case must end with code 2, its message on the error stream, nothing on the other stream and
// no written path. The folder and the content files are compared only after all the cases have
// run, so a trace left by any of them is noticed.
TEST(LevelMap, RefusesWhatItCannotDrawAndTouchesNothing) {
    test::ContentFolder scratch;
    // Serves twice: as a bystander that the refused runs must leave alone, and at the end as the
    // regular file that a good run replaces.
    scratch.write("notes.txt", "keep me");
    scratch.write("walkthroughs/story-03.cbs", "# no win here\nframes 1\n");
    const fs::path content = ContentLibrary::defaultRoot();
    const fs::path storyScene = content / "scenes/Story.json";
    // Read before the runs, because two cases name real content files as the picture to write;
    // both texts are compared again afterwards.
    const std::string storyText = readAll(storyScene);
    const fs::path walkthrough = content / "walkthroughs/story-05.cbs";
    const std::string walkthroughText = readAll(walkthrough);
    // A named pipe exists without being a regular file. Opening one to write would normally wait
    // for a reader, so the refusal has to come before the opening.
    ASSERT_EQ(::mkfifo((scratch.root() / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string level;
        std::optional<fs::path> png;
        bool walkthrough;
        // Left empty, the content's own walkthroughs are used: that is why drawing over the
        // content's story-05.cbs is refused as a file the run uses.
        fs::path walkthroughs;
        // Pieces of the error text, each searched for from the start, so their order is not
        // checked.
        std::vector<std::string> messages;
    };
    const std::string names = "story-00 story-01 story-02";
    // The level names are matched exactly: a missing zero, a capital letter and an empty name are
    // refused, and so are story-21 and escape-10, the first numbers past each end.
    const Case cases[] = {
        {"story-5",
         scratch.root() / "a.png",
         false,
         {},
         {"map: expected a level, one of: " + names, "escape-9; got \"story-5\""}},
        {"story-21", scratch.root() / "a.png", false, {}, {"escape-0 escape-1", "got \"story-21\""}},
        {"escape-10", scratch.root() / "a.png", false, {}, {"got \"escape-10\""}},
        {"Story-05", scratch.root() / "a.png", false, {}, {"got \"Story-05\""}},
        {"", scratch.root() / "a.png", false, {}, {"got \"\""}},
        {"story-05",
         scratch.root(),
         false,
         {},
         {"the picture \"", "\" is refused: it exists and is not a regular file"}},
        {"story-05", scratch.root() / "fifo", false, {}, {"is refused: it exists and is not a regular file"}},
        {"story-05", fs::path(), false, {}, {"is refused: the path is empty"}},
        {"story-05", storyScene, false, {}, {"is refused: it is \"", "Story.json\", which the run uses"}},
        {"story-05", walkthrough, true, {}, {"story-05.cbs\", which the run uses"}},
        {"story-05",
         scratch.root() / "a.png",
         true,
         scratch.root() / "nowhere",
         {"map: expected the walkthrough ", "nowhere/story-05.cbs, got no such file"}},
        {"story-03",
         scratch.root() / "a.png",
         true,
         scratch.root() / "walkthroughs",
         {"story-03.cbs: expected a definition of win, got none"}},
    };
    for (const Case& c : cases) {
        MapOptions options;
        options.level = c.level;
        options.png = c.png;
        options.walkthrough = c.walkthrough;
        options.walkthroughs = c.walkthroughs;
        const MapRun run = mapOf(options);
        EXPECT_EQ(run.outcome.exitCode, 2) << c.level << " " << (c.png ? c.png->string() : "");
        for (const std::string& m : c.messages) EXPECT_NE(run.err.find(m), std::string::npos) << m << "\n" << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.outcome.written.empty());
    }
    // The target of the cases refused for their level or their walkthrough, where the path itself
    // was fit to write.
    EXPECT_FALSE(fs::exists(scratch.root() / "a.png"));
    EXPECT_EQ(readAll(storyScene), storyText);
    EXPECT_EQ(readAll(walkthrough), walkthroughText);
    // Nothing was left beside the paths either: the scratch folder holds what the test put there.
    std::set<std::string> left;
    // A set, because the directory gives its entries in no fixed order. The listing does not go
    // down into walkthroughs.
    for (const auto& entry : fs::directory_iterator(scratch.root())) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"fifo", "notes.txt", "walkthroughs"}));

    // A regular file is replaced, whole.
    MapOptions over;
    over.level = "escape-2";
    over.png = scratch.root() / "notes.txt";
    const MapRun run = mapOf(over);
    EXPECT_EQ(run.outcome.exitCode, 0) << run.err;
    EXPECT_TRUE(Picture(*over.png).ok());
}

// The list holds story 0 to 20 and then escape 0 to 9, 21 + 10 = 31 names, so index 20 is the last
// story level and 21 the first escape. Each must parse and have a script of the same name in the
// content.
TEST(LevelMap, EveryLevelNameIsAWalkthroughsName) {
    const std::vector<std::string> names = levelNames();
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names.front(), "story-00");
    EXPECT_EQ(names[20], "story-20");
    EXPECT_EQ(names[21], "escape-0");
    EXPECT_EQ(names.back(), "escape-9");
    for (const std::string& n : names) {
        const auto parsed = parseLevelName(n);
        ASSERT_TRUE(parsed) << n;
        EXPECT_TRUE(fs::exists(ContentLibrary::defaultRoot() / "walkthroughs" / (n + ".cbs"))) << n;
    }
}

TEST(MapPainter, PaintsGroundWallsMeshAndThingsNorthUp) {
    // A 40 m square of ground, a wall along its north edge, the mesh over its south half, and a
    // start with a checkpoint 10 m to its east: drawn without a game, from the survey alone.
    LevelSurvey survey;
    survey.group = "Test Yard";
    survey.frame = {0, 40, 0, 40};
    survey.solids.push_back({{{0, 0}, {40, 0}, {40, 40}, {0, 40}}, 0, false});
    // The wall lies on the ground's northern strip, z 38 to 40, so the two solids overlap there
    // and the wall has to show.
    survey.solids.push_back({{{0, 38}, {40, 38}, {40, 40}, {0, 40}}, 3, true});
    // The mesh ends at z 20: of the places looked at below, (25, 3) lies on it and (25, 33) on
    // bare ground.
    survey.navPolygons.push_back({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    survey.marks.push_back({MarkKind::Start, "Start", {10, 10}, 90, {}, false, true, {}, false, {}});
    survey.marks.push_back({MarkKind::Checkpoint, "East", {20, 10}, 0, {}, false, true, {}, false, {}});
    // The sixth value, true for this mark alone, makes it a thing not shown at first, to be
    // painted hollow.
    survey.marks.push_back({MarkKind::Checkpoint, "Later", {30, 30}, 0, {}, true, true, {}, false, {}});
    const MapPicture picture = MapPainter::paint(survey, {}, "test");
    const MapView& v = picture.view;
    // Raster::at throws outside the raster, so a view that put one of these places off the picture
    // would end the test with an exception.
    auto at = [&](GroundPoint p) {
        const Pixel px = v.toPixel(p);
        return picture.raster.at(static_cast<int>(px.x), static_cast<int>(px.y));
    };
    // North is up, east to the right.
    EXPECT_LT(v.toPixel({0, 40}).y, v.toPixel({0, 0}).y);
    // Only the north-south direction is turned over, since picture rows count downwards; x grows
    // the same way in both.
    EXPECT_LT(v.toPixel({0, 0}).x, v.toPixel({40, 0}).x);
    EXPECT_EQ(at({10, 10}), MapPainter::colourOf(MarkKind::Start));
    EXPECT_EQ(at({20, 10}), MapPainter::colourOf(MarkKind::Checkpoint));
    // What is not shown at first is hollow: its centre is white, its edge its colour.
    EXPECT_EQ(at({30, 30}), (Rgb{255, 255, 255}));
    // All three places share x 25, clear of the marks at x 10, 20 and 30. The sums run from 0 to
    // 765, so below 300 is less than 100 a channel on average and above 600 is more than 200.
    const Rgb wall = at({25, 39}), openGround = at({25, 33}), meshGround = at({25, 3});
    EXPECT_LT(wall.r + wall.g + wall.b, 300) << "a wall is dark";
    EXPECT_GT(openGround.r + openGround.g + openGround.b, 600) << "the ground is light";
    EXPECT_NE(meshGround, openGround) << "the mesh tints the ground it covers";
    EXPECT_GT(meshGround.g, meshGround.r);
    EXPECT_EQ(picture.raster.at(v.left - 1, v.top + 5), picture.raster.at(1, v.top + 5)) << "outside the map is paper";
}

// The glyphs go into a set by their rows, so two characters drawn alike fail at the second
// insertion. Only the space may be blank.
TEST(BitmapFont, EveryPrintableCharacterHasAGlyphOfItsOwn) {
    std::set<BitmapFont::Glyph> seen;
    for (char c = ' '; c <= '~'; ++c) {
        const BitmapFont::Glyph& g = BitmapFont::glyph(c);
        EXPECT_TRUE(seen.insert(g).second) << "'" << c << "' looks like another character";
        bool lit = false;
        for (std::uint8_t row : g) lit = lit || row != 0;
        EXPECT_EQ(lit, c != ' ') << "'" << c << "'";
    }
    // Whatever it cannot show reads as a question mark, one for each byte.
    EXPECT_EQ(BitmapFont::glyph('\t'), BitmapFont::glyph('?'));
    // Where char is signed this byte is negative, so the lookup must not use it as an index as it
    // stands.
    EXPECT_EQ(BitmapFont::glyph(static_cast<char>(0xc3)), BitmapFont::glyph('?'));
    // Each accented letter is two bytes in UTF-8, so the text measures 2 + 1 + 2 = 5 question
    // marks wide.
    EXPECT_EQ(Raster::textWidth("\xc3\xa9t\xc3\xa9"), Raster::textWidth("?????"));
}

// Every shape here reaches past the 20 by 10 raster and must be cut at its edges, while reading a
// pixel outside throws.
TEST(Raster, ShapesBeyondTheEdgesAreClippedAndReadingOutsideIsRefused) {
    Raster r(20, 10, {0, 0, 0});
    const Rgb white{255, 255, 255};
    r.fillRect(-50, -50, 50, 50, white, 0.5f);
    r.line({-100, 5}, {100, 5}, white, 9);
    // The far corner is about 21.7 pixels from this centre, so a radius of 30 covers the whole
    // raster.
    r.fillDisc({19.5f, 9.5f}, 30, white);
    const std::vector<Pixel> big{{-40, -40}, {60, -40}, {60, 60}, {-40, 60}};
    r.fillPolygon(big, white);
    r.text(-30, -3, "edge of the picture", white, 3);
    EXPECT_EQ(r.at(0, 0), white);
    EXPECT_EQ(r.at(19, 9), white);
    // Columns run from 0 to 19, so 20 is the first one outside.
    EXPECT_THROW(r.at(20, 0), std::out_of_range);
    EXPECT_THROW(r.at(0, -1), std::out_of_range);
    EXPECT_EQ(r.bytes().size(), 20u * 10u * 3u);
    const std::string png = r.png();
    // A PNG begins with one byte that is not a letter, so its name stands at bytes 1 to 3.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // A raster without width has no picture to encode and gives an empty string, not an exception.
    EXPECT_TRUE(Raster(0, 5, white).png().empty());
}

// All 100 pixels are checked, so paint outside the triangle fails as surely as a gap inside it.
// Pixel (3, 4) gives 8 and is filled, (4, 4) gives 9 and is not. The sums are whole numbers, so
// none comes close enough to 8.2 for rounding to decide.
TEST(Raster, AFilledPolygonCoversThePixelsWhoseCentresItHolds) {
    Raster r(10, 10, {0, 0, 0});
    const Rgb red{200, 0, 0};
    // A triangle with its right angle at the top left: the centre (x + 0.5, y + 0.5) lies inside
    // when x + y + 1 < 8.2 (no centre lies on its long edge).
    const std::vector<Pixel> triangle{{0, 0}, {8.2f, 0}, {0, 8.2f}};
    r.fillPolygon(triangle, red);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(r.at(x, y) == red, x + y + 1 < 8.2) << x << ", " << y;
}

}  // namespace
}  // namespace cb::levelmap
