// Timed routines and delayed calls: waits measured in time, exact chains, time scale 0,
// stopping on deactivation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneAssembly.h"

namespace cb {
namespace {

// Drives coroutines and delayed calls through a real engine, one runFrame at a time with a chosen
// step, and checks what ran and when. The coroutines here leave their traces in a log, a step
// count and a finish time, which the tests read between frames. Fixture owns the engine and puts
// this component on an object in it; a test then starts a routine or schedules a call, advances
// some frames and compares the traces with the schedulers' counts. Further components cover stops
// that happen in awkward places: in a routine's first run, or while a local's destructor starts
// other routines.
class Waiter : public Component {
public:
    std::vector<std::string> log;
    // Negative until chain() has run to its end; the frame-rate test loops on that sign.
    double finishedAt = -1;
    int steps = 0;

    // Several of these waits can end in one frame: at 60 fps a frame of 16.7 ms spans two or three
    // waits of 6 ms. Each wait must therefore count from the end of the one before, not from the
    // frame that resumed it, or the leftovers would add up.
    Routine chain(int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            co_await waitSeconds(seconds);
            ++steps;
        }
        // This is the time of the frame that resumed the last wait, so it is a frame boundary and
        // not the sum of the waits.
        finishedAt = engine().time().time();
    }
    Routine gameThenReal() {
        log.push_back("begin");
        co_await waitSeconds(1.0);
        log.push_back("game");
        co_await waitRealSeconds(1.0);
        log.push_back("real");
    }
    Routine realOnly() {
        co_await waitRealSeconds(0.5);
        log.push_back("real");
    }
    Routine stopsItself() {
        co_await waitSeconds(0.1);
        log.push_back("before");
        object().setActive(false);  // stops this very routine once it suspends
        // Deactivation does not cut the running code short: the body goes on to this wait, and is
        // not resumed from it.
        co_await waitSeconds(0.1);
        log.push_back("after");
    }
    Routine frames() {
        log.push_back("0");
        co_await nextFrame();
        log.push_back("1");
        co_await waitSeconds(0);
        log.push_back("2");
    }
    // The coroutine keeps only a reference to the flag, so the caller's variable has to live as
    // long as the routine waits.
    Routine until(const bool& flag) {
        co_await waitUntil([&flag] { return flag; });
        log.push_back("until");
    }
    // The parameter is taken by value, so the coroutine owns one share of the counter, and the
    // capture in `ready` owns a second. Both go when the coroutine frame is destroyed, whether it
    // ran to its end or was stopped.
    Routine untilOwning(std::shared_ptr<int> counter) {
        auto ready = [counter] { return *counter > 2; };
        co_await waitUntil(ready);
        log.push_back("owning");
    }
};

struct Fixture {
    Engine engine;
    // Must stay below `engine`: members are initialised in the order they are declared, and this
    // one calls into the engine.
    Waiter& waiter = engine.createObject("W").addComponent<Waiter>();
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
};

TEST(Routines, ChainsOfShortWaitsKeepExactTimeAtAnyFrameRate) {
    for (double fps : {60.0, 24.0, 7.0}) {
        Fixture f;
        f.waiter.startRoutine(f.waiter.chain(300, 0.006));
        int frames = 0;
        // The cap ends the loop if the chain never finishes; the slowest case in frames, 60 fps,
        // needs 108.
        while (f.waiter.finishedAt < 0 && frames < 1000) {
            f.engine.runFrame(1.0 / fps);
            ++frames;
        }
        // It ends in the first frame whose time reaches 1.8 s, not one frame per wait.
        double firstFrameAtOrPast = std::ceil(1.8 * fps - 1e-6) / fps;
        // At 60 fps 1.8 s is 108 frames; at 24 fps 43.2 rounds up to 44, or 1.833 s; at 7 fps 12.6
        // rounds up to 13, or 1.857 s. The 1e-6 taken off keeps a product that lands a hair above
        // a whole number from counting as one frame more.
        EXPECT_NEAR(f.waiter.finishedAt, firstFrameAtOrPast, 1e-9) << fps << " fps";
        EXPECT_EQ(f.waiter.steps, 300);
    }
}

TEST(Routines, StartRunsAtOnceToTheFirstWait) {
    Fixture f;
    f.waiter.startRoutine(f.waiter.frames());
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"0"}));
    f.frames(1, 0.1);
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"0", "1"}));
    f.frames(1, 0.1);
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"0", "1", "2"})) << "a zero wait is the next frame";
}

