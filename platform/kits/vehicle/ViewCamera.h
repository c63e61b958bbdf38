#pragma once
// The camera a person sees the scene through now, for every front end and for checks of what is
// seen: the first rendering camera tagged "MainCamera"; else the vehicle manager's player camera
// or vehicle camera, whichever is on; else the last rendering perspective camera in scene order
// (a cut scene's shot is placed after the scene's fixed cameras); else any rendering camera (a
// map's). Null when none renders. A search over the scene, made once a frame at most.

namespace cb {

class Camera;
class Engine;

const Camera* viewCamera(Engine& engine);

}  // namespace cb
