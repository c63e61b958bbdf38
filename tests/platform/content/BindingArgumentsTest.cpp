// A binding's argument as the operation takes it: one it needs is given in the binding (or by the
// list, as a slider passes its value), and one it does not take is never written. Either mistake
// is refused when the content loads, not found at the tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneAssembly.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using test::ContentFolder;
using test::Files;

// Has one operation for each kind of argument the cases use: none, an int, a float and a text.
// Each adds its name and the value it got to one list, so a case can check both which operation
// ran and what its argument had become.
class ArgumentProbe : public Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Take(int v) { calls.push_back("Take " + std::to_string(v)); }
    // std::to_string prints a float with six decimals, so the 2 of "Scale(2)" is recorded as
    // "Scale 2.000000".
    void Scale(float v) { calls.push_back("Scale " + std::to_string(v)); }
    void Say(std::string v) { calls.push_back("Say " + v); }
};

// The bool is there for its initializer, which registers the class before the tests run; the JSON
// of the cases then finds the class and its operations by these strings.
const bool registered = registerClass<ArgumentProbe>("ArgumentProbe", [](auto& c) {
    c.op("Ping", &ArgumentProbe::Ping)
        .op("Take", &ArgumentProbe::Take)
        .op("Scale", &ArgumentProbe::Scale)
        .op("Say", &ArgumentProbe::Say);
});

TEST(BindingArguments, AMissingOrUnwantedArgumentIsRefusedWhereTheBindingIsWritten) {
    struct Case {
        const char* list;  // "onClick" of a button, "onValueChanged" of a slider
        const char* binding;
        std::string problem;  // empty: it loads
        const char* call;     // what a tap, or moving the slider to 0.5, calls
    };
    // A button's list passes nothing, a slider's passes its float. Bare Scale takes that float and
    // bare Ping drops it, but Take does not turn it into an int: it needs its own "(4)", which
    // then replaces the slider's value.
    const Case cases[] = {
        {"onClick", "ArgumentProbe.Ping", "", "Ping"},
        {"onClick", "ArgumentProbe.Take(3)", "", "Take 3"},
        {"onClick", "ArgumentProbe.Scale(2)", "", "Scale 2.000000"},
        {"onClick", "ArgumentProbe.Take",
         R"M(ArgumentProbe.Take takes an int: give it in the binding, as "Take(argument)")M", ""},
        {"onClick", "ArgumentProbe.Say",
         R"M(ArgumentProbe.Say takes a text: give it in the binding, as "Say(argument)")M", ""},
        {"onClick", "ArgumentProbe.Ping(3)", R"(ArgumentProbe.Ping takes no argument, not "3")", ""},
        {"onClick", "ArgumentProbe.Ping(\"now\")", R"(ArgumentProbe.Ping takes no argument, not "\"now\"")", ""},
        {"onValueChanged", "ArgumentProbe.Scale", "", "Scale 0.500000"},
        {"onValueChanged", "ArgumentProbe.Ping", "", "Ping"},
        {"onValueChanged", "ArgumentProbe.Take(4)", "", "Take 4"},
        {"onValueChanged", "ArgumentProbe.Take",
         R"M(ArgumentProbe.Take takes an int, and this list passes a float: give it in the binding, as "Take(argument)")M",
         ""},
        {"onValueChanged", "ArgumentProbe.Ping(true)", R"(ArgumentProbe.Ping takes no argument, not "true")", ""},
    };
    ContentFolder content(Files{{"build.json", R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J"},
                                {"scenes/Main.json", R"J({"objects": []})J"}});
    Engine engine;
    ASSERT_TRUE(content.open(engine));
    for (const Case& c : cases) {
        const bool button = std::string(c.list) == "onClick";
        // nlohmann makes an object of a braced list whose elements are all pairs starting with a
        // string, and an array of others, so the brace depth matters. The control is object 1 and
        // its binding entry 0 of its list, hence the "/objects/1/components/0/" and "/0" in the
        // expected problem.
        const nlohmann::json doc = {
            {"objects",
             {{{"name", "Probe"}, {"components", {{{"class", "ArgumentProbe"}}}}},
              {{"name", "Control"},
               {"components", {{{"class", button ? "Button" : "Slider"}, {c.list, {c.binding}}}}}}}},
        };
        ContentErrors errors;
        auto scene = content.library()->buildSceneFrom(engine, doc, "test.json", "Test", 0, errors);
        if (!c.problem.empty()) {
            EXPECT_EQ(scene, nullptr) << c.binding;
            // Comparing the whole text also proves that this was the only problem.
            EXPECT_EQ(errors.str(),
                      "test.json: /objects/1/components/0/" + std::string(c.list) + "/0: " + c.problem + "\n");
            continue;
        }
        ASSERT_NE(scene, nullptr) << c.binding << ": " << errors.str();
        SceneAssembly::activateScene(engine, std::move(scene));
        auto* probe = engine.scene().find("/Probe")->getComponent<ArgumentProbe>();
        if (button) engine.scene().find("/Control")->getComponent<Button>()->onClick().invoke();
        else engine.scene().find("/Control")->getComponent<Slider>()->setValue(0.5f);
        // The whole list is compared, so an operation that ran twice, or already ran while the
        // scene was activated, fails the case too.
        EXPECT_EQ(probe->calls, std::vector<std::string>{c.call}) << c.binding;
    }
}

}  // namespace
}  // namespace cb
