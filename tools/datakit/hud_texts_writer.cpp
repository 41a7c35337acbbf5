/*
 * Writes the HUD texts into an image, some straight to fixed offsets and others through pointers
 * that addText supplies.
 */
#include "datakit/hud_texts_writer.h"

#include "cockpit/hud_legacy_texts.h"

namespace datakit {

void putHudTexts(ImageWriter& image, const HudTexts& texts) {
    namespace off = vtr::hud_texts;
    image.putText(off::kMissionFailed, texts.missionFailed);
    image.putText(off::kMissionWon, texts.missionWon);
    image.putText(off::kFuelTemplate, texts.fuel);
    image.putText(off::kWaypointTemplate, texts.waypoint);
    image.putU32(off::kAirTargetPointer, image.addText(texts.airTarget));
    image.putU32(off::kOtherTargetPointer, image.addText(texts.otherTarget));
    // Pointers are four bytes apart, so weapon 3 has its pointer 12 bytes after the first.
    for (uint32_t i = 0; i < texts.weapons.size(); ++i)
        image.putU32(off::kWeaponTemplatePointers + 4 * i, image.addText(texts.weapons[i]));
}

}  // namespace datakit
