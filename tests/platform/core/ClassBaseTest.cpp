// A base class of registered components: its fields, operations and checks are registered once
// and each derived class holds them under the same names as its own; a field is found by its
// member, and checked access by member names the field as the class registers it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/CheckedAccess.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

// Registers two small component classes over one shared base, then checks what class lookup,
// checked access and getComponent report for them. The base's description is built by
// registeredBase() and handed to each class through base() while the registered flag is
// initialized, before the tests run. From there the tests reach fields, operations and checks
// through ClassInfo, by name or by member pointer. The opened counter tells which Open ran.
class TestPanelled : public Component {
public:
    std::string Title;
    Ref<SceneObject> Panel;
    std::vector<Ref<SceneObject>> Pages;
    std::vector<int> Goals;
    int opened = 0;
    virtual void Open() { ++opened; }
    static const BaseClass<TestPanelled>& registeredBase();
};

const BaseClass<TestPanelled>& TestPanelled::registeredBase() {
    // A function-local static is built on the first call, so the registrations below can use it
    // while namespace-scope objects are still being initialized. Both derived classes receive this
    // one object, which is why the test can compare their base pointers for equality.
    static const auto base = describeBase<TestPanelled>("TestPanelled", [](auto& c) {
        c.field("Title", &TestPanelled::Title)
            .field("Panel", &TestPanelled::Panel)
            .field("Pages", &TestPanelled::Pages)
            .field("Goals", &TestPanelled::Goals);
        c.op("Open", &TestPanelled::Open);
        c.check([](const TestPanelled& p, CheckContext& ctx) {
            if (p.Title.empty()) ctx.problem("Title", "is empty");
        });
    });
    return base;
}

class TestBasedFirst : public TestPanelled {
public:
    int Extra = 0;
    // Adds 10 where the base adds 1, so the counter shows which version an operation reached.
    void Open() override { opened += 10; }
};

class TestBasedSecond : public TestPanelled {
public:
    bool Other = false;
};

// True only if both registrations return true; with &&, the second is not attempted after a failed
// first.
const bool registered =
    registerClass<TestBasedFirst>(
        "TestBasedFirst",
        [](auto& c) { c.base(TestPanelled::registeredBase()).field("Extra", &TestBasedFirst::Extra); }) &&
    registerClass<TestBasedSecond>("TestBasedSecond", [](auto& c) {
        // base() is called ahead of field(), matching the order the test expects: the base's
        // names, then the class's own.
        c.base(TestPanelled::registeredBase()).field("Other", &TestBasedSecond::Other);
    });

// Keeps each reported problem as "field: message" in call order, so a test can compare the whole
// list at once.
struct Problems : CheckContext {
    std::vector<std::string> seen;
    void problem(const std::string& field, std::string message) override { seen.push_back(field + ": " + message); }
};

