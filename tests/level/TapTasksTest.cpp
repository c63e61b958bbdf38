// The tapping tasks: punishments and gates. Taps fill a bar and lock the button for one cycle;
// a full bar starts one end routine that reaches the scene's director.
#include <gtest/gtest.h>

#include "level/DoorBreakController.h"
#include "level/DoorCloseController.h"
#include "level/Punishment.h"
#include "level/punishmentController.h"
#include "level/punishmentPhenti.h"
#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "tests/level/LevelStage.h"

namespace cb {
namespace {

using test::Frames;
using test::LevelStage;
using test::Seconds;

// One task object "/Task" with its button "/Tap" bound to `op`, its bar "/Bar" (starting at
// `fill`), two animated characters and a gate, and an audio source for its sounds.
std::string task(const std::string& component, const std::string& fields, const std::string& op, float fill = 0) {
    return R"J(
  {"name": "Hero", "components": [{"class": "Animator", "controller": "Animators/Task"}]},
  {"name": "Cop", "components": [{"class": "Animator", "controller": "Animators/Task"}]},
  {"name": "Gate", "components": [{"class": "Animator", "controller": "Animators/Task"}]},
  {"name": "Bar", "components": [{"class": "Image", "fillAmount": )J" +
           std::to_string(fill) + R"J(}]},
  {"name": "Tap", "components": [{"class": "Button", "onClick": ["/Task:)J" +
           component + "." + op + R"J("]}]},
  {"name": "Task", "components": [{"class": "AudioSource"}, {"class": ")J" +
           component + R"J(",
    "FillerBarPunishment": "/Bar", "indexfiller": 0.25, )J" +
           fields + "}]}";
}

struct Kind {
    const char* component;
    const char* director;
    std::string fields;
    const char* op;
    const char* parameter;  // set on "/Hero" for the cycle
    double lockSeconds;     // how long a tap locks the button
    bool realTimeLock;      // the lock ends while paused
    double endDelay;        // from the full bar to the end showing (the escape director waits 3 s)
};

const Kind kKinds[] = {
    {"punishmentController", "My_Game_Manager", R"("_anim": "/Hero", "PunishmentButton": "/Tap", "PainClip": "Click")",
     "PunishBtn", "DoPushUp", 1.0, true, 1.0},
    {"Punishment", "My_Game_Manager1", R"("_anim": "/Hero", "PunishmentButton": "/Tap", "PainClip": "Click")",
     "PunishBtn", "DoPushUp", 1.0, false, 3.0},
    {"punishmentPhenti", "My_Game_Manager1",
     R"("_PoliceMananim": "/Cop", "_Prisoneranim": "/Hero", "PunishmentButton": "/Tap", "PoliceManSound": "Click",
        "HitSound": "Click", "PrisonerScreaming": "Theme")",
     "PunishBtn", nullptr, 2.0, false, 3.0},
    {"DoorBreakController", "My_Game_Manager",
     R"("_anim": "/Hero", "Gateanim": "/Gate", "PunishmentButton": "/Tap", "PainClip": "Click")", "BreakDoorBtn",
     "BackIdle", 1.0, false, 3.0},
    {"DoorCloseController", "My_Game_Manager", R"("_anim": "/Hero", "Gateanim": "/Gate", "DoorCloseButton": "/Tap")",
     "CloseBreakDoorBtn", "BackIdle", 1.0, false, 3.0},
};

// The end of a task shows up as the director's success panel: the story director's phase ends
// lead there too (the punishment's end shows the controls instead).
bool ended(LevelStage& s, const Kind& k) {
    if (std::string(k.component) == "punishmentController") return s.active("/GoToCell");
    return s.active("/Success");
}

std::string extras(const Kind& k) {
    // The story director's punishment end shows "GoToCell".
    if (std::string(k.component) == "punishmentController")
        return R"J(, {"name": "GoToCell", "active": false}, {"name": "Wire", "components": [{"class": "ActiveSwitch"}]})J";
    return "";
}

TEST(TapTasks, FourTapsOfAQuarterFillTheBarAndEndTheTaskOnce) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.component);
        LevelStage s(task(k.component, k.fields, k.op) + extras(k), k.director);
        if (std::string(k.component) == "punishmentController")
            s.get<My_Game_Manager>("/Director")->GoToCell = s.object("/GoToCell");
        s.run(Frames{1});
        for (int tap = 1; tap <= 4; ++tap) {
            ASSERT_TRUE(s.tap("/Tap")) << "tap " << tap;
            EXPECT_FLOAT_EQ(s.fill("/Bar"), 0.25f * float(tap));
            if (k.parameter) {
                EXPECT_TRUE(s.param("/Hero", k.parameter));
            }
            EXPECT_FALSE(s.tap("/Tap")) << "locked during the cycle";
            s.run(Seconds{k.lockSeconds + 0.05});
            if (k.parameter) {
                EXPECT_FALSE(s.param("/Hero", k.parameter)) << "the cycle has ended";
            }
            if (tap < 4) {
                EXPECT_FALSE(ended(s, k));
            }
        }
        s.run(Seconds{k.endDelay + 0.1});
        EXPECT_TRUE(ended(s, k));
        // A fifth tap still plays its cycle but ends nothing again.
        s.engine.time().setTimeScale(1);
        EXPECT_TRUE(s.tap("/Tap"));
        s.run(Seconds{k.endDelay + 2.2});
        EXPECT_LE(s.prefs().getInt("Total_Currency"), 100);
    }
}

TEST(TapTasks, TheButtonLockRunsInRealTimeOnlyForTheStoryPushUps) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.component);
        LevelStage s(task(k.component, k.fields, k.op), k.director);
        s.run(Frames{1});
        ASSERT_TRUE(s.tap("/Tap"));
        s.engine.time().setTimeScale(0);
        s.run(Seconds{k.lockSeconds + 0.1});
        EXPECT_EQ(s.get<Button>("/Tap")->interactable(), k.realTimeLock);
    }
}

