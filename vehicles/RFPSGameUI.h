#pragma once
// The driving screens: the dashboard (speed, gear, rev needle, shift bar), the mini map that
// follows the player and the big map the player opens, drags and zooms.
//
// Each frame, one of three displays: the big map open (only its zoom is held to -1200..-200),
// driving (mini map, dashboard, driving controls) or on foot (mini map, on-foot controls, no
// dashboard). The player's icon on the maps is spawned when the screen first starts; the map's
// drag component centres on it.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class Camera;
class Image;
class Text;
class VehicleStatus;

struct Panels {
    Ref<SceneObject> tachometer;
    Ref<SceneObject> miniMap;
    Ref<SceneObject> bigMap;
    Ref<SceneObject> vehicleControl;  // optional
    Ref<SceneObject> playerControl;   // optional
};

struct MapUI {
    TemplateRef playerIcon;
    Ref<Camera> miniMapView;
    Ref<Camera> bigMapView;
    Ref<SceneObject> mapPlane;
};

struct VehicleUI {
    Ref<Image> tachometerNeedle;
    Ref<Image> barShiftGUI;
    Ref<Text> speedText;
    Ref<Text> gearText;
};

class RFPSGameUI : public Component {
public:
    static constexpr float kBigMapMost = -200.0f;
    static constexpr float kBigMapLeast = -1200.0f;

    // The player's icon on the maps, spawned by the screen created last.
    static SceneObject* instPlayerIcon();

    Panels panels;
    MapUI mapUI;
    VehicleUI vehicleUI;
    Ref<SceneObject> player;
    Ref<SceneObject> camera;
    int gearst = 0;
    float thisAngle = -150;
    Ref<VehicleStatus> AIVehicleComponent;
    Vec3 curPosBigMap;

    void onStarted() override;
    void onTick() override;

    void ShowBigMap(bool active);
    void MapSize(float value);
    void ShowVehicleUI();
    void ShowMiniMapUI();

    // The gear label for a gearbox state: its text and colour.
    struct GearLabel {
        std::string text;
        Color color;
    };
    static GearLabel gearLabel(bool automatic, bool neutral, int gear, float speed);
    // The rev needle's angle in degrees for the motor's revolutions.
    static float needleAngle(float revolutions);

private:
    // The on-foot or the driving controls (and the dashboard with the latter), as the player is.
    void showControls();
    void showOptional(const Ref<SceneObject>& panel, bool active);
};

}  // namespace cb
