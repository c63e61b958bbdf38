/*
 * Drives a two-choice mode panel from button handlers, with the preference store as its only
 * output to other scenes. Start-up and each choice first clear the highlights and hide the next
 * button, so that button appears only after a choice has been accepted. Going on swaps this panel
 * for the level panel, while going back leaves the scene.
 */
#include "frontend/ModesSelection.h"

#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/services/ConsentGate.h"
#include "platform/ui/Button.h"

namespace cb {

namespace {

const bool registered = registerClass<ModesSelection>("ModesSelection", [](auto& c) {
    c.field("Modes", &ModesSelection::Modes)
        .field("NextButton_onModes", &ModesSelection::NextButton_onModes)
        .field("AlertPanel", &ModesSelection::AlertPanel)
        .field("Levels_Panel", &ModesSelection::Levels_Panel);
    c.op("SelecMode", &ModesSelection::SelecMode)
        .op("Next_On_Modes", &ModesSelection::Next_On_Modes)
        .op("Back_on_Modes", &ModesSelection::Back_on_Modes);
});

}  // namespace

void ModesSelection::onStarted() { clearHighlights(); }

void ModesSelection::clearHighlights() {
    for (const auto& entry : Modes)
        if (SceneObject* mode = entry.get())
            if (SceneObject* mark = mode->child(1)) mark->setActive(false);
    // The next button goes with the highlights, so a refused choice also leaves no way forward.
    if (Button* next = refTarget(*this, NextButton_onModes, "NextButton_onModes")) next->object().setActive(false);
}

void ModesSelection::highlight(int entry) {
    if (SceneObject* mode = listEntry(*this, Modes, entry, "Modes"))
        if (SceneObject* mark = mode->child(1)) mark->setActive(true);
    if (Button* next = refTarget(*this, NextButton_onModes, "NextButton_onModes")) next->object().setActive(true);
}

// Modes count from 1 and list entries from 0, so type 2 highlights entry 1. Any other type only
// clears the panel.
void ModesSelection::SelecMode(int type) {
    clearHighlights();
    PrefStore& prefs = engine().prefs();
    if (type == 1) {
        highlight(0);
        prefs.setInt("ModeNumber", 1);
    } else if (type == 2) {
        if (!modeTwoOpen(prefs.getInt("UnlockMode"))) {
            if (SceneObject* alert = refTarget(*this, AlertPanel, "AlertPanel")) alert->setActive(true);
            // Returns before the write, so the stored mode survives although nothing is
            // highlighted any more.
            return;
        }
        highlight(1);
        prefs.setInt("ModeNumber", 2);
    }
}

void ModesSelection::Next_On_Modes() {
    object().setActive(false);
    if (SceneObject* levels = refTarget(*this, Levels_Panel, "Levels_Panel")) levels->setActive(true);
}

void ModesSelection::Back_on_Modes() {
    engine().scenes().loadScene("MyPlayerSelection");
    ConsentGate::requestInterstitial(engine());
}

}  // namespace cb
