/*
 * Assembles the object tree under a root that is switched off, so the director's references are
 * filled in before the scene comes alive. The constructor sets the level index, loads the scene
 * and has fill create the objects; begin then switches the root on and runs one frame. A test that
 * wants other field values changes them on the director between construction and begin. Afterwards
 * it watches the effects through the pointers kept here and the small query methods.
 */
#pragma once
// A story scene built in code: one director with every list and object it reads, 21 level
// groups with their start markers, texts and kill goals, the player with its traffic spawner and
// body, the car, the boat on its path, the panels. Nothing runs until the test asks.

#include <string>
#include <vector>

#include "mission/GlobalScripts.h"
#include "mission/My_Game_Manager.h"
#include "platform/audio/AudioSource.h"
#include "platform/kits/character/SplineFollower.h"
#include "platform/kits/vehicle/TrafficSpawner.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"

namespace cb::test {

// A test world holding the story scene, with shortcuts to the director and what it drives.
struct StoryStage : Stage {
    // fill adds this many entries to Levels, PlayerPositions, storyOfLevel and EnemiesToKill, so
    // one level index from 0 to 20 is valid in those four lists.
    static constexpr int kLevels = 21;

    // `level` is the index the level selection chose. The scene is "Story" in a build list
    // that also holds both main menus, so that the panel buttons' loads can be watched.
    explicit StoryStage(int level, bool buildAll = true) {
        // The index lives outside the stage and outlasts it, so each stage sets it anew, before
        // the director can start.
        GlobalScripts::CurrLevelIndex = level;
        emptyScenes({"Splash", "MyMainMenu", "MainMenuKOVA", "Story"});
        engine.scenes().loadNow("Story");
        build([&](Engine& e) -> SceneObject& {
            SceneObject& root = e.createObject("Story");
            // Must be set before fill runs, because fill hangs what it creates under this object.
            world = &e.createObject("World", &root);
            root.setActive(false);  // fields first, then the creation pass
            director = &e.createObject("Director", &root).addComponent<My_Game_Manager>();
            // With buildAll false the director keeps its own default fields, and traffic, skin,
            // boatPath and music stay null.
            if (buildAll) fill(e);
            return root;
        });
    }

