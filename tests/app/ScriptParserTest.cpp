// Scenario script lines: words, quotes, references, every command's form, and located errors.
#include <gtest/gtest.h>

#include "app/scenario/ScriptParser.h"
#include "platform/core/MessageText.h"

namespace cb::scenario {
namespace {

// Parses one line as a script of its own and returns its only command. A function that returns a
// value cannot use the ASSERT macros, so a failed parse is only recorded and an empty Command
// comes back, which keeps commands[0] from being read out of an empty list. Callers pick the form
// they want with std::get, which throws if the body holds another one, and gtest counts that as a
// failure of the test.
Command parseOne(const std::string& line) {
    ParseResult r = parseScript(line, "t.cbs");
    EXPECT_TRUE(r.ok()) << line << ": " << (r.errors.empty() ? "" : r.errors[0].str());
    EXPECT_EQ(r.script.commands.size(), 1u) << line;
    return r.script.commands.empty() ? Command{} : r.script.commands[0];
}

// Each Word pairs its text with whether it stood in quotes. The flag has to survive splitting
// because later stages depend on it: a quoted "tap" is no command, and a quoted "within" is no
// time limit. A # opens a comment only where a word would begin, so /Menu/#2 stays whole, and a
// line with nothing but a comment gives an empty list, not a failure.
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
        // The ASSERT stops the test before the result is dereferenced, since a failed split
        // returns nothing to look into and puts the reason in error.
        ASSERT_TRUE(words) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
    // The three refusals are a quote left open, text glued to a closing quote, and a quote opening
    // in the middle of a word. A quoted word must therefore have a space or a line end on either
    // side.
    for (const char* bad : {R"(expect text T "open)", R"("closed"glued)", R"(glued"quote")"}) {
        std::string error;
        EXPECT_FALSE(splitWords(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// A leading slash makes the first step a Root object, and without one it is a Class. After that a
// dot adds a Field, a colon a Component and a slash a child. The last member of a step is its
// index, -1 when there is none: Director.Levels[0]/#3 becomes Class Director, Field Levels with
// index 0, then ChildIndex 3 with no name.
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
        // The reference keeps its source text unchanged beside the steps, and other tests here
        // compare references through that text.
        EXPECT_EQ(ref->text, c.text);
    }
    // Numbers select children only below some object, so /#0 is refused although /Menu/#2 splits
    // and A/#3 would read. Class and field names are stricter than object names: A-b and A.b c
    // fail, while a child called Main Menu is accepted above.
    for (const char* bad :
         {"", "/", "/A//B", "/#0", "A/#x", "A/#-1", "A.", "A.b[", "A.b[x]", "A.b[-1]", ":T", "A:", "A-b", "A.b c"}) {
        std::string error;
        EXPECT_FALSE(parseRef(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// One line or more for each form, checked by taking the typed body out of the command. The number
// ranges differ between commands: level takes -2, while seed and frames start from 0, as the table
// of bad lines further down shows.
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
    // The scene is optional. A bare start leaves it unset, which differs from naming one, and the
    // comparison on the next line fails for an unset scene as well as for a wrong name.
    EXPECT_FALSE(std::get<Start>(parseOne("start").body).scene);
    EXPECT_EQ(std::get<Start>(parseOne("start \"Level One\"").body).scene, "Level One");
    EXPECT_TRUE(std::holds_alternative<Forget>(parseOne("forget").body));
    EXPECT_EQ(std::get<Frames>(parseOne("frames 120").body).count, 120);
    EXPECT_DOUBLE_EQ(std::get<Wait>(parseOne("wait 1.5e0").body).seconds, 1.5);
    EXPECT_EQ(std::get<Tap>(parseOne("tap /Canvas/Play").body).button.text, "/Canvas/Play");
    {
        // Type and operation names are kept exactly as typed, capitals included, so PlaY must not
        // be folded to another case the way key names are.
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
        // The operation is what follows the last dot. In /Level.2:Gate.Open that leaves
        // /Level.2:Gate as the target and Open as the operation, and the dot inside Level.2 stays
        // part of the object's name. The argument is optional and remains a Word, with its quoted
        // flag.
        auto call = std::get<Call>(parseOne("call LevelSelection.SelectLevel 3").body);
        EXPECT_EQ(call.op.target.text, "LevelSelection");
        EXPECT_EQ(call.op.op, "SelectLevel");
        EXPECT_EQ(call.arg, (Word{"3", false}));
        EXPECT_FALSE(std::get<Call>(parseOne("call /Level.2:Gate.Open").body).arg);
        EXPECT_EQ(std::get<Call>(parseOne("call /Level.2:Gate.Open").body).op.target.text, "/Level.2:Gate");
    }
    {
        // The index belongs to the last step, the field itself. The value is stored as a Word and
        // not converted at this point, so a bare true and a quoted "true" can still be told apart
        // when the field's type is known.
        auto set = std::get<SetField>(parseOne("set Director.Flags[2] true").body);
        EXPECT_EQ(set.field.steps.back().index, 2);
        EXPECT_EQ(set.value, (Word{"true", false}));
        EXPECT_EQ(std::get<SetField>(parseOne("set Menu.title \"true\"").body).value, (Word{"true", true}));
    }
    {
        // Enter and exit share the Touch form and differ only in the entering flag, so both
        // directions are checked.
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
    // Key names read as a person types them, in any case; the name stays as written for messages.
    const struct {
        const char* line;
        KeyCode code;
    } keys[] = {{"key F down", KeyCode::F},
                {"key f down", KeyCode::F},
                {"key \"Left Shift\" down", KeyCode::LeftShift},
                {"key SPACE up", KeyCode::Space}};
    for (const auto& k : keys) EXPECT_EQ(std::get<Key>(parseOne(k.line).body).code, k.code) << k.line;
    EXPECT_EQ(std::get<Key>(parseOne("key F down").body).name, "F");
}

// Expect and until read the same clause into the same structure, so a new kind of expectation
// becomes usable in both. In the table an empty name or a 0 is what a clause leaves when it does
// not fill that member. The 2 of "param T Speed 2" and the 2 of "interstitials 2" do not go into
// number, which is why those rows expect 0.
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
        {"expect drawn My_Game_Manager.ObjectivePanel", ExpectKind::Drawn, "", 0},
        {"expect seen /Levels/Target", ExpectKind::Seen, "", 0},
    };
    for (const auto& c : cases) {
        auto e = std::get<Expect>(parseOne(c.line).body).what;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_DOUBLE_EQ(e.number, c.number) << c.line;
    }
    // The count of an event is optional and stays unset when it is left out, so "expect event
    // Success3" can be told from one that names a number of times.
    auto event = std::get<Expect>(parseOne("expect event Success3 2").body).what;
    EXPECT_EQ(event.count, 2);
    EXPECT_FALSE(std::get<Expect>(parseOne("expect event Success3").body).what.count);
    // A fourth number after the position is the tolerance. Without it the tolerance is 1e-4, since
    // computed positions seldom match a decimal exactly.
    auto position = std::get<Expect>(parseOne("expect position /P 1 2 -3 0.5").body).what;
    EXPECT_FLOAT_EQ(position.position.z, -3.f);
    EXPECT_DOUBLE_EQ(position.tolerance, 0.5);
    EXPECT_DOUBLE_EQ(std::get<Expect>(parseOne("expect position /P 1 2 3").body).what.tolerance, 1e-4);

    // The word not sets a flag and leaves the kind as it was, so code that evaluates a clause must
    // look at negated as well as at kind.
    auto notSeen = std::get<Expect>(parseOne("expect not seen \"/Car\"").body).what;
    EXPECT_EQ(notSeen.kind, ExpectKind::Seen);
    EXPECT_TRUE(notSeen.negated);
    EXPECT_EQ(std::get<Until>(parseOne("until drawn /Canvas/Timer within 3").body).condition.kind, ExpectKind::Drawn);

    // The closing "within 5" is taken off before the clause is read, so it appears in the time
    // limit and not in the clause text. With no limit written, 30 applies.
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

// Every row is one faulty line placed between good ones. It must give exactly one error, so a
// fault may not set off others: "define two words" is refused without opening a definition, or the
// "frames 2" after it would be swallowed and a missing end reported too.
TEST(ScriptParser, BadLinesAreReportedWithFileAndLineAndTheRestStillChecked) {
    // The rows separate values that cannot be read from values out of range. 1e999 does not fit a
    // double and is no number, while 1e300 fits and is refused for passing 86400.
    // 18446744073709551616 is one more than 64 unsigned bits hold. The hint for unquoted paths
    // stops where the path does: "move /Big Crate 1 2 3" suggests quoting /Big Crate without the
    // coordinates.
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
        {"drag", "missing X"},
        {"drag 10", "missing Y"},
        {"drag down 10", "expected X (canvas units), or up (a number), got \"down\""},
        {"drag up 10", "expected X (canvas units), or up (a number), got \"up\""},
        {"drag 1 2 3", "unexpected \"3\""},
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
        // the later commands, and the bounds every run shares with the command-line options
        {"timescale", "timescale: missing the time scale"},
        {"timescale -1", "expected the time scale from 0 to 100, got \"-1\""},
        {"timescale 1e9", "from 0 to 100"},
        {"timescale fast", "a number"},
        {"activate", "activate: missing an object"},
        {"deactivate /A extra", "unexpected \"extra\""},
        {"fps 30", "fps: only the first command may set the frame rate"},
        {"expect not", "not: missing what should not hold"},
        {"expect not not active /A", "one \"not\" is enough"},
        {"expect not sparkle /A", "unknown expectation \"sparkle\""},
        {"until not active", "not active: missing a reference"},
        {"expect time", "time: missing the game seconds"},
        {"expect time 1 -1", "0 or more"},
        {"expect time -1", "0 or more"},
        {"expect events", "events: missing the count"},
        {"expect events 1.5", "a whole number"},
        {"tap-op Shop.panel.Buy", "expected [REF:]Type.Operation, got \"Shop.panel.Buy\""},
        {"tap-op /Canvas/Shop.Buy", "expected [REF:]Type.Operation"},
        {"wait 1e300", "expected the seconds of at most 86400 (a day of the run's clock), got \"1e300\""},
        {"wait 1e999", "a number"},
        {"until active /A within 1e300", "of at most 86400"},
        {"seed -1", "expected a seed (a whole number from 0 to 18446744073709551615), got \"-1\""},
        {"seed 18446744073709551616", "a seed"},
        {"seed 100000000000000000000", "a seed"},
        {"seed 1.5", "a seed"},
        {"seed +7", "a seed"},
        {"prefs set k float 1e39", "within the range of a float"},
        {"do", "do: missing the name"},
        {"do nothing", "do: unknown definition \"nothing\""},
        {"do a b", "unexpected \"b\""},
        {"end", "end: no define to end"},
        {"define", "define: missing the name"},
        {"define two words", "unexpected \"words\""},
        {"define \"quoted\"", "expected a name"},
        // a path with spaces, unquoted: the line says what would have made it read
        {"tap /Canvas/Main Menu/Play",
         "unexpected \"Menu/Play\" at the end; a path with spaces goes in double quotes: \"/Canvas/Main Menu/Play\""},
        {"until active /Canvas/Loading Panel within 2", "double quotes: \"/Canvas/Loading Panel\""},
        {"move /Big Crate 1 2 3", "double quotes: \"/Big Crate\""},
    };
    for (const auto& c : cases) {
        std::string text = std::string("frames 1\n\n") + c.line + "\nframes 2\n";
        ParseResult r = parseScript(text, "dir/walk.cbs");
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        EXPECT_EQ(r.errors[0].line, 3) << c.line;
        std::string message = r.errors[0].str();
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the path and line.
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

    // A file that cannot be read gives an error with no line number, so its message goes from the
    // path straight to the reason.
    ParseResult missing = parseScriptFile("/nonexistent/dir/x.cbs");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0].str(), "/nonexistent/dir/x.cbs: cannot read the script");
}

// The float limit is about 3.4028235e38. 3.5e38 fits a double but not a float and gets the range
// message, while 1e400 overflows even the double and is reported as no number, like inf and nan.
// Integers are held to 32 signed bits, with both ends allowed.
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

TEST(ScriptParser, LaterCommandsParseIntoTheirTypedForms) {
    {
        // Coordinates may be fractional or negative. Releasing is the word up alone, with no
        // point, so the two forms are told apart by the up flag.
        const Drag down = std::get<Drag>(parseOne("drag 240.5 -720").body);
        EXPECT_FALSE(down.up);
        EXPECT_EQ(down.at, (Vec2{240.5f, -720.0f}));
        EXPECT_TRUE(std::get<Drag>(parseOne("drag up").body).up);
        // Written as the double a float widens to, a point reads back to the very same float.
        EXPECT_EQ(std::get<Drag>(parseOne("drag 0.10000000149011612 1").body).at.x, 0.1f);
    }
    EXPECT_DOUBLE_EQ(std::get<TimeScale>(parseOne("timescale 0.25").body).scale, 0.25);
    EXPECT_DOUBLE_EQ(std::get<TimeScale>(parseOne("timescale 0").body).scale, 0);
    {
        auto on = std::get<Activate>(parseOne("activate \"/Canvas/Main Menu\"").body);
        EXPECT_TRUE(on.active);
        EXPECT_EQ(on.object.steps.back().name, "Main Menu");
        EXPECT_FALSE(std::get<Activate>(parseOne("deactivate Shop.panel").body).active);
    }
    {
        // Only commands count for the rule that fps comes first, so a comment and a blank line may
        // stand above it. The rate is found both on the script and in the command itself, and a
        // script without fps leaves it unset so that a default can apply.
        ParseResult r = parseScript("# the rate comes first\n\nfps 30\nframes 1\n", "t.cbs");
        ASSERT_TRUE(r.ok()) << r.errors[0].str();
        EXPECT_EQ(r.script.fps, 30.0);
        EXPECT_DOUBLE_EQ(std::get<SetFps>(r.script.commands[0].body).fps, 30);
        EXPECT_FALSE(parseScript("frames 1\n", "t.cbs").script.fps);
    }
    {
        // With a reference before the type, component holds the whole of it, /Canvas/Shop:MyShop,
        // and className repeats its last part. A plain MyShop.Buy leaves component unset.
        // Director.menu:Menu makes three steps: class, field and component.
        auto tap = std::get<TapOp>(parseOne("tap-op /Canvas/Shop:MyShop.Buy").body);
        EXPECT_EQ(tap.className, "MyShop");
        EXPECT_EQ(tap.op, "Buy");
        ASSERT_TRUE(tap.component);
        EXPECT_EQ(tap.component->text, "/Canvas/Shop:MyShop");
        EXPECT_FALSE(std::get<TapOp>(parseOne("tap-op MyShop.Buy").body).component);
        EXPECT_EQ(std::get<TapOp>(parseOne("tap-op Director.menu:Menu.Open").body).component->steps.size(), 3u);
    }
    {
        // The clause text keeps the word not, so a message that quotes it says what was really
        // expected.
        auto e = std::get<Expect>(parseOne("expect not active /A").body).what;
        EXPECT_TRUE(e.negated);
        EXPECT_EQ(e.kind, ExpectKind::Active);
        EXPECT_EQ(e.clause, "not active /A");
        EXPECT_FALSE(std::get<Expect>(parseOne("expect active /A").body).what.negated);
        // "not" in quotes is a word of the clause, and `not-interactable` stays its own clause.
        EXPECT_EQ(std::get<Expect>(parseOne("expect log \"not\"").body).what.name, "not");
        EXPECT_EQ(std::get<Expect>(parseOne("expect not not-interactable /B").body).what.kind,
                  ExpectKind::NotInteractable);
        auto until = std::get<Until>(parseOne("until not scene MyMainMenu within 5").body);
        EXPECT_TRUE(until.condition.negated);
        EXPECT_EQ(until.condition.clause, "not scene MyMainMenu");
        EXPECT_DOUBLE_EQ(until.within, 5);
    }
    {
        // A time goes into number with a tolerance, 1e-4 unless a second value is given, while
        // events uses count, because it is a whole number to be matched exactly.
        auto t = std::get<Expect>(parseOne("expect time 2.5").body).what;
        EXPECT_EQ(t.kind, ExpectKind::Time);
        EXPECT_DOUBLE_EQ(t.number, 2.5);
        EXPECT_DOUBLE_EQ(t.tolerance, 1e-4);
        EXPECT_DOUBLE_EQ(std::get<Expect>(parseOne("expect time 2 0.1").body).what.tolerance, 0.1);
        auto n = std::get<Expect>(parseOne("expect events 3").body).what;
        EXPECT_EQ(n.kind, ExpectKind::Events);
        EXPECT_EQ(n.count, 3);
    }
    // Seeds are decimal whatever they look like, up to the largest the generator takes.
    EXPECT_EQ(std::get<SetSeed>(parseOne("seed 010").body).seed, 10u);
    EXPECT_EQ(std::get<SetSeed>(parseOne("seed 18446744073709551615").body).seed, 18446744073709551615u);
    EXPECT_DOUBLE_EQ(std::get<Wait>(parseOne("wait 86400").body).seconds, 86400);
}

TEST(ScriptParser, DefinitionsAreNamedOnceBeforeUseAndNeverNestOrDoThemselves) {
    ParseResult r = parseScript(R"(define open-menu
prefs set agree int 1
start MyMainMenu
end
define twice
do open-menu
do open-menu
end
do twice
frames 1
)",
                                "d.cbs");
    ASSERT_TRUE(r.ok()) << r.errors[0].str();
    ASSERT_EQ(r.script.definitions.size(), 2u);
    EXPECT_EQ(r.script.definitions[0].name, "open-menu");
    EXPECT_EQ(r.script.definitions[0].line, 1);
    ASSERT_EQ(r.script.definitions[0].commands.size(), 2u);
    EXPECT_EQ(r.script.definitions[0].commands[1].line, 3);
    ASSERT_EQ(r.script.commands.size(), 2u);  // the definitions run only where they are done
    auto d = std::get<Do>(r.script.commands[0].body);
    EXPECT_EQ(d.name, "twice");
    EXPECT_EQ(d.definition, 1u);
    EXPECT_EQ(std::get<Do>(r.script.definitions[1].commands[0].body).definition, 0u);

    // An unclosed definition is reported at the line of its define, not at the end of the script,
    // because that is the line to mend. Only the first error is compared, as one fault in the
    // structure may lead to more.
    struct Case {
        const char* script;
        int line;
        const char* error;
    } cases[] = {
        {"define a\nframes 1\nend\ndefine a\nend\n", 4, "define: \"a\" is already defined at line 1"},
        {"define a\ndefine b\nend\nend\n", 2, "definitions do not nest (\"a\" from line 1 has no end yet)"},
        {"define a\ndo a\nend\n", 2, "do: \"a\" cannot do itself"},
        {"do later\ndefine later\nend\n", 1, "do: unknown definition \"later\""},
        {"frames 1\ndefine open\nframes 2\n", 2, "define: \"open\" has no end"},
        {"define a\nfps 30\nend\n", 2, "fps: only the first command"},
        {"define a\nfly\nend\n", 2, "unknown command \"fly\""},
    };
    for (const auto& c : cases) {
        ParseResult bad = parseScript(c.script, "d.cbs");
        ASSERT_FALSE(bad.ok()) << c.script;
        EXPECT_EQ(bad.errors[0].line, c.line) << c.script;
        EXPECT_NE(bad.errors[0].message.find(c.error), std::string::npos)
            << c.script << " gave " << bad.errors[0].str();
    }

    // Definitions that do each other a few times over cannot make a script that never ends.
    std::string bomb = "define d0\nframes 1\nend\n";
    // Each definition does the previous one ten times, so d8 stands for 10 to the 8th frames
    // commands from about 600 bytes of text. The chain is only nine definitions long, below the
    // depth limit, so it is the count of commands that must stop it.
    for (int i = 1; i <= 8; ++i) {
        bomb += "define d" + std::to_string(i) + "\n";
        for (int k = 0; k < 10; ++k) bomb += "do d" + std::to_string(i - 1) + "\n";
        bomb += "end\n";
    }
    bomb += "do d8\n";
    ParseResult big = parseScript(bomb, "bomb.cbs");
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.errors[0].str().find("do: the script would run more than 1048576 commands"), std::string::npos)
        << big.errors[0].str();
    std::string deep;
    // Eighteen definitions, each doing the one before once, expand to a single frames command, so
    // only the depth can be at fault. Nothing at the top level does them: the limit applies to the
    // definitions themselves.
    for (int i = 0; i <= 17; ++i) {
        deep += "define d" + std::to_string(i) + "\n";
        deep += i == 0 ? "frames 1\n" : "do d" + std::to_string(i - 1) + "\n";
        deep += "end\n";
    }
    ParseResult tooDeep = parseScript(deep, "deep.cbs");
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_NE(tooDeep.errors[0].str().find("more than 16 deep"), std::string::npos) << tooDeep.errors[0].str();
}

// The byte-order mark is written as a separate literal because a hex escape takes in every hex
// digit after it, and the f of frames is one. Joined together, the last escape would no longer be
// the byte BF.
TEST(ScriptParser, ScriptsAreBoundedLikeContentAndOnlyRegularFilesAreRead) {
    // A byte-order mark at the start is skipped, not read as part of the first command.
    ParseResult bom = parseScript(
        "\xEF\xBB\xBF"
        "frames 2\n",
        "bom.cbs");
    ASSERT_TRUE(bom.ok()) << bom.errors[0].str();
    EXPECT_EQ(bom.script.commands[0].text, "frames 2");
    // Anywhere else it is no space, and the message shows it rather than hiding it.
    ParseResult inner = parseScript(
        "frames 2\n\xEF\xBB\xBF"
        "frames 3\n",
        "bom.cbs");
    ASSERT_EQ(inner.errors.size(), 1u);
    EXPECT_EQ(inner.errors[0].str(), "bom.cbs:2: unknown command \"\\u{FEFF}frames\"");

    // 1048576 characters and a newline make one byte too many. The text is a single comment line
    // that is also over the line limit, yet one error comes back, so the size of the script is
    // settled before its lines are looked at.
    ParseResult huge = parseScript(std::string(1u << 20, '#') + "\n", "huge.cbs");
    ASSERT_EQ(huge.errors.size(), 1u);
    EXPECT_EQ(huge.errors[0].str(), "huge.cbs: the script is 1048577 bytes, over the limit of 1048576");
    ParseResult longLine =
        parseScript("frames 1\nexpect text T \"" + std::string(5000, 'x') + "\"\nframes 2\n", "l.cbs");
    // The 5016 bytes are 15 up to and including the opening quote, 5000 letters and the closing
    // quote, with the newline left out. Unlike an oversized script, a long line costs only itself,
    // and the commands around it are kept.
    ASSERT_EQ(longLine.errors.size(), 1u);
    EXPECT_EQ(longLine.errors[0].str(), "l.cbs:2: the line is 5016 bytes, over the limit of 4096");
    EXPECT_EQ(longLine.script.commands.size(), 2u);

    // The kind of file is checked before its content. Reading /dev/zero to its end would never
    // finish, and /dev/null would pass for an empty script.
    struct Case {
        const char* path;
        const char* error;
    } files[] = {
        {"/", "/: expected a script file, got a folder"},
        {"/dev/zero", "/dev/zero: expected a script file, got a device, fifo or socket"},
        {"/dev/null", "/dev/null: expected a script file, got a device, fifo or socket"},
        {"/nonexistent/x.cbs", "/nonexistent/x.cbs: cannot read the script"},
    };
    for (const auto& f : files) {
        ParseResult r = parseScriptFile(f.path);
        ASSERT_EQ(r.errors.size(), 1u) << f.path;
        EXPECT_EQ(r.errors[0].str(), f.error);
    }
}

// The limit is 80 bytes of the word, and the note after it gives the full length. In the last row
// 79 letters, a two-byte letter and zz make 83: the two-byte letter would reach 81, so it is left
// out whole and not split into broken UTF-8. The word with a zero byte needs its length of 8
// spelled out, or the string would end at that byte.
TEST(ScriptParser, MessagesShowWordsCutShortWithControlAndInvisibleCharactersEscaped) {
    struct Case {
        std::string word;
        std::string shown;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {std::string("nul\0byte", 8), "\"nul\\x00byte\""},
        {"tab\there\x1b", "\"tab\\there\\x1B\""},
        {"\xEF\xBB\xBFstart", "\"\\u{FEFF}start\""},
        {std::string(100, 'w'), "\"" + std::string(80, 'w') + "\"... (100 bytes in all)"},
        // cut between characters: 79 bytes, and a two-byte letter that would pass the limit goes whole
        {std::string(79, 'a') + "\xC3\xA9" + "zz", "\"" + std::string(79, 'a') + "\"... (83 bytes in all)"},
    };
    for (const auto& c : cases) EXPECT_EQ(cb::quoteForMessage(c.word), c.shown) << c.word;
    // The line is 50004 bytes, beyond the line limit too. Whichever check refuses it, the message
    // must not carry the word in full.
    ParseResult r = parseScript(std::string("jump") + std::string(50000, 'j') + "\n", "w.cbs");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_LT(r.errors[0].str().size(), 200u) << r.errors[0].str();
}

}  // namespace
}  // namespace cb::scenario