TEST(Routines, TimeScaleZeroHoldsGameWaitsAndDelayedCallsButNotRealWaits) {
    Fixture f;
    int delayed = 0;
    f.waiter.startRoutine(f.waiter.gameThenReal());
    f.waiter.startRoutine(f.waiter.realOnly());
    f.waiter.invoke(0.5, [&] { ++delayed; });
    f.engine.time().setTimeScale(0);
    f.frames(120, 0.1);  // 12 real seconds, no game time
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"begin", "real"}));
    EXPECT_EQ(delayed, 0);
    f.engine.time().setTimeScale(1);
    // Ten steps of 0.1 give the full second of game time that the first wait needs. The real wait
    // after it starts only then, so the 12 real seconds already gone do not count towards it and
    // "real" is not logged a second time yet.
    f.frames(10, 0.1);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"begin", "real", "game"}));
    f.engine.time().setTimeScale(0);
    f.frames(10, 0.1);
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"begin", "real", "game", "real"}));
}

TEST(Routines, ConditionWaitsAreCheckedOnceAFrame) {
    Fixture f;
    bool flag = false;
    f.waiter.startRoutine(f.waiter.until(flag));
    f.frames(3, 0.1);
    EXPECT_TRUE(f.waiter.log.empty());
    // Setting the flag resumes nothing by itself; the routine goes on when the next frame checks
    // the condition.
    flag = true;
    f.frames(1, 0.1);
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"until"}));
}

TEST(Routines, ConditionsMayOwnWhatTheyCapture) {
    Fixture f;
    auto counter = std::make_shared<int>(0);
    f.waiter.startRoutine(f.waiter.untilOwning(counter));
    EXPECT_EQ(counter.use_count(), 3) << "ours, the routine's parameter and the condition's capture";
    // The condition holds from the third round, when the counter reads 3. The two rounds after
    // that would show a second log entry or a second release.
    for (int i = 0; i < 5; ++i) {
        ++*counter;
        f.frames(1, 0.1);
    }
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"owning"}));
    EXPECT_EQ(counter.use_count(), 1) << "the condition let go of its capture exactly once";

    // Stopped while waiting (the object is deactivated): the capture is released too.
    f.waiter.startRoutine(f.waiter.untilOwning(counter = std::make_shared<int>(0)));
    // The assignment above gave `counter` a new int, so the count below concerns only the routine
    // just started.
    f.waiter.object().setActive(false);
    EXPECT_EQ(counter.use_count(), 1);
}

TEST(Routines, DeactivationStopsRoutinesButDelayedCallsStillFire) {
    Fixture f;
    int delayed = 0;
    f.waiter.startRoutine(f.waiter.chain(10, 0.1));
    f.waiter.invoke(0.3, [&] { ++delayed; });
    f.frames(2, 0.1);
    EXPECT_EQ(f.waiter.steps, 2);
    f.waiter.object().setActive(false);
    // The count drops within setActive itself, before another frame runs.
    EXPECT_EQ(f.engine.routines().count(), 0u);
    f.frames(10, 0.1);
    EXPECT_EQ(f.waiter.steps, 2);
    EXPECT_EQ(delayed, 1) << "a delayed call fires on an inactive object";

    LogCapture capture;
    // startRoutine's result reads false when no routine is left running on return: refused, as
    // here, or finished or stopped during its first run, as in a later test.
    EXPECT_FALSE(f.waiter.startRoutine(f.waiter.chain(1, 0.1)));
    EXPECT_TRUE(capture.contains("cannot start a routine while its object is inactive"));
}

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectStopsAndIsNoLongerCounted) {
    Fixture f;
    f.waiter.startRoutine(f.waiter.stopsItself());
    // A second routine of the same component, which has to stop along with the one that
    // deactivates the object from inside.
    f.waiter.startRoutine(f.waiter.chain(100, 0.1));
    EXPECT_EQ(f.engine.routines().count(), 2u);
    f.frames(3, 0.1);
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(f.engine.routines().count(), 0u);
    f.waiter.object().setActive(true);
    f.frames(3, 0.1);
    EXPECT_EQ(f.waiter.log, (std::vector<std::string>{"before"})) << "reactivation does not bring it back";
}