TEST(TapTasks, ABarThatStartsFullEndsTheTaskWithoutATap) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.component);
        LevelStage s(task(k.component, k.fields, k.op, 1.0f) + extras(k), k.director);
        if (std::string(k.component) == "punishmentController")
            s.get<My_Game_Manager>("/Director")->GoToCell = s.object("/GoToCell");
        s.run(Seconds{k.endDelay + 0.1});
        EXPECT_TRUE(ended(s, k));
    }
}

TEST(TapTasks, TheGatesOpenOrCloseAtTheTickAfterTheBarFills) {
    LevelStage breaking(task("DoorBreakController", kKinds[3].fields, "BreakDoorBtn", 0.75f), "My_Game_Manager");
    breaking.run(Frames{1});
    EXPECT_FALSE(breaking.param("/Gate", "JailGateOpen"));
    breaking.tap("/Tap");
    EXPECT_FALSE(breaking.param("/Gate", "JailGateOpen"));
    breaking.run(Frames{1});
    EXPECT_TRUE(breaking.param("/Gate", "JailGateOpen"));
    breaking.run(Seconds{2.9});
    EXPECT_FALSE(breaking.active("/Success"));
    breaking.run(Seconds{0.2});
    EXPECT_TRUE(breaking.active("/Success"));
    EXPECT_EQ(breaking.prefs().getInt("Total_Currency"), 100);

    LevelStage closing(task("DoorCloseController", std::string(kKinds[4].fields) + R"(, "thingsoff": ["/Hidden"])",
                            "CloseBreakDoorBtn", 0.75f) +
                           R"(, {"name": "Hidden"})",
                       "My_Game_Manager");
    closing.run(Frames{1});
    EXPECT_TRUE(closing.param("/Gate", "JailGateOpen")) << "the gate stands open from the start";
    EXPECT_FALSE(closing.active("/Hidden"));
    closing.tap("/Tap");
    closing.run(Frames{1});
    EXPECT_FALSE(closing.param("/Gate", "JailGateOpen"));
}

TEST(TapTasks, ATaskWithoutItsDirectorLogsAndSkips) {
    LevelStage s(task("Punishment", kKinds[1].fields, "PunishBtn", 1.0f), "");
    s.run(Seconds{0.5});
    EXPECT_TRUE(s.log.contains("Punishment found no My_Game_Manager1 in the scene for Success"));
}

}  // namespace
}  // namespace cb
