/*
 * Holds one fixed list of button definitions and derives two things from it: the rows of the
 * button sheet and the records in the image. The list's order ties them together, since entry i of
 * the rows belongs to entry i of the definitions. Moving or resizing an entry therefore shifts the
 * sheet rows after it, and the sheet's picture and the records must come from the same list.
 */
#include "datakit/menu_buttons.h"

namespace datakit {

const std::vector<MenuButtonDef>& menuButtonDefs() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<MenuButtonDef> defs = [] {
        std::vector<MenuButtonDef> b;
        const char* mainLabels[7] = {"QUICK MISSION", "NEW PILOT", "CONTINUE", "NETWORK PLAY",
                                     "OPTIONS",       "CREDITS",   "EXIT"};
        for (int k = 0; k < 7; ++k)
            b.push_back({74128u + 68u * static_cast<uint32_t>(k), mainLabels[k], 202,
                         150 + 40 * k, 236, 24});
        b.push_back({70752, "BRIEFING", 344, 300, 236, 24});
        b.push_back({70820, "EDITOR", 344, 336, 236, 24});
        b.push_back({70888, "MAIN MENU", 344, 372, 236, 24});
        b.push_back({71364, "<", 70, 392, 24, 16});
        b.push_back({71296, ">", 226, 392, 24, 16});
        // Five records from 70956 to 71228; the two arrow buttons at 71296 and 71364 follow
        // directly in the image, though they come earlier in this list.
        for (int k = 0; k < 5; ++k)
            b.push_back({70956u + 68u * static_cast<uint32_t>(k), "", 82, 112 + 48 * k, 236, 44});
        b.push_back({99504, "CREATE PILOT", 70, 440, 236, 24});
        b.push_back({99572, "MAIN MENU", 340, 440, 236, 24});
        for (int k = 0; k < 7; ++k)
            b.push_back({99640u + 68u * static_cast<uint32_t>(k), "", 200, 130 + 40 * k, 240, 30});
        b.push_back({98528, "MAIN MENU", 202, 440, 236, 24});
        for (int k = 0; k < 7; ++k)
            b.push_back({98596u + 68u * static_cast<uint32_t>(k), "", 200, 130 + 40 * k, 240, 30});
        const char* briefing[6] = {"FLY MISSION",  "MAP",           "BACK",
                                   "PILOT RECORD", "PREVIOUS PAGE", "NEXT PAGE"};
        const int bx[6] = {374, 374, 374, 42, 42, 42}, by[6] = {380, 410, 440, 440, 380, 410};
        for (int k = 0; k < 6; ++k)
            b.push_back(
                {84672u + 68u * static_cast<uint32_t>(k), briefing[k], bx[k], by[k], 236, 24});
        b.push_back({111584, "BRIEFING", 510, 440, 124, 24});
        b.push_back({90880, "DONE", 70, 440, 236, 24});
        b.push_back({90948, "MORE OPTIONS", 340, 440, 236, 24});
        b.push_back({88004, "MEDALS", 70, 440, 236, 24});
        b.push_back({87936, "DONE", 340, 440, 236, 24});
        return b;
    }();
    return defs;
}

std::vector<int> menuButtonSheetRows(int& sheetHeight) {
    std::vector<int> rows;
    int y = 0;
    for (const MenuButtonDef& d : menuButtonDefs()) {
        rows.push_back(y);
        // The 2 is the gap between rows: buttons 24 high start at 0, 26, 52 and so on. The gap is
        // also added after the last button, so it counts in sheetHeight.
        y += d.h + 2;
    }
    sheetHeight = y;
    return rows;
}

void putMenuButtonRecords(ImageWriter& image) {
    int height = 0;
    const std::vector<int> rows = menuButtonSheetRows(height);
    const std::vector<MenuButtonDef>& defs = menuButtonDefs();
    // Packs two 16-bit values into one word, lo in the lower half. The masks keep a negative lo
    // from spilling into hi. Position 202, 150 becomes 0x009600CA.
    auto word = [](int lo, int hi) {
        return static_cast<uint32_t>(lo & 0xFFFF) | (static_cast<uint32_t>(hi & 0xFFFF) << 16);
    };
    for (size_t i = 0; i < defs.size(); ++i) {
        const MenuButtonDef& d = defs[i];
        // The three image positions share a row and differ only in x: 0, 240 and 480. A button
        // wider than 240 would run into the next column; the widest here fill it exactly.
        image.putU32(d.record + 0, word(0, rows[i]));
        image.putU32(d.record + 4, word(d.w, d.h));
        image.putU32(d.record + 12, word(kButtonSheetColumn, rows[i]));
        image.putU32(d.record + 24, word(2 * kButtonSheetColumn, rows[i]));
        image.putU32(d.record + 40, word(d.x, d.y));
    }
}

}  // namespace datakit
