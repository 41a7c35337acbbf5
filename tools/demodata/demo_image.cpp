/*
 * Fills one image writer with the demo's tables and texts in a fixed sequence, from the flight
 * tables through formations and HUD lines to the AI data.
 */
#include "demodata/demo_image.h"

#include "datakit/ai_tables_writer.h"
#include "datakit/hud_texts_writer.h"
#include "demodata/demo_ai.h"
#include "demodata/flight_tables.h"

namespace demodata {

void putDemoImage(datakit::ImageWriter& image) {
    // Aircraft, weapon and flight-model tables, tuned for the demo.
    putDemoFlightTables(image);
    datakit::putFormationTables(image, datakit::defaultFormations());
    // The two end-of-mission lines are set here; other fields stay as HudTexts starts them.
    datakit::HudTexts hud;
    hud.missionWon = "MISSION ACCOMPLISHED - PRESS ESC";
    hud.missionFailed = "MISSION FAILED - PRESS ESC";
    datakit::putHudTexts(image, hud);
    putDemoAi(image);
}

}  // namespace demodata
