#pragma once
// A component that records every hook it gets, in one shared journal, so a test can read the
// order of calls across objects.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cb::test {

struct Journal {
    // Where probes write until told otherwise: runtime-added components get hooks before a test
    // can set anything on them.
    static inline Journal* active = nullptr;
    Journal() { active = this; }
    ~Journal() {
        if (active == this) active = nullptr;
    }
    std::vector<std::string> calls;
    void add(const std::string& who, const char* what) { calls.push_back(who + "." + what); }
    std::vector<std::string> take() {
        auto out = std::move(calls);
        calls.clear();
        return out;
    }
};

class Probe : public Component {
public:
    Journal* journal = Journal::active;
    std::string label;                                // the object's name when empty
    std::function<void(Probe&, const char*)> onHook;  // lets a test act inside a hook

    void onCreated() override { note("created"); }
    void onEnabled() override { note("enabled"); }
    void onStarted() override { note("started"); }
    void onTick() override { note("tick"); }
    void onLateTick() override { note("lateTick"); }
    void onDisabled() override { note("disabled"); }
    void onDestroyed() override { note("destroyed"); }

private:
    void note(const char* what) {
        if (journal) journal->add(label.empty() ? object().name() : label, what);
        if (onHook) onHook(*this, what);
    }
};

inline Probe& addProbe(SceneObject& object, Journal& journal, std::string label) {
    auto& probe = object.addComponent<Probe>();
    probe.journal = &journal;
    probe.label = std::move(label);
    return probe;
}

}  // namespace cb::test