TEST(ClassBase, EachDerivedClassHoldsTheBaseNamesAsItsOwn) {
    ASSERT_TRUE(registered);
    Engine engine;
    auto& first = engine.createObject("First").addComponent<TestBasedFirst>();
    auto& second = engine.createObject("Second").addComponent<TestBasedSecond>();
    const ClassInfo* a = ClassInfo::find("TestBasedFirst");
    const ClassInfo* b = ClassInfo::find("TestBasedSecond");
    // Stops here if either lookup missed, since everything below reads through both pointers.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ClassInfo::find("TestPanelled"), nullptr) << "a base is not a class of its own";
    ASSERT_TRUE(a->base && b->base);
    EXPECT_EQ(a->base, b->base);
    EXPECT_EQ(a->base->name, "TestPanelled");
    // The base's fields first, then the class's own.
    std::vector<std::string> names;
    for (const FieldInfo& f : a->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Panel", "Pages", "Goals", "Extra"}));

    // A base field is written and read through the derived component; a base operation runs
    // the derived class's override.
    ASSERT_TRUE(b->field("Title")->setScalar(second, -1, ScalarValue(std::string("Yard"))));
    EXPECT_EQ(second.Title, "Yard");
    EXPECT_EQ(b->field("Title")->getScalar(second, -1), std::optional<ScalarValue>(std::string("Yard")));
    a->op("Open")->call(first, {});
    b->op("Open")->call(second, {});
    // Open was registered with the base's member pointer, but the call is virtual: the first
    // component gets 10 from its override, the second 1 from the inherited version.
    EXPECT_EQ(first.opened, 10);
    EXPECT_EQ(second.opened, 1);

    // The base's check runs on every derived class.
    Problems problems;
    // The check runs on both components yet yields one problem, because second.Title was set to
    // "Yard" above and first.Title is still empty. Without that earlier write there would be two
    // entries.
    for (const auto& check : a->checks) check(first, problems);
    for (const auto& check : b->checks) check(second, problems);
    EXPECT_EQ(problems.seen, (std::vector<std::string>{"Title: is empty"}));
}

TEST(ClassBase, AFieldIsFoundByItsMember) {
    const ClassInfo* a = ClassInfo::find("TestBasedFirst");
    ASSERT_NE(a, nullptr);
    // In C++ this expression is a pointer to a member of TestPanelled, where Pages is declared,
    // while the one for Extra belongs to TestBasedFirst. The lookup on the derived class has to
    // accept both.
    ASSERT_NE(a->fieldOf(&TestBasedFirst::Pages), nullptr);
    EXPECT_EQ(a->fieldOf(&TestBasedFirst::Pages)->name, "Pages");
    EXPECT_EQ(a->fieldOf(&TestBasedFirst::Extra)->name, "Extra");
    // A base's member named as one of the derived class (as a table of the derived class holds it).
    std::vector<Ref<SceneObject>> TestBasedFirst::*asDerived = &TestBasedFirst::Pages;
    // Same member, but the pointer's type now names the derived class, so a lookup that matched
    // only the base's pointer type would miss it.
    ASSERT_NE(a->fieldOf(asDerived), nullptr);
    EXPECT_EQ(a->fieldOf(asDerived)->name, "Pages");
    // A member without a registered field gives null, so the result needs a test before its name
    // is read.
    EXPECT_EQ(a->fieldOf(&TestBasedFirst::opened), nullptr) << "state the class does not register";
}

TEST(ClassBase, CheckedAccessByMemberNamesTheRegisteredField) {
    LogCapture log;
    Engine engine;
    auto& director = engine.createObject("Director").addComponent<TestBasedFirst>();
    auto& asker = engine.createObject("Asker").addComponent<Text>();
    // Two pages, the second null: index 0 is a hit, 1 an empty entry and 2 outside the list.
    director.Pages = {&engine.createObject("Page 1"), nullptr};
    director.Goals = {4};

    EXPECT_EQ(refTarget(director, &TestBasedFirst::Panel), nullptr);
    EXPECT_EQ(listEntry(director, &TestBasedFirst::Pages, 0), director.Pages[0].get());
    EXPECT_EQ(listEntry(director, &TestBasedFirst::Pages, 1), nullptr);
    // With two components, the first is the one reported and the second holds the field. The line
    // therefore starts with Asker's path and its Text class, then names the field as
    // TestBasedFirst.Pages.
    EXPECT_EQ(listEntry(asker, director, &TestBasedFirst::Pages, 2), nullptr);
    EXPECT_EQ(refTarget(asker, director, &TestBasedFirst::Panel), nullptr);
    // The trailing true keeps this miss out of the log, so the six misses in this test leave five
    // lines.
    EXPECT_EQ(refTarget(director, &TestBasedFirst::Panel, true), nullptr);
    ASSERT_NE(listValue(director, &TestBasedFirst::Goals, 0), nullptr);
    EXPECT_EQ(*listValue(director, &TestBasedFirst::Goals, 0), 4);
    EXPECT_EQ(listValue(director, &TestBasedFirst::Goals, 1), nullptr);

    std::vector<std::string> lines;
    for (const auto& line : log.lines()) lines.push_back(line.text);
    // Compares the whole log, so a line logged by a hit, or misses logged out of call order, would
    // fail too. The names start with TestBasedFirst, the registered class, even for fields
    // declared in TestPanelled.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "/Director: TestBasedFirst.Panel names nothing; step skipped",
                         "/Director: TestBasedFirst.Pages[1] names nothing; step skipped",
                         "/Asker: Text.TestBasedFirst.Pages[2] is not in the list; step skipped",
                         "/Asker: Text.TestBasedFirst.Panel names nothing; step skipped",
                         "/Director: TestBasedFirst.Goals[1] is not in the list; step skipped",
                     }));
}

TEST(ClassBase, AComponentIsFoundByTheNameItsClassRegisters) {
    ASSERT_TRUE(registered);
    Engine engine;
    SceneObject& o = engine.createObject("Holder");
    auto& text = o.addComponent<Text>();
    auto& first = o.addComponent<TestBasedFirst>();
    auto& again = o.addComponent<TestBasedFirst>();
    EXPECT_EQ(o.getComponent("Text"), &text);
    EXPECT_EQ(o.getComponent("TestBasedFirst"), &first) << "the first of its class";
    EXPECT_EQ(o.getComponent("TestPanelled"), nullptr) << "a base is no class of its own";
    EXPECT_EQ(o.getComponent("TestBasedSecond"), nullptr);
    EXPECT_EQ(o.getComponent("testbasedfirst"), nullptr) << "names are exact";
    // This destroy is deferred and no frame runs before the next lookup, so the component is only
    // marked as pending; the lookup must skip it and go on to the second of the same class.
    engine.destroy(first);
    EXPECT_EQ(o.getComponent("TestBasedFirst"), &again) << "one whose destroy is pending is passed over";
}

}  // namespace
}  // namespace cb
