/*
 * Paints the front end's pictures in code, encodes them and adds them to the archive, and writes
 * the button records and screen texts to the image. The screens, buttons, medals and cursor start
 * from basePalette, so an index constant such as kAmber means the same colour in each of them; the
 * maps and icons set palettes of their own. The button sheet and its records come from one list of
 * definitions and must change together. Noise seeds are fixed, so a picture comes out the same on
 * every run.
 */
#include "demodata/demo_front_end.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datakit/font_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/menu_buttons.h"
#include "datakit/picture_writer.h"
#include "demodata/demo_paint.h"
#include "demodata/demo_terrain.h"

namespace demodata {

namespace {

// Palette plan of every menu picture: 0 black, 1..7 interface greys, 8..55 the six text colours
// in eight shades (the text palette takes entry colour × 8 + shade), 64..127 the background
// gradient, 128..159 amber, 160..191 steel blue, 192..255 free for the picture.
constexpr uint8_t kBlack = 0, kEdge = 1, kPanel = 2, kWhite = 7;
// First entries of two ramps of 32 shades, dark to light: add 0..31 to pick a shade. kAmber + 32
// would already be the darkest steel.
constexpr uint8_t kAmber = 128, kSteel = 160;

// Sets the shared entries and leaves 192..255 alone, so a picture can add ramps there afterwards,
// as the medal strip does.
void basePalette(Picture& p) {
    p.setColour(kBlack, {0, 0, 0});
    p.setRamp(1, 6, {25, 30, 40}, {110, 120, 135});
    p.setColour(kWhite, {235, 235, 230});
    const Rgb text[6] = {{120, 175, 200}, {60, 230, 60},   {255, 200, 0},
                         {255, 60, 0}, {200, 200, 200}, {120, 200, 255}};
    // Colour c takes entries 8 × (c + 1) to 8 × (c + 1) + 7: the first has 8..15, the sixth
    // 48..55. Shade 0 is the colour at 55 % and shade 7 the full colour, which fits the font,
    // whose top row has the highest value.
    for (int c = 0; c < 6; ++c)
        for (int s = 0; s < 8; ++s)
            p.setColour(8 * (c + 1) + s, mix({0, 0, 0}, text[c], 0.55 + 0.45 * s / 7.0));
    p.setRamp(64, 64, {8, 14, 30}, {30, 70, 100});
    p.setRamp(kAmber, 32, {90, 50, 0}, {255, 210, 90});
    p.setRamp(kSteel, 32, {30, 40, 60}, {170, 190, 215});
}

// A background: a gradient sky, a faint grid, a horizon and the title band.
Picture screenPicture(const std::string& title, uint32_t seed) {
    Picture p(640, 480);
    basePalette(p);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The height adds 0..39 and the noise a little more, so the sky lightens downwards in
            // uneven bands. At y = 240 with n = 0.5, v is 20 + 10 = 30 and the entry is 94. The
            // clamp keeps the entry within the gradient's 64..127 whatever the noise gives.
            const double n = fractalNoise(seed, x, y, 64, 3);
            const int v = std::clamp(static_cast<int>(y * 40 / 480 + n * 20), 0, 63);
            p.put(x, y, static_cast<uint8_t>(64 + v));
        }
    for (int x = 0; x < 640; x += 40)
        for (int y = 64; y < 480; y += 2)
            p.put(x, y, 66);
    // The band goes over the finished sky, and the amber rule then takes its last two rows, 58 and
    // 59.
    p.fillRect(0, 0, 640, 60, kEdge);
    p.fillRect(0, 58, 640, 2, kAmber + 24);
    p.text(20, 14, title, kAmber + 30, 4);
    p.text(540, 44, "VTRNATIVE", kSteel + 20, 1);
    return p;
}

// The second frame lies two pixels in, which leaves one pixel of panel colour between the two
// lines.
void panel(Picture& p, int x, int y, int w, int h) {
    p.fillRect(x, y, w, h, kPanel);
    p.frameRect(x, y, w, h, kSteel + 14, 1);
    p.frameRect(x + 2, y + 2, w - 4, h - 4, kEdge, 1);
}

// A stylised jet seen from above, for the main menu.
void jetSilhouette(Picture& p, int cx, int cy, int s, uint8_t c) {
    // Sizes are multiples of s around (cx, cy): the nose is 12 s above, the tail 10 s below and
    // the wing tips 11 s to either side. With s = 7 the jet is 154 pixels wide and high.
    p.fillTriangle(cx, cy - 12 * s, cx - 2 * s, cy + 8 * s, cx + 2 * s, cy + 8 * s, c);
    p.fillTriangle(cx - 1 * s, cy - 2 * s, cx - 11 * s, cy + 5 * s, cx + 11 * s, cy + 5 * s, c);
    p.fillTriangle(cx, cy + 4 * s, cx - 5 * s, cy + 10 * s, cx + 5 * s, cy + 10 * s, c);
}

// ---- buttons -------------------------------------------------------------------------------

void drawButtonImage(Picture& p, const datakit::MenuButtonDef& d, int x, int y, int state) {
    // State 0 is drawn in greys, 1 in steel and 2 in amber, with the ink chosen to stand out from
    // its face. The state is also the button's column in the sheet.
    const uint8_t face = state == 0 ? kPanel : state == 1 ? kSteel + 10 : kAmber + 8;
    const uint8_t ink = state == 0 ? kSteel + 26 : state == 1 ? kWhite : kAmber + 31;
    if (d.label[0] == 0) {
        // List rows and slots: an outline only, so the text drawn over stays readable.
        p.frameRect(x, y, d.w, d.h, state == 0 ? kEdge : state == 1 ? kSteel + 20 : kAmber + 20, 1);
        // States 1 and 2 also get a bar four pixels wide at the left edge, so a chosen row is easy
        // to tell although its inside stays empty.
        if (state > 0)
            p.fillRect(x, y, 4, d.h, state == 1 ? kSteel + 20 : kAmber + 20);
        return;
    }
    p.fillRect(x, y, d.w, d.h, face);
    p.frameRect(x, y, d.w, d.h, state == 2 ? kAmber + 30 : kSteel + 18, 1);
    const std::string label = d.label;
    if (label == "<" || label == ">") {
        // The page arrows: a triangle pointing their way.
        const int cx = x + d.w / 2, cy = y + d.h / 2, s = d.h / 3;
        if (label == "<")
            p.fillTriangle(cx - s, cy, cx + s, cy - s, cx + s, cy + s, ink);
        else
            p.fillTriangle(cx + s, cy, cx - s, cy - s, cx - s, cy + s, ink);
        return;
    }
    // Letters are 7 pixels high and are doubled on buttons at least 24 high, if the doubled label
    // leaves more than 8 pixels of the width free. A doubled label on a button 24 high starts (24
    // - 14) / 2 = 5 pixels down.
    p.textCentred(x + d.w / 2, y + (d.h - 7 * (d.h >= 24 ? 2 : 1)) / 2, d.label, ink,
                  d.h >= 24 && Picture::textWidth(d.label, 2) < d.w - 8 ? 2 : 1);
}

void putButtons(datakit::ArchiveWriter& archive, datakit::ImageWriter& image) {
    const std::vector<datakit::MenuButtonDef>& defs = datakit::menuButtonDefs();
    int height = 0;
    // This call also sets height, so it has to come before the sheet is created. rows[i] is the
    // top of definition i, which ties both lists to the same order.
    const std::vector<int> rows = datakit::menuButtonSheetRows(height);
    Picture sheet(datakit::kButtonSheetWidth, height);
    basePalette(sheet);
    for (size_t i = 0; i < defs.size(); ++i) {
        for (int state = 0; state < 3; ++state)
            drawButtonImage(sheet, defs[i], state * datakit::kButtonSheetColumn, rows[i], state);
    }
    // The records tell the menus where each button lies in the sheet, so a change of layout has to
    // reach both this call and the drawing above.
    datakit::putMenuButtonRecords(image);
    archive.add("BUTTONS.PCX", datakit::encodePcx(sheet.image()));
}

// The medal strip: four medals of 86 × 184 at x 0, 191, 381 and 571 (a ribbon and a star or
// cross hanging from it) and the unit citation ribbon of 86 × 30 at x 761. Index 0 is clear.
void putMedalStrip(datakit::ArchiveWriter& archive) {
    Picture strip(860, 184);
    basePalette(strip);
    strip.setRamp(192, 16, {120, 10, 20}, {230, 40, 50});   // red
    strip.setRamp(208, 16, {10, 30, 120}, {60, 110, 240});  // blue
    strip.setRamp(224, 16, {110, 110, 120}, {240, 240, 250}); // silver
    const int xs[4] = {0, 191, 381, 571};
    for (int k = 0; k < 4; ++k) {
        const int x0 = xs[k];
        // Ribbon: stripes of the medal's colours.
        for (int x = 0; x < 86; ++x) {
            // x * 7 / 86 runs from 0 to 6, which gives seven stripes of 12 or 13 pixels. Adding k
            // shifts the colours, so the first medal starts with red and the second with blue.
            const int band = (x * 7 / 86 + k) % 4;
            const uint8_t c = band == 0   ? static_cast<uint8_t>(192 + 12)
                              : band == 1 ? static_cast<uint8_t>(208 + 12)
                              : band == 2 ? static_cast<uint8_t>(kWhite)
                                          : static_cast<uint8_t>(kAmber + 20 + k);
            strip.fillRect(x0 + x, 0, 1, 70, c);
        }
        strip.frameRect(x0, 0, 86, 70, kBlack, 1);
        strip.fillRect(x0 + 40, 70, 6, 14, kAmber + 16);
        // The medal itself: gold, silver or bronze shapes.
        const int cx = x0 + 43, cy = 128;
        const uint8_t metal = k == 2 ? static_cast<uint8_t>(224 + 12) : kAmber + 24;
        const uint8_t edge = k == 2 ? static_cast<uint8_t>(224 + 4) : kAmber + 8;
        // Medal 0 is a disc with a star, 1 a cross, 2 a star and 3 all three. The order of drawing
        // matters: disc, cross, star and white centre each cover what is beneath. With its centre
        // at y 128 and a radius of 40 the disc spans 88 to 168, within the strip's 184 rows.
        if (k == 0 || k == 3) {
            strip.fillDisc(cx, cy, 40, edge);
            strip.fillDisc(cx, cy, 36, metal);
        }
        if (k == 1 || k == 3) {
            strip.fillRect(cx - 36, cy - 10, 72, 20, k == 3 ? static_cast<uint8_t>(208 + 10) : metal);
            strip.fillRect(cx - 10, cy - 36, 20, 72, k == 3 ? static_cast<uint8_t>(208 + 10) : metal);
        }
        // The star takes the edge shade on medal 0, because in the metal shade it would vanish
        // into the disc. Medal 3 has the blue cross beneath, so there the metal shade stands out.
        if (k != 1) {
            // A star of two triangles.
            strip.fillTriangle(cx, cy - 30, cx - 26, cy + 16, cx + 26, cy + 16, k == 3 ? metal : edge);
            strip.fillTriangle(cx, cy + 30, cx - 26, cy - 16, cx + 26, cy - 16, k == 3 ? metal : edge);
        }
        strip.fillDisc(cx, cy, 8, kWhite);
    }
    // The unit citation: a framed ribbon of three bands.
    strip.fillRect(761, 0, 86, 30, static_cast<uint8_t>(208 + 12));
    // Red covers the middle ten rows of the blue ribbon, which makes the three bands. The amber
    // bar is centred: 38 + 10 + 38 = 86.
    strip.fillRect(761, 10, 86, 10, static_cast<uint8_t>(192 + 12));
    strip.fillRect(761 + 38, 0, 10, 30, kAmber + 26);
    strip.frameRect(761, 0, 86, 30, kAmber + 30, 2);
    archive.add("MSTRIP.PCX", datakit::encodePcx(strip.image()));
}

// ---- screens -------------------------------------------------------------------------------

void putScreens(datakit::ArchiveWriter& archive) {
    struct Screen {
        const char* name;
        const char* title;
    };
    const Screen screens[] = {
        {"MAIN.PCX", "VTR NATIVE"},          {"Q_LOGO.PCX", "QUICK MISSIONS"},
        {"NC_LOGO.PCX", "NEW PILOT"},        {"CC_LOGO.PCX", "CONTINUE"},
        {"MLOGO.PCX", "BRIEFING"},           {"MISSMAP.PCX", "MISSION MAP"},
        {"OPT_LOGO.PCX", "OPTIONS"},         {"PLYRSTAT.PCX", "MISSION RECORD"},
        {"MOOPTS.PCX", "MORE OPTIONS"},      {"ENEMY.PCX", "EDITOR: ENEMY"},
        {"FRIENDLY.PCX", "EDITOR: FRIENDS"}, {"MED_TEST.PCX", "MEDALS"},
    };
    // Each screen takes the next seed, so no two share a sky. A screen inserted in the middle of
    // the list changes the noise of those after it.
    uint32_t seed = 40;
    for (const Screen& s : screens) {
        Picture p = screenPicture(s.title, seed++);
        // A std::string, so that the tests below compare the letters and not the pointers.
        const std::string name = s.name;
        if (name == "MAIN.PCX") {
            jetSilhouette(p, 540, 300, 7, kSteel + 6);
            jetSilhouette(p, 100, 380, 4, kSteel + 4);
            // Centred on the screen: 186 + 268 / 2 = 320.
            panel(p, 186, 136, 268, 300);
            p.textCentred(320, 452, "A FLIGHT OF YOUR OWN", kSteel + 18, 1);
        } else if (name == "Q_LOGO.PCX") {
            panel(p, 74, 104, 252, 252);
            panel(p, 326, 104, 262, 180);
        } else if (name == "NC_LOGO.PCX" || name == "CC_LOGO.PCX") {
            panel(p, 190, 120, 260, 300);
            p.textCentred(
                320, 96, name == "NC_LOGO.PCX" ? "CHOOSE A SLOT AND TYPE A NAME" : "CHOOSE A PILOT",
                kSteel + 22, 1);
        } else if (name == "MLOGO.PCX") {
            panel(p, 30, 98, 264, 276);
            panel(p, 360, 222, 252, 110);
        } else if (name == "MISSMAP.PCX") {
            panel(p, 500, 60, 140, 420);
            p.textCentred(570, 90, "MAP", kAmber + 28, 2);
            p.textCentred(570, 120, "ARROWS SCROLL", kSteel + 20, 1);
        } else if (name == "OPT_LOGO.PCX" || name == "MOOPTS.PCX") {
            // Both option screens share this panel. Labels and slider tracks are painted into the
            // picture at fixed places, so a label and its track must move together: EFFECTS VOLUME
            // at y 356 has its track at 358.
            panel(p, 40, 90, 560, 320);
            if (name == "OPT_LOGO.PCX") {
                p.text(60, 156, "DETAIL", kSteel + 24, 1);
                p.text(60, 190, "VIEW DISTANCE", kSteel + 24, 1);
                p.text(60, 224, "RESOLUTION", kSteel + 24, 1);
                p.text(60, 258, "TEXTURES", kSteel + 24, 1);
                p.text(60, 292, "SHADOWS", kSteel + 24, 1);
                p.text(60, 356, "EFFECTS VOLUME", kSteel + 24, 1);
                p.text(60, 390, "MUSIC VOLUME", kSteel + 24, 1);
                p.fillRect(250, 358, 322, 8, kEdge);
                p.fillRect(250, 392, 322, 8, kEdge);
                p.fillRect(330, 190, 242, 8, kEdge);
            } else {
                p.text(60, 122, "CONTROLLER", kSteel + 24, 1);
                p.text(60, 156, "DISPLAY", kSteel + 24, 1);
                p.text(60, 190, "MODELS", kSteel + 24, 1);
                p.text(60, 257, "G EFFECTS", kSteel + 24, 1);
                p.fillRect(425, 123, 148, 8, kEdge);
            }
        } else if (name == "ENEMY.PCX" || name == "FRIENDLY.PCX") {
            panel(p, 30, 80, 580, 300);
        } else {
            // Screens without a case of their own, such as the mission record and the medals, get
            // one large panel.
            panel(p, 50, 70, 540, 350);
        }
        archive.add(name, datakit::encodePcx(p.image()));
    }
    putMedalStrip(archive);

    Picture cursor(16, 16);
    basePalette(cursor);
    // The arrow's tip is the picture's top left pixel.
    cursor.fillTriangle(0, 0, 0, 14, 10, 9, kWhite);
    cursor.line(0, 0, 10, 9, kBlack);
    cursor.line(0, 0, 0, 14, kBlack);
    archive.add("CURSOR.PCX", datakit::encodePcx(cursor.image()));

    Picture loading = screenPicture("LOADING", 99);
    jetSilhouette(loading, 320, 250, 9, kSteel + 8);
    archive.add("LOADING.PCX", datakit::encodePcx(loading.image()));
}

// The region maps: 1024 × 1024 pictures of the height field, 64 wu per pixel, north up.
void putMaps(datakit::ArchiveWriter& archive) {
    const char* names[4] = {"BLUEISLD.PCX", "BLUESNOW.PCX", "BLUEDSRT.PCX", "BLUEJNGL.PCX"};
    // Sets count from 1, hence names[set - 1] below.
    for (int set = 1; set <= 4; ++set) {
        const std::vector<uint8_t> h = regionHeights(set);
        Picture p(1024, 1024);
        // Entries 0..7 are for water and 8..127 for land, from low to high. The maps do not use
        // the menus' palette plan.
        p.setRamp(0, 8, {10, 25, 60}, {30, 60, 110});
        p.setRamp(8, 120, {40, 80, 60}, {220, 230, 240});
        p.setColour(200, {240, 240, 240});
        for (int y = 0; y < 1024; ++y) {
            // The heights are 512 × 512, so each one covers 2 × 2 pixels. Picture row 0 reads
            // height row 511 and picture row 1023 reads height row 0.
            const int row = 511 - y / 2;  // north (large z) at the top
            for (int x = 0; x < 1024; ++x) {
                const int v = h[static_cast<size_t>(row) * 512 + static_cast<size_t>(x / 2)];
                // Height 0 is water. Land is scaled so that 160 reaches the last entry: 80 gives 8
                // + 59 = 67, 160 gives 127, and anything higher stays at 127.
                p.put(x, y, static_cast<uint8_t>(v == 0 ? 3 : 8 + std::min(119, v * 119 / 160)));
                // Grid lines every 128 pixels, which is 8192 wu, painted over the terrain.
                if (x % 128 == 0 || y % 128 == 0)
                    p.put(x, y, 1);
            }
        }
        archive.add(names[set - 1], datakit::encodePcx(p.image()));
    }
}

// Icon sheets: 16 × 16 symbols for jets, ground units, sites and structures.
void putIcons(datakit::ArchiveWriter& archive) {
    const char* names[3] = {"ICONS_G.PCX", "ICONS_R.PCX", "ICONS_B.PCX"};
    const Rgb colours[3] = {{40, 220, 60}, {230, 50, 40}, {70, 130, 240}};
    for (int k = 0; k < 3; ++k) {
        // One row of cells 16 pixels wide, so the order of the symbols is their position: the
        // triangle around x 40 is in the third cell. The three sheets differ only in the colour of
        // entry 1; the small disc uses entry 2 and looks alike in all of them.
        Picture p(128, 16);
        p.setColour(1, colours[k]);
        p.setColour(2, {250, 250, 250});
        jetSilhouette(p, 8, 8, 1, 1);
        p.fillRect(19, 4, 10, 8, 1);
        p.fillTriangle(40, 2, 34, 13, 46, 13, 1);
        p.fillDisc(56, 8, 5, 1);
        p.frameRect(66, 2, 12, 12, 1, 2);
        p.fillDisc(88, 8, 3, 2);
        archive.add(names[k], datakit::encodePcx(p.image()));
    }
}

// The fonts: the built-in 5 × 7 letters; the menus' font is the same letters in bold (one column
// wider), shaded from the top row down, so that it fits the menus' 10-pixel lines.
void putFonts(datakit::ArchiveWriter& archive) {
    std::vector<datakit::FontGlyph> bold;
    for (const datakit::FontGlyph& g : datakit::builtinFontGlyphs()) {
        datakit::FontGlyph b;
        b.code = g.code;
        for (const std::string& row : g.rows) {
            std::string wide = row + ".";
            // Each inked dot also inks its right neighbour, so "#..#" becomes "##.##". The test
            // reads the old row, not the one being widened; otherwise the ink would run on to the
            // end of the row. The added column gives the last dot its neighbour.
            for (size_t x = 0; x < row.size(); ++x)
                if (row[x] == '#')
                    wide[x + 1] = '#';
            // The space has no ink to thicken and keeps its old width.
            b.rows.push_back(g.code == ' ' ? row : wide);
        }
        bold.push_back(b);
    }
    datakit::FontPicture fat = datakit::makeFontPicture(bold, datakit::kBuiltinFontHeight);
    // Shade the ink: the top rows are brightest (values 8..15 give the shade).
    for (int y = 0; y < fat.height; ++y)
        for (int x = 0; x < fat.picture.width; ++x) {
            uint8_t& v =
                fat.picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(fat.picture.width) +
                                   static_cast<size_t>(x)];
            // Values below 3 are not ink and stay as they are. Row 0 becomes 15, row 6 becomes 9,
            // and rows from 7 down stay at 8, so the shade never leaves 8..15.
            if (v >= 3)
                v = static_cast<uint8_t>(15 - std::min(7, y));
        }
    archive.add("FATFNT.BMP", datakit::encodeBmp8(fat.picture));
    archive.add("SMALL640.BMP", datakit::builtinFontBmp());
    archive.add("SMALL320.BMP", datakit::smallFontBmp());
}

