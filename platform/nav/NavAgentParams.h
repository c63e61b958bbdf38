#pragma once
// How one crowd agent moves.
//
// - Metres, metres per second, metres per second squared.
// - The agent stops once the rest of its path is no longer than `stoppingDistance`, braking with
//   `acceleration` so that it comes to rest there rather than overshooting.
// - `radius` and `height` are the agent's body for avoiding other agents; walls and obstacles are
//   kept at the mesh's own agent radius.
// - `avoidOthers` steers around other agents and keeps a little distance from them.

namespace cb {

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool avoidOthers = true;
};

}  // namespace cb
