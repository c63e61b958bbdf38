#pragma once
// Quitting the application: asks the engine to end its main loop after the current frame.
// Logged, so a scripted run shows where it stopped.

namespace cb {

class Engine;

class Application {
public:
    static void quit(Engine& engine);
};

}  // namespace cb