    void fill(Engine& e) {
        My_Game_Manager& d = *director;
        // Sets the object's own flag only. An object made active here still counts as inactive in
        // the hierarchy until begin switches the root on.
        auto make = [&](const std::string& name, bool active = false) -> SceneObject& {
            SceneObject& o = e.createObject(name, world);
            o.setActive(active);
            return o;
        };
        // Appends n objects named by prefix and index, so list(d.CutScenes, "Cut", 12) gives Cut0
        // to Cut11.
        auto list = [&](std::vector<Ref<SceneObject>>& field, const std::string& name, int n, bool active = false) {
            for (int i = 0; i < n; ++i) field.push_back(&make(name + std::to_string(i), active));
        };
        // Each marker gets its own place and heading, so a test can tell which level was used:
        // level 3 stands at (3, 0, 6) with a y angle of 30.
        for (int i = 0; i < kLevels; ++i) {
            d.Levels.push_back(&make("Level" + std::to_string(i)));
            SceneObject& marker = make("Start" + std::to_string(i), true);
            marker.transform().setPosition({float(i), 0, float(2 * i)});
            marker.transform().setLocalEulerAngles({0, float(10 * i), 0});
            d.PlayerPositions.push_back(&marker);
            d.storyOfLevel.push_back("Level " + std::to_string(i) + " story.");
            d.EnemiesToKill.push_back(4);
        }
        list(d.CutScenes, "Cut", 12);
        list(d.Conversations, "Dialogue", 11);
        list(d.dummy, "Dummy", 3);
        list(d.Instructions_, "Instruction", 3);
        list(d.PushUpsPunishment, "Punishment", 2);
        list(d.GateBreakThings, "GateBreak", 2);
        // The prefix is worked out before each call: Line0 for the first list and Line13 for the
        // other ten. Names therefore repeat between lists, and entries are told apart by list and
        // index.
        for (auto* lines : {&d.TalkFirst, &d.TalkWithPrisonersGang, &d.TalkAgainwithjailer, &d.TalkWithfrndsinJail,
                            &d.Talkwithcivilian, &d.TalkwithMaleCivilian, &d.Conver_With_G, &d.Conver_With_Frnd,
                            &d.Conver_With_Boss_Friends, &d.Conver_With_Boss, &d.Con_W_C})
            list(*lines, "Line" + std::to_string(d.TalkFirst.size()), 13);
        // These start switched off, so finding one active after begin shows that something turned
        // it on.
        for (auto* ref : {&d.phonecall_CutScene,
                          &d.Party_cutScene,
                          &d.Arrest_Scene,
                          &d.Level_15_Destin,
                          &d.nextbutton,
                          &d.nextbtn2,
                          &d.nextbtn3,
                          &d.nextbtn4,
                          &d.nextbtn5,
                          &d.nextbtn6,
                          &d.nextbtn7,
                          &d.nextbtn8,
                          &d.nextbtn9,
                          &d.nextbtn10,
                          &d.nextbtn11,
                          &d.GoToCell,
                          &d.fadeimg,
                          &d.Player_,
                          &d.SuccessPanel,
                          &d.FailPanel,
                          &d.PausePanel,
                          &d.ObjectivePanel,
                          &d.KillBoss,
                          &d.CounterCheckInMall,
                          &d.Bag,
                          &d.RingcallPanel,
                          &d.PoliceManFollow,
                          &d.Remaing_Enemies,
                          &d.All_Elements_Level_20})
            *ref = &make("Object");
        // The opposite case: these start switched on, so that being hidden is what can be
        // observed.
        for (auto* ref : {&d.okbutton, &d.okbtn2, &d.okbtn3, &d.okbtn4, &d.okbtn5, &d.okbtn6, &d.okbtn7, &d.okbtn8,
                          &d.okbtn9, &d.okbtn10, &d.okbtn11, &d.UIObjects, &d.HealthCanvas, &d.Gf})
            *ref = &make("Shown", true);
        int carMarker = 0;
        // The seven car markers stand at x 100 to 106, well clear of the level markers, whose x
        // ends at 20.
        for (auto* ref : {&d.CarPosition, &d.CarPositioninlevel2, &d.CarPositioninlevel3, &d.CarPosition4,
                          &d.CarPosition5, &d.CarPosition6, &d.CarPosition7}) {
            SceneObject& marker = make("CarMarker", true);
            marker.transform().setPosition({100.0f + float(carMarker++), 0, 0});
            *ref = &marker;
        }
        SceneObject& player = make("Player", true);
        traffic = &e.addComponent<TrafficSpawner>(player);
        d.Player = &player;
        SceneObject& body = make("Body", true);
        skin = &e.addComponent<SkinnedMeshRenderer>(body);
        d.ToChange = &body;
        // Each material list holds its own field's name, so the entry found on the body tells
        // which list it came from.
        d.Original = {"Original"};
        d.ChangeMaterial = {"ChangeMaterial"};
        d.Date_Dress = {"Date_Dress"};
        d.New_Prisoner = {"New_Prisoner"};
        d.Playercar = &make("Car", true);
        SceneObject& boat = make("Boat", true);
        boat.transform().setPosition({0, 0, 500});
        boatPath = &e.addComponent<SplineFollower>(boat);
        // The path runs from (0, 0, 500) to (50, 0, 500), and the boat already stands on its first
        // point.
        for (int i = 0; i < 2; ++i) {
            SceneObject& point = make("BoatPoint", true);
            point.transform().setPosition({float(50 * i), 0, 500});
            boatPath->points().push_back(&point);
        }
        d.Final_Escape_Boat = &boat;
        d.Coins = &e.addComponent<Text>(make("Coins", true));
        d.Mission_Text = &e.addComponent<Text>(make("MissionText", true));
        music = &e.addComponent<AudioSource>(make("Music", true));
        d.GP_Music = music;
        SceneObject& clothes = make("ChangeClothes", true);
        d.Change_Cloth_On = &e.addComponent<Button>(clothes);
        d.Boss = &make("Boss", true);
        d.Civilianfighter = &make("Civilian", true);
    }

    // The creation pass, then the first frame (which starts the director and ticks it once).
    void begin() {
        // The director's parent is the root made in the constructor. Switching it on must come
        // before the frame, or there would be nothing active to start.
        director->object().parent()->setActive(true);
        run(Frames{1});
    }

    // An empty reference counts as inactive, and so does an object whose own flag is set while a
    // parent is off.
    bool active(const Ref<SceneObject>& ref) const { return ref.get() && ref->activeInHierarchy(); }
    // The index isn't checked, so the caller must keep it within the list.
    bool entryActive(const std::vector<Ref<SceneObject>>& list, int i) const {
        return active(list[static_cast<std::size_t>(i)]);
    }
    // Needs the text component that fill attaches, so it suits a stage built with buildAll.
    std::string missionText() const { return director->Mission_Text->text(); }

    // Being a reference member, it also rules out assigning one stage to another.
    Stage& stage = *this;  // the older spelling, `s.stage.engine`, for tests written against it
    // The null defaults are applied before the constructor's body runs, so they don't wipe what
    // the body and fill store here.
    SceneObject* world = nullptr;
    My_Game_Manager* director = nullptr;
    TrafficSpawner* traffic = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    SplineFollower* boatPath = nullptr;
    AudioSource* music = nullptr;
};

}  // namespace cb::test