TEST(Routines, DestroyingTheOwnerDropsItsRoutinesAndDelayedCalls) {
    Fixture f;
    int delayed = 0;
    f.waiter.startRoutine(f.waiter.chain(10, 0.1));
    f.waiter.invoke(0.3, [&] { ++delayed; });
    // Destruction goes further than deactivation: the call due at 0.3 s is dropped too, though the
    // ten frames below run well past it.
    f.waiter.object().destroy();
    f.frames(10, 0.1);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(f.engine.routines().count(), 0u);
}

// A local whose destructor starts routines elsewhere, as a guard that hands work on would.
class HandsOn : public Component {
public:
    // Sits on another object, so stopping the owner's routines leaves the heir's alone.
    Waiter* heir = nullptr;
    int* handed = nullptr;  // outside, since the owner may be gone by the time it is read
    struct Guard {
        HandsOn* self;
        // Runs while the scheduler is destroying the coroutine that holds the guard, so these
        // starts reach the scheduler in the middle of its own stop.
        ~Guard() {
            for (int i = 0; i < 4; ++i) self->heir->startRoutine(self->heir->chain(1, 5.0));
            ++*self->handed;
        }
    };
    // The wait is far longer than the single 0.1 s frame run before the stop, so the guard goes
    // because of the stop and not because the routine ended.
    Routine holds() {
        Guard guard{this};
        co_await waitSeconds(10);
    }
};

TEST(Routines, ALocalWhoseDestructorStartsRoutinesMayBeStoppedWithItsRoutine) {
    const struct {
        const char* name;
        std::function<void(HandsOn&)> stop;
        std::size_t runningAfter;  // of the heir's routines
    } cases[] = {
        {"deactivating the owner", [](HandsOn& h) { h.object().setActive(false); }, 12},
        {"stopping all the owner's routines", [](HandsOn& h) { h.stopAllRoutines(); }, 12},
        {"destroying the owner", [](HandsOn& h) { h.engine().destroyImmediate(h.object()); }, 12},
        {"clearing every routine", [](HandsOn& h) { h.engine().routines().clear(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto& owner = f.engine.createObject("Owner").addComponent<HandsOn>();
        int handed = 0;
        owner.heir = &f.waiter;
        owner.handed = &handed;
        for (int i = 0; i < 3; ++i) owner.startRoutine(owner.holds());
        f.frames(1, 0.1);
        c.stop(owner);
        // Three routines with one guard each: each destructor has run once, and within the stop
        // itself. At four starts a guard that makes the 12 expected below, while clear() must also
        // drop what is started during it, hence 0.
        EXPECT_EQ(handed, 3);
        EXPECT_EQ(f.engine.routines().count(), c.runningAfter);
        // Six seconds, enough for the 5 s waits that were handed on.
        f.frames(60, 0.1);
        EXPECT_EQ(f.waiter.steps, static_cast<int>(c.runningAfter)) << "what was handed on runs to its end";
        EXPECT_EQ(f.engine.routines().count(), 0u);
    }
}

class QuickThenStops : public Component {
public:
    Routine instant() { co_return; }
    Routine deactivatesItsObject() {
        // Runs while startRoutine is still on the stack, so the routine is stopped before its
        // starter has returned.
        object().setActive(false);
        co_await waitSeconds(1);
    }
};

TEST(Routines, ARoutineThatStopsItsOwnComponentsRoutinesInItsFirstRunIsStoppedCleanly) {
    Fixture f;
    f.waiter.startRoutine(f.waiter.chain(3, 0.1));
    auto& quick = f.engine.createObject("Q").addComponent<QuickThenStops>();
    // Finished routines leave empty entries ahead of the next one until the scheduler tidies up.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(quick.startRoutine(quick.instant()));
    EXPECT_FALSE(quick.startRoutine(quick.deactivatesItsObject())) << "stopped during its own first run";
    EXPECT_FALSE(quick.object().activeInHierarchy());
    // Only the waiter's chain counts; the four finished routines and the stopped one do not.
    EXPECT_EQ(f.engine.routines().count(), 1u);
    f.frames(5, 0.1);
    EXPECT_EQ(f.waiter.steps, 3) << "the other component's routine is untouched";
    EXPECT_EQ(f.engine.routines().count(), 0u);
}

TEST(DelayedCalls, CancellingLetsGoOfTheCaptureAtOnceAndKeepsTheOtherCallsInOrder) {
    Fixture f;
    auto& other = f.engine.createObject("Other").addComponent<Waiter>();
    std::vector<int> order;
    other.invoke(0.5, [&] { order.push_back(2); });
    // Scheduled second but due first, so the order {1, 2} below comes from the deadlines.
    other.invoke(0.2, [&] { order.push_back(1); });
    auto token = std::make_shared<int>(0);
    for (int i = 0; i < 10000; ++i) {
        // Cancelling before scheduling leaves one call after the loop; in the first round there is
        // nothing to cancel.
        f.waiter.cancelInvokes();
        f.waiter.invoke(60, [token] { ++*token; });
    }
    EXPECT_EQ(token.use_count(), 2) << "only the last call still holds it";
    // The two calls of the other component and the last one of the waiter; the 9999 cancelled ones
    // are not counted.
    EXPECT_EQ(f.engine.delayedCalls().count(), 3u);
    f.frames(10, 0.1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    f.waiter.object().destroy();
    f.frames(1, 0.1);
    EXPECT_EQ(token.use_count(), 1) << "nor once its owner is gone";
    EXPECT_EQ(*token, 0);
    EXPECT_EQ(f.engine.delayedCalls().count(), 0u);
}

// Runs `onRelease` when the last copy of it goes: a capture that acts from its destructor.
struct OnRelease {
    std::function<void()> onRelease;
    ~OnRelease() {
        // Calling an empty std::function throws, and an exception leaving a destructor ends the
        // program; only one of the six captures below has a function set.
        if (onRelease) onRelease();
    }
};

TEST(DelayedCalls, ACancelledCallNeverFiresWhateverTheDestructorsOfTheCapturesLetGoDo) {
    // X has calls at 1, 2, 3 s (and more); letting go of the first capture schedules, or
    // cancels, calls of Y, which moves the queue under the cancel.
    const struct {
        const char* name;
        bool cancelsY;
    } cases[] = {{"schedules a call for another", false}, {"cancels another's calls", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Waiter& x = f.waiter;
        auto& y = f.engine.createObject("Y").addComponent<Waiter>();
        std::vector<std::string> fired;
        for (int i = 0; i < 4; ++i) y.invoke(0.5 + i, [&fired] { fired.push_back("y"); });
        for (int i = 1; i <= 6; ++i) {
            // Shared, so that copying the callable does not trigger the release; it happens when
            // the last copy goes.
            auto capture = std::make_shared<OnRelease>();
            if (i == 1)
                capture->onRelease = [&] {
                    if (c.cancelsY) y.cancelInvokes();
                    // Comes after the optional cancel, so these eight calls stand in both cases.
                    for (int k = 0; k < 8; ++k) y.invoke(0.1 * k, [&fired] { fired.push_back("late y"); });
                };
            x.invoke(i, [&fired, capture] { fired.push_back("x"); });
        }
        // Lets go of the first capture, whose destructor changes the same queue before this cancel
        // has returned.
        x.cancelInvokes();
        // Eight seconds, past X's last deadline of 6 s, so a call that escaped the cancel would
        // show.
        f.frames(80, 0.1);
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "x"), 0) << "every call of X was cancelled";
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "late y"), 8) << "a call scheduled meanwhile stands";
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "y"), c.cancelsY ? 0 : 4);
    }
}

