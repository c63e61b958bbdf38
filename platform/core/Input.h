#pragma once
// Key input: held keys, and the frame a key went down or up. Keys are named ("escape", "w",
// "space"); the window or a script sets them, components read them.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cb {

class Input {
public:
    void setKey(std::string_view name, bool down, std::uint64_t frame) {
        auto it = keys_.find(std::string(name));
        if (it == keys_.end()) it = keys_.emplace(std::string(name), KeyState{}).first;
        if (it->second.held == down) return;
        it->second.held = down;
        it->second.changedFrame = frame;
    }
    bool key(std::string_view name) const {
        const KeyState* k = find(name);
        return k && k->held;
    }
    // True during the frame after the key went down (the frame that first sees it).
    bool keyDown(std::string_view name, std::uint64_t frame) const {
        const KeyState* k = find(name);
        return k && k->held && k->changedFrame + 1 == frame;
    }
    bool keyUp(std::string_view name, std::uint64_t frame) const {
        const KeyState* k = find(name);
        return k && !k->held && k->changedFrame + 1 == frame;
    }

private:
    struct KeyState {
        bool held = false;
        std::uint64_t changedFrame = 0;
    };
    const KeyState* find(std::string_view name) const {
        for (const auto& [key, state] : keys_)
            if (key == name) return &state;
        return nullptr;
    }
    std::unordered_map<std::string, KeyState> keys_;
};

}  // namespace cb
