// Enum fields: written and read as their integer, scripted as an int, in lists and records too.
#include <gtest/gtest.h>

#include "platform/content/ContentLibrary.h"
#include "platform/content/SchemaExport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using nlohmann::json;
using test::Files;

// Puts one enum in a plain field, a list and a nested record of a registered component, then
// checks it when loaded from a scene, when accessed through ClassInfo, when given bad values and
// in the exported schema. Garage writes a build list and one scene to a folder and opens it; the
// test then loads the scene or validates it. Reverse is 7, not 2, so a mix-up of an enumerator's
// value with its position would show.
enum class Gear : int { Park, Drive, Reverse = 7 };

struct Dashboard {
    Gear shown = Gear::Park;
    std::vector<int> marks;
};

class Gearbox : public Component {
public:
    Gear gear = Gear::Park;
    std::vector<Gear> sequence;
    Dashboard dashboard;
};

// Runs while the program's statics are initialised, so the class name is known before a test reads
// a scene.
const bool registered = registerClass<Gearbox>("TestGearbox", [](auto& c) {
    c.field("gear", &Gearbox::gear).field("sequence", &Gearbox::sequence);
    // The order of these two fields is also the order in which the unknown-field message lists
    // them.
    c.record("dashboard", &Gearbox::dashboard,
             [](auto& r) { r.field("shown", &Dashboard::shown).field("marks", &Dashboard::marks); });
});

struct Garage {
    test::ContentFolder folder;
    Engine engine;
    // Kept as a flag because gtest's ASSERT macros can't be used in a constructor; each test
    // asserts it first.
    bool opened = false;
    explicit Garage(const std::string& scene)
        : folder(Files{{"build.json", R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J"},
                       {"scenes/Main.json", scene}}) {
        opened = folder.open(engine);
    }
};

TEST(EnumFields, ReadFromIntegersAndScriptedAsInts) {
    Garage g(R"J({"objects": [{"name": "Car", "components": [{"class": "TestGearbox", "gear": 7,
        "sequence": [0, 1, 7], "dashboard": {"shown": 1, "marks": [3, 4]}}]}]})J");
    ASSERT_TRUE(g.opened);
    ASSERT_TRUE(g.engine.scenes().loadNow("Main"));
    auto* box = g.engine.scene().find("/Car")->getComponent<Gearbox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->gear, Gear::Reverse);
    EXPECT_EQ(box->sequence, (std::vector<Gear>{Gear::Park, Gear::Drive, Gear::Reverse}));
    EXPECT_EQ(box->dashboard.shown, Gear::Drive);
    EXPECT_EQ(box->dashboard.marks, (std::vector<int>{3, 4}));

    const ClassInfo* info = ClassInfo::find("TestGearbox");
    ASSERT_NE(info, nullptr);
    const FieldInfo* gear = info->field("gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->typeName, "int");
    // Index -1 addresses the field itself; an entry of a list is addressed by its index, as with
    // sequence and 0 below.
    EXPECT_EQ(gear->getScalar(*box, -1), std::optional<ScalarValue>(7));
    EXPECT_TRUE(gear->setScalar(*box, -1, ScalarValue(1)));
    EXPECT_EQ(box->gear, Gear::Drive);
    // Even the name of a real enumerator is refused, as the field takes integers.
    EXPECT_FALSE(gear->setScalar(*box, -1, ScalarValue(std::string("Drive"))));
    EXPECT_EQ(box->gear, Gear::Drive);
    EXPECT_TRUE(info->field("sequence")->setScalar(*box, 0, ScalarValue(7)));
    EXPECT_EQ(box->sequence[0], Gear::Reverse);
    // A record has no single value, so there is no scalar to give.
    EXPECT_EQ(info->field("dashboard")->getScalar(*box, -1), std::nullopt);
}

TEST(EnumFields, ANameOrAFractionIsRefusedAndTheSchemaSaysInteger) {
    Garage g(R"J({"objects": [{"name": "Car", "components": [{"class": "TestGearbox", "gear": "Drive",
        "dashboard": {"shown": 1.5, "wheel": 2}}]}]})J");
    ASSERT_TRUE(g.opened);
    LogCapture quiet;
    // One pass collects all three mistakes: a text for gear, a fraction for shown and the unknown
    // field wheel. It does not stop at the first.
    ContentErrors errors = g.folder.library()->validateAll(g.engine);
    const std::string text = errors.str();
    ASSERT_EQ(errors.size(), 3u) << text;
    EXPECT_NE(text.find("/objects/0/components/0/gear: expected an integer"), std::string::npos) << text;
    EXPECT_NE(text.find("/dashboard/shown: expected an integer"), std::string::npos) << text;
    EXPECT_NE(text.find("/dashboard/wheel: no field \"wheel\" here (fields: shown, marks)"), std::string::npos) << text;

    json gearbox;
    const json schema = sceneFileSchema();
    // Component schemas are found by title. Should none match, gearbox stays null, its lookups
    // give null and the expectations below fail without a crash.
    for (const json& c : schema["$defs"]["component"]["oneOf"])
        if (c["title"] == "TestGearbox") gearbox = c["properties"];
    EXPECT_EQ(gearbox["gear"]["type"], "integer");
    EXPECT_EQ(gearbox["sequence"]["items"]["type"], "integer");
    EXPECT_EQ(gearbox["dashboard"]["properties"]["shown"]["type"], "integer");
    EXPECT_EQ(gearbox["dashboard"]["properties"]["marks"]["type"], "array");
}

}  // namespace
}  // namespace cb
