/*
 * Drives the map and dashboard screens from per-frame polling plus calls to open, close and zoom
 * the big map. At start it stores the big map camera's position, takes the player and camera
 * objects from the vehicle kit, and spawns the shared icon. Each tick then either limits the big
 * map's zoom or, with that map closed, places the mini map and picks the control set. Closing the
 * big map runs the same control choice at once. Start has to come first, because later steps use
 * the position and handles it stores.
 */
#include "vehicles/RFPSGameUI.h"

#include <algorithm>
#include <cmath>

#include "mission/MissionRules.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/vehicle/MapDrag.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/VehicleCamera.h"
#include "platform/kits/vehicle/VehicleManager.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

const Color kGreen{0, 1, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

// One handle shared by all screens: a screen that spawns an icon replaces it, while one without a
// template leaves the earlier handle in place.
Ref<SceneObject>& icon() {
    static Ref<SceneObject> ref;
    return ref;
}

using U = RFPSGameUI;
const bool registered = registerClass<U>("RFPSGameUI", [](auto& c) {
    c.record("panels", &U::panels,
             [](auto& r) {
                 r.field("tachometer", &Panels::tachometer)
                     .field("miniMap", &Panels::miniMap)
                     .field("bigMap", &Panels::bigMap)
                     .field("vehicleControl", &Panels::vehicleControl)
                     .field("playerControl", &Panels::playerControl);
             })
        .record("mapUI", &U::mapUI,
                [](auto& r) {
                    r.field("playerIcon", &MapUI::playerIcon)
                        .field("miniMapView", &MapUI::miniMapView)
                        .field("bigMapView", &MapUI::bigMapView)
                        .field("mapPlane", &MapUI::mapPlane);
                })
        .record("vehicleUI", &U::vehicleUI,
                [](auto& r) {
                    r.field("tachometerNeedle", &VehicleUI::tachometerNeedle)
                        .field("barShiftGUI", &VehicleUI::barShiftGUI)
                        .field("speedText", &VehicleUI::speedText)
                        .field("gearText", &VehicleUI::gearText);
                })
        .field("player", &U::player)
        .field("camera", &U::camera)
        .field("gearst", &U::gearst)
        .field("thisAngle", &U::thisAngle)
        .field("AIVehicleComponent", &U::AIVehicleComponent)
        .field("curPosBigMap", &U::curPosBigMap);
    c.op("ShowBigMap", &U::ShowBigMap).op("MapSize", &U::MapSize);
});

}  // namespace

SceneObject* RFPSGameUI::instPlayerIcon() { return icon().get(); }

// An unset panel is passed over without a message, which is what makes the two control panels
// optional.
void RFPSGameUI::showOptional(const Ref<SceneObject>& panel, bool active) {
    if (SceneObject* o = panel.get()) o->setActive(active);
}

void RFPSGameUI::onStarted() {
    if (Camera* big = refTarget(*this, mapUI.bigMapView, "mapUI.bigMapView"))
        curPosBigMap = big->transform().position();
    VehicleManager* vehicles = VehicleManager::instance();
    if (PlayerCamera* follow = vehicles ? vehicles->playerCamera() : nullptr) {
        // Taken once, so a later change of the follow camera's target does not reach the maps.
        // With no player set, ShowMiniMapUI returns before moving anything.
        player = follow->target();
        camera = &follow->object();
    } else {
        Log::warning(object().path(), ": RFPSGameUI found no vehicle manager with a player camera");
    }
    const ContentLibrary* library = engine().service<ContentLibrary>();
    if (library && library->hasTemplate(mapUI.playerIcon.name))
        icon() = library->spawn(engine(), mapUI.playerIcon.name, nullptr, Vec3{}, Quat{});
    else Log::warning(object().path(), ": RFPSGameUI has no player icon template '", mapUI.playerIcon.name, "'");
}

void RFPSGameUI::onTick() {
    if (SceneObject* big = panels.bigMap.get(); big && big->activeInHierarchy()) {
        // Sizes are negative here, so the least value is the wide end of the range numerically: a
        // size of -150 is pulled back to -200, and -1300 to -1200.
        if (Camera* view = mapUI.bigMapView.get())
            view->setOrthographicSize(std::clamp(view->orthographicSize(), kBigMapLeast, kBigMapMost));
        // Going on would let showControls switch back on the controls that ShowBigMap has just
        // hidden. The icon and mini map therefore stand still while the big map is open.
        return;
    }
    ShowMiniMapUI();
    showControls();
}

void RFPSGameUI::showControls() {
    VehicleManager* vehicles = VehicleManager::instance();
    VehicleCamera* chase = vehicles ? vehicles->vehicleCamera() : nullptr;
    // The active vehicle camera decides what counts as driving, not the request flag in
    // RFPSGameControl.
    if (chase && chase->isActiveAndEnabled()) {
        ShowVehicleUI();
        showOptional(panels.vehicleControl, true);
        showOptional(panels.playerControl, false);
    } else {
        showOptional(panels.tachometer, false);
        showOptional(panels.vehicleControl, false);
        showOptional(panels.playerControl, true);
    }
}