// Names are stored wherever addText puts them and found through tables of 32-bit entries, the k-th
// at table + 4 × k. The other texts have fixed places.
void putTexts(datakit::ImageWriter& image) {
    const datakit::FrontEndFixture names;
    image.putBytes(datakit::FrontEndFixture::kCharMapOffset, datakit::builtinCharMap());
    for (size_t k = 0; k < names.regionNames.size(); ++k)
        image.putU32(datakit::FrontEndFixture::kRegionNameTable + static_cast<uint32_t>(4 * k),
                     image.addText(names.regionNames[k]));
    for (size_t k = 0; k < names.timeNames.size(); ++k)
        image.putU32(datakit::FrontEndFixture::kTimeNameTable + static_cast<uint32_t>(4 * k),
                     image.addText(names.timeNames[k]));
    // Texts the screens read in place; each fits before the next one that follows it.
    image.putText(70309, "LOADING MISSION - STAND BY");
    image.putText(71840, "MISSION %d");
    image.putText(99164, "- EMPTY SLOT -");
    // A longer text must still end, with its terminator, before the next offset. The short range
    // line has 32 bytes, from 85355 to 85387, and uses 25. The %d is where the count goes and has
    // to stay.
    image.putText(85328, "~3WEAPON LOAD");
    image.putText(85355, "~2SHORT RANGE: %d AIM-9X");
    image.putText(85387, "~2MEDIUM RANGE: %d AIM-120");
    image.putText(85417, "~2GUIDED BOMBS: %d JDAM");
}

}  // namespace

// The parts do not depend on each other's output. Only the buttons and the texts need the image.
void putDemoFrontEnd(datakit::ArchiveWriter& archive, datakit::ImageWriter& image) {
    putScreens(archive);
    putButtons(archive, image);
    putMaps(archive);
    putIcons(archive);
    putFonts(archive);
    putTexts(image);
}

}  // namespace demodata
