// Scenario script lines: words, quotes, references, every command's form, and located errors.
#include <gtest/gtest.h>

#include "app/scenario/ScriptParser.h"

namespace cb::scenario {
namespace {

Command parseOne(const std::string& line) {
    ParseResult r = parseScript(line, "t.cbs");
    EXPECT_TRUE(r.ok()) << line << ": " << (r.errors.empty() ? "" : r.errors[0].str());
    EXPECT_EQ(r.script.commands.size(), 1u) << line;
    return r.script.commands.empty() ? Command{} : r.script.commands[0];
}

TEST(ScriptParser, WordsSplitOnSpacesAndQuotesKeepSpacesAndTakeEscapes) {
    struct Case {
        const char* line;
        std::vector<Word> words;
    } cases[] = {
        {"tap   /A/B\t", {{"tap", false}, {"/A/B", false}}},
        {R"(expect text T "Hello, world")", {{"expect", false}, {"text", false}, {"T", false}, {"Hello, world", true}}},
        {R"("say \"hi\" \\ now")", {{R"(say "hi" \ now)", true}}},
        {R"("a\nb")", {{R"(a\nb)", true}}},  // other backslashes stay as written
        {R"("")", {{"", true}}},
        {"frames 3 # the rest is a comment", {{"frames", false}, {"3", false}}},
        {R"(expect log "# not a comment")", {{"expect", false}, {"log", false}, {"# not a comment", true}}},
        {"tap /Menu/#2", {{"tap", false}, {"/Menu/#2", false}}},
        {"# only a comment", {}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto words = splitWords(c.line, error);
        ASSERT_TRUE(words) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
    for (const char* bad : {R"(expect text T "open)", R"("closed"glued)", R"(glued"quote")"}) {
        std::string error;
        EXPECT_FALSE(splitWords(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ScriptParser, ReferencesParseIntoSteps) {
    using K = RefStep::Kind;
    struct Case {
        const char* text;
        std::vector<RefStep> steps;
    } cases[] = {
        {"MyMainMenu", {{K::Class, "MyMainMenu", -1}}},
        {"MyMainMenu.PlayButton", {{K::Class, "MyMainMenu", -1}, {K::Field, "PlayButton", -1}}},
        {"Director.Levels[12]", {{K::Class, "Director", -1}, {K::Field, "Levels", 12}}},
        {"/Canvas/Main Menu/Play",
         {{K::Root, "Canvas", -1}, {K::ChildName, "Main Menu", -1}, {K::ChildName, "Play", -1}}},
        {"/Level.2/Gate", {{K::Root, "Level.2", -1}, {K::ChildName, "Gate", -1}}},  // dots belong to object names
        {"Director.Levels[0]/#3", {{K::Class, "Director", -1}, {K::Field, "Levels", 0}, {K::ChildIndex, "", 3}}},
        {"Shop/Panel", {{K::Class, "Shop", -1}, {K::ChildName, "Panel", -1}}},
        {"/Canvas:Menu.title", {{K::Root, "Canvas", -1}, {K::Component, "Menu", -1}, {K::Field, "title", -1}}},
        {"Shop.panel:Image", {{K::Class, "Shop", -1}, {K::Field, "panel", -1}, {K::Component, "Image", -1}}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto ref = parseRef(c.text, error);
        ASSERT_TRUE(ref) << c.text << ": " << error;
        EXPECT_EQ(ref->steps, c.steps) << c.text;
        EXPECT_EQ(ref->text, c.text);
    }
    for (const char* bad :
         {"", "/", "/A//B", "/#0", "A/#x", "A/#-1", "A.", "A.b[", "A.b[x]", "A.b[-1]", ":T", "A:", "A-b", "A.b c"}) {
        std::string error;
        EXPECT_FALSE(parseRef(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ScriptParser, EveryCommandParsesIntoItsTypedForm) {
    {
        auto c = parseOne("prefs set Mission1 int 3");
        auto set = std::get<PrefsSet>(c.body);
        EXPECT_EQ(set.key, "Mission1");
        EXPECT_TRUE(set.value.identicalTo(PrefValue(3)));
    }
    {
        auto set = std::get<PrefsSet>(parseOne("prefs set \"music volume\" float -0.5").body);
        EXPECT_EQ(set.key, "music volume");
        EXPECT_TRUE(set.value.identicalTo(PrefValue(-0.5f)));
    }
    EXPECT_TRUE(std::holds_alternative<PrefsClear>(parseOne("prefs clear").body));
    EXPECT_EQ(std::get<SetLevel>(parseOne("level -2").body).index, -2);
    EXPECT_EQ(std::get<SetSeed>(parseOne("seed 42").body).seed, 42u);
    EXPECT_FALSE(std::get<Start>(parseOne("start").body).scene);
    EXPECT_EQ(std::get<Start>(parseOne("start \"Level One\"").body).scene, "Level One");
    EXPECT_TRUE(std::holds_alternative<Forget>(parseOne("forget").body));
    EXPECT_EQ(std::get<Frames>(parseOne("frames 120").body).count, 120);
    EXPECT_DOUBLE_EQ(std::get<Wait>(parseOne("wait 1.5e0").body).seconds, 1.5);
    EXPECT_EQ(std::get<Tap>(parseOne("tap /Canvas/Play").body).button.text, "/Canvas/Play");
    {
        auto tap = std::get<TapOp>(parseOne("tap-op MyMainMenu.PlaY").body);
        EXPECT_EQ(tap.className, "MyMainMenu");
        EXPECT_EQ(tap.op, "PlaY");
    }
    {
        auto slide = std::get<Slide>(parseOne("slide /Canvas/Music 0.25").body);
        EXPECT_EQ(slide.slider.text, "/Canvas/Music");
        EXPECT_DOUBLE_EQ(slide.value, 0.25);
    }
    {
        auto call = std::get<Call>(parseOne("call LevelSelection.SelectLevel 3").body);
        EXPECT_EQ(call.op.target.text, "LevelSelection");
        EXPECT_EQ(call.op.op, "SelectLevel");
        EXPECT_EQ(call.arg, (Word{"3", false}));
        EXPECT_FALSE(std::get<Call>(parseOne("call /Level.2:Gate.Open").body).arg);
        EXPECT_EQ(std::get<Call>(parseOne("call /Level.2:Gate.Open").body).op.target.text, "/Level.2:Gate");
    }
    {
        auto set = std::get<SetField>(parseOne("set Director.Flags[2] true").body);
        EXPECT_EQ(set.field.steps.back().index, 2);
        EXPECT_EQ(set.value, (Word{"true", false}));
        EXPECT_EQ(std::get<SetField>(parseOne("set Menu.title \"true\"").body).value, (Word{"true", true}));
    }
    {
        auto touch = std::get<Touch>(parseOne("exit /Level/Zone Player").body);
        EXPECT_FALSE(touch.entering);
        EXPECT_EQ(touch.tag, "Player");
        EXPECT_TRUE(std::get<Touch>(parseOne("enter /Level/Zone Player").body).entering);
    }
    {
        auto move = std::get<Move>(parseOne("move /Player 1 -2.5 3").body);
        EXPECT_FLOAT_EQ(move.position.y, -2.5f);
    }
    EXPECT_FALSE(std::get<Key>(parseOne("key escape up").body).down);
    EXPECT_EQ(std::get<Key>(parseOne("key \"left shift\" down").body).code, KeyCode::LeftShift);
}

TEST(ScriptParser, ExpectationsAndUntilConditionsShareOneForm) {
    struct Case {
        const char* line;
        ExpectKind kind;
        const char* name;
        double number;
    } cases[] = {
        {"expect active /A", ExpectKind::Active, "", 0},
        {"expect inactive /A", ExpectKind::Inactive, "", 0},
        {"expect text T \"Level 3\"", ExpectKind::Text, "Level 3", 0},
        {"expect fill T 0.5", ExpectKind::Fill, "", 0.5},
        {"expect value T 1", ExpectKind::Value, "", 1},
        {"expect interactable T", ExpectKind::Interactable, "", 0},
        {"expect not-interactable T", ExpectKind::NotInteractable, "", 0},
        {"expect enabled T", ExpectKind::Enabled, "", 0},
        {"expect disabled T", ExpectKind::Disabled, "", 0},
        {"expect pref Total_Currency 120", ExpectKind::Pref, "Total_Currency", 120},
        {"expect no-pref agree", ExpectKind::NoPref, "agree", 0},
        {"expect scene MyMainMenu", ExpectKind::Scene, "MyMainMenu", 0},
        {"expect timescale 0", ExpectKind::TimeScale, "", 0},
        {"expect field T.f \"x\"", ExpectKind::Field, "", 0},
        {"expect level 4", ExpectKind::Level, "", 4},
        {"expect event Success3", ExpectKind::Event, "Success3", 0},
        {"expect no-event Fail2", ExpectKind::NoEvent, "Fail2", 0},
        {"expect interstitials 2", ExpectKind::Interstitials, "", 0},
        {"expect log \"Player died\"", ExpectKind::Log, "Player died", 0},
        {"expect volume T 0.25", ExpectKind::Volume, "", 0.25},
        {"expect param T Speed 2", ExpectKind::Param, "Speed", 0},
        {"expect position T 1 2 3", ExpectKind::Position, "", 0},
    };
    for (const auto& c : cases) {
        auto e = std::get<Expect>(parseOne(c.line).body).what;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_DOUBLE_EQ(e.number, c.number) << c.line;
    }
    auto event = std::get<Expect>(parseOne("expect event Success3 2").body).what;
    EXPECT_EQ(event.count, 2);
    EXPECT_FALSE(std::get<Expect>(parseOne("expect event Success3").body).what.count);
    auto position = std::get<Expect>(parseOne("expect position /P 1 2 -3 0.5").body).what;
    EXPECT_FLOAT_EQ(position.position.z, -3.f);
    EXPECT_DOUBLE_EQ(position.tolerance, 0.5);
    EXPECT_DOUBLE_EQ(std::get<Expect>(parseOne("expect position /P 1 2 3").body).what.tolerance, 1e-4);

    auto until = std::get<Until>(parseOne("until scene MyMainMenu within 5").body);
    EXPECT_EQ(until.condition.kind, ExpectKind::Scene);
    EXPECT_EQ(until.condition.clause, "scene MyMainMenu");
    EXPECT_DOUBLE_EQ(until.within, 5);
    EXPECT_DOUBLE_EQ(std::get<Until>(parseOne("until active /A").body).within, 30);
    // A quoted "within" is a word of the clause, not the time limit.
    auto quoted = std::get<Until>(parseOne("until event \"within\" 2").body);
    EXPECT_EQ(quoted.condition.name, "within");
    EXPECT_EQ(quoted.condition.count, 2);
    EXPECT_DOUBLE_EQ(quoted.within, 30);
}

TEST(ScriptParser, BadLinesAreReportedWithFileAndLineAndTheRestStillChecked) {
    struct Case {
        const char* line;
        const char* error;  // part of the message
    } cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"\"tap\" /A", "expected a command"},
        {"frames", "frames: missing the number of frames"},
        {"frames 2 3", "unexpected \"3\" at the end"},
        {"frames -1", "from 0"},
        {"frames 1.5", "a whole number"},
        {"wait soon", "a number"},
        {"wait -1", "0 or more"},
        {"wait \"1\"", "a number"},
        {"prefs set k double 1", "int or float"},
        {"prefs set k int 1.5", "a whole number"},
        {"prefs forget", "clear or set"},
        {"level", "missing the level index"},
        {"seed -4", "from 0"},
        {"start A B", "unexpected \"B\""},
        {"tap", "missing a button"},
        {"tap /A//B", "bad reference \"/A//B\""},
        {"tap-op MyMainMenu", "Type.Operation"},
        {"tap-op /A.Op", "Type.Operation"},
        {"call Foo", "Type.Operation"},
        {"call Foo.Bar 1 2", "unexpected \"2\""},
        {"slide /S", "missing the value"},
        {"set A.b", "missing the value"},
        {"enter /Zone", "missing the tag"},
        {"move /A 1 2", "missing Z"},
        {"key w sideways", "down or up"},
        {"key warp down", "unknown key \"warp\""},
        {"expect", "missing what to expect"},
        {"expect sparkle /A", "unknown expectation \"sparkle\""},
        {"expect active", "missing a reference"},
        {"expect text T", "missing the text"},
        {"expect fill T full", "a number"},
        {"expect event E many", "a whole number"},
        {"expect param T Speed fast", "a number, true or false"},
        {"expect position /P 1 2 3 -1", "0 or more"},
        {"expect active /A extra", "unexpected \"extra\""},
        {"until", "missing what to expect"},
        {"until active /A within", "unexpected \"within\""},  // no time after it: part of the clause
        {"until active /A within soon", "a number"},
        {"expect text T \"open", "a quote is not closed"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("frames 1\n\n") + c.line + "\nframes 2\n";
        ParseResult r = parseScript(text, "dir/walk.cbs");
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        EXPECT_EQ(r.errors[0].line, 3) << c.line;
        std::string message = r.errors[0].str();
        EXPECT_EQ(message.rfind("dir/walk.cbs:3: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.error), std::string::npos) << c.line << " gave " << message;
        EXPECT_EQ(r.script.commands.size(), 2u) << c.line;  // the good lines around it still parse
    }
}

TEST(ScriptParser, EveryBadLineOfAScriptIsReportedAndCommandsKeepTheirLineAndText) {
    ParseResult r = parseScript("# walkthrough\nstart Arena   # the first scene\nfly\n\n  frames 3\nwait x\n", "w.cbs");
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].line, 3);
    EXPECT_EQ(r.errors[1].line, 6);
    ASSERT_EQ(r.script.commands.size(), 2u);
    EXPECT_EQ(r.script.commands[0].line, 2);
    EXPECT_EQ(r.script.commands[0].text, "start Arena");
    EXPECT_EQ(r.script.commands[1].line, 5);
    EXPECT_EQ(r.script.commands[1].text, "frames 3");
    EXPECT_EQ(parseScript("frames 1\r\nframes 2", "w.cbs").script.commands.size(), 2u);  // CRLF and no final newline

    ParseResult missing = parseScriptFile("/nonexistent/dir/x.cbs");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0].str(), "/nonexistent/dir/x.cbs: cannot read the script");
}

TEST(ScriptParser, PrefsSetRefusesValuesTheStoreCannotHold) {
    struct Case {
        const char* line;
        const char* error;  // part of the message; nullptr: accepted
    } cases[] = {
        {"prefs set x float 1e39", "within the range of a float, got \"1e39\""},
        {"prefs set x float -1e39", "within the range of a float"},
        {"prefs set x float 3.5e38", "within the range of a float"},
        {"prefs set x float 1e400", "a number"},
        {"prefs set x float inf", "a number"},
        {"prefs set x float nan", "a number"},
        {"prefs set x float 3.4e38", nullptr},
        {"prefs set x float -3.4028234e38", nullptr},
        {"prefs set x int 2147483648", "from -2147483648 to 2147483647"},
        {"prefs set x int -2147483649", "from -2147483648 to 2147483647"},
        {"prefs set x int -2147483648", nullptr},
    };
    for (const auto& c : cases) {
        ParseResult r = parseScript(std::string("frames 1\n") + c.line + "\n", "set.cbs");
        if (c.error == nullptr) {
            EXPECT_TRUE(r.ok()) << c.line << ": " << (r.errors.empty() ? "" : r.errors[0].str());
            continue;
        }
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        EXPECT_EQ(r.errors[0].str().rfind("set.cbs:2: prefs: ", 0), 0u) << r.errors[0].str();
        EXPECT_NE(r.errors[0].str().find(c.error), std::string::npos) << c.line << " gave " << r.errors[0].str();
    }
}

}  // namespace
}  // namespace cb::scenario
