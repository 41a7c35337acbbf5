// The menus' button records (68 bytes each in the image) with a layout of our own: where each
// button stands on its screen, its size and its label, and where its three images sit in
// "BUTTONS.PCX".
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/image_writer.h"

namespace datakit {

struct MenuButtonDef {
    uint32_t record;    // image offset of the record
    const char* label;  // "" for list rows and slots (text is drawn over them)
    int x, y;           // screen position
    int w, h;           // image size
};

// Sheet columns of the normal, highlighted and pressed images.
inline constexpr int kButtonSheetColumn = 240;
inline constexpr int kButtonSheetWidth = 3 * kButtonSheetColumn;

// Every record the menus read, in a fixed order.
const std::vector<MenuButtonDef>& menuButtonDefs();
// Top of button k's row of images in the sheet (rows packed top to bottom, 2 pixels apart);
// sheetHeight gets the height of the whole sheet.
std::vector<int> menuButtonSheetRows(int& sheetHeight);
// The records into the image.
void putMenuButtonRecords(ImageWriter& image);

}  // namespace datakit
