#pragma once
// Capacity of a NavCrowd.
//
// - `maxAgents` agents can be enabled at once (disabled agents do not count); the crowd's buffers
//   are made once at this size.
// - `maxAgentRadius` (metres) bounds the agents' radius; a larger radius is cut to it, with a warning.

namespace cb {

struct NavCrowdSettings {
    int maxAgents = 128;
    float maxAgentRadius = 1.0f;
};

}  // namespace cb