void RFPSGameUI::ShowMiniMapUI() {
    SceneObject* p = player.get();
    if (!p) return;
    const Vec3 at = p->transform().position();
    // Heights are measured from the map plane, not the player, so hills don't change the view:
    // with the plane at 2 the icon sits at 7 and the mini map camera at 12.
    const float h = mapUI.mapPlane ? mapUI.mapPlane->transform().position().y : 0.0f;
    if (SceneObject* i = icon().get()) {
        i->transform().setEulerAngles({90, p->transform().eulerAngles().y, 0});
        i->transform().setPosition({at.x, h + 5, at.z});
    }
    if (Camera* mini = mapUI.miniMapView.get()) {
        // The mini map turns with the camera while the icon turns with the player. A camera
        // heading of 30 gives a map yaw of 210.
        const float heading = camera ? camera->transform().eulerAngles().y : 0.0f;
        mini->transform().setEulerAngles({90, heading + 180, 0});
        mini->transform().setPosition({at.x, h + 10, at.z});
    }
}

// An automatic box shows a gear only above speed 1: gear 3 at speed 0.5 reads N, and gear 0 at
// speed 5 reads R. A manual box ignores speed, and its neutral flag outranks the gear number.
RFPSGameUI::GearLabel RFPSGameUI::gearLabel(bool automatic, bool neutral, int gear, float speed) {
    if (automatic) {
        if (gear >= 1 && speed > 1) return {std::to_string(gear), kGreen};
        if (speed > 1) return {"R", kRed};
        return {"N", kWhite};
    }
    if (neutral) return {"N", kWhite};
    if (gear != 0) return {std::to_string(gear), kGreen};
    return {"R", kRed};
}

// Twenty revolutions move the needle one degree: 0 gives -175, 1000 gives -125, 3500 gives 0, and
// from 5300 up it stays at 90.
float RFPSGameUI::needleAngle(float revolutions) { return std::clamp(revolutions / 20.0f - 175.0f, -180.0f, 90.0f); }

void RFPSGameUI::ShowVehicleUI() {
    VehicleManager* vehicles = VehicleManager::instance();
    VehicleCamera* chase = vehicles ? vehicles->vehicleCamera() : nullptr;
    SceneObject* target = chase ? chase->target() : nullptr;
    // Looked up again on each call, so a change of vehicle shows at once. Without a status the
    // dashboard still opens but keeps its last readings.
    AIVehicleComponent = target ? target->getComponent<VehicleStatus>() : nullptr;
    if (SceneObject* dash = panels.tachometer.get(); dash && !dash->activeSelf()) dash->setActive(true);
    VehicleStatus* status = AIVehicleComponent.get();
    if (!status) return;
    gearst = status->currentGear();
    const float speed = status->speed();
    // Cuts toward zero, so 59.9 shows as 59.
    if (Text* label = vehicleUI.speedText.get())
        label->setText(std::to_string(static_cast<long long>(std::trunc(speed))));
    if (Text* label = vehicleUI.gearText.get()) {
        const GearLabel gear = gearLabel(status->automaticGear(), status->neutralGear(), gearst, speed);
        label->setText(gear.text);
        label->setColor(gear.color);
    }
    thisAngle = needleAngle(status->motorRpm());
    // The sign is flipped for the image's rotation: an angle of -125 turns it by +125.
    if (Image* needle = vehicleUI.tachometerNeedle.get()) needle->transform().setLocalEulerAngles({0, 0, -thisAngle});
    if (Image* bar = vehicleUI.barShiftGUI.get()) bar->transform().setLocalScale({status->powerShift() / 100.0f, 1, 1});
}

void RFPSGameUI::ShowBigMap(bool active) {
    Camera* big = mapUI.bigMapView.get();
    // Both opening and closing return the camera to its starting position, dropping any drag; the
    // zoom is kept.
    if (big) big->transform().setPosition(curPosBigMap);
    if (SceneObject* plane = mapUI.mapPlane.get())
        if (MapDrag* drag = plane->getComponent<MapDrag>()) drag->setEnabled(active);
    mission::setActive(*this, panels.bigMap, active, "panels.bigMap");
    mission::setActive(*this, panels.miniMap, !active, "panels.miniMap");
    if (active) {
        mission::setActive(*this, panels.tachometer, false, "panels.tachometer");
        showOptional(panels.playerControl, false);
        showOptional(panels.vehicleControl, false);
    } else {
        // Straight back to the one control set the player's state calls for: showing both until
        // the next tick would flash the other set (and the dashboard on foot) for a frame.
        showControls();
    }
}

// The value is added, not multiplied, so a positive one moves the size toward -200. The limits are
// applied by the next tick with the big map open.
void RFPSGameUI::MapSize(float value) {
    if (Camera* big = refTarget(*this, mapUI.bigMapView, "mapUI.bigMapView"))
        big->setOrthographicSize(big->orthographicSize() + value);
}

}  // namespace cb