TEST(DelayedCalls, FireInDeadlineThenScheduleOrderAndNeverInTheFrameTheyWereScheduledIn) {
    Fixture f;
    std::vector<int> order;
    f.waiter.invoke(0.2, [&] { order.push_back(2); });
    f.waiter.invoke(0.1, [&] { order.push_back(1); });
    // Shares the 0.2 s deadline with the first call, so only the order of scheduling puts 3 after
    // 2.
    f.waiter.invoke(0.2, [&] {
        order.push_back(3);
        f.waiter.invoke(0, [&] { order.push_back(4); });
    });
    // One step passes all three deadlines. The call with zero delay made meanwhile is due at once,
    // yet has to wait for the next frame.
    f.frames(1, 0.25);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    f.frames(1, 0.01);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(DelayedCalls, AreDroppedWithTheScene) {
    Fixture f;
    int delayed = 0;
    f.waiter.invoke(0.1, [&] { ++delayed; });
    // Replaces the scene directly, without a load request; the call was due at 0.1 s and would
    // fire in the frames below if it outlived its scene.
    SceneAssembly::activateScene(f.engine, std::make_unique<Scene>(f.engine, "Next", 1));
    f.frames(10, 0.1);
    EXPECT_EQ(delayed, 0);
}

}  // namespace
}  // namespace cb
