// The 320×240 layout grid of the HUD and the 2D displays, mapped onto a window-sized canvas as a
// centred 4:3 area as tall as the window, and the font choice that goes with its scale. Also the
// letterboxed 4:3 area that the 640×480 frame and the 2D display views share. A wide HUD moves
// the elements of the grid's left and right parts out to the window's edges.
#pragma once

namespace vtr {

struct Rect43 {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The centred 4:3 area of a window: as wide as fits at the window's full height, otherwise the
// window's full width. The 640×480 frame is shown in it, and a 2D display view lays its
// symbology on the same area, so that the symbology sits on the bezel's glass at every window
// shape.
Rect43 letterbox43(int winW, int winH);

// Line width in pixels at a layout scale: half the scale rounded, at least 1.
int layoutLineWidth(double scale);

// Which edge of the window a screen-fixed element keeps to. Centre elements, and everything
// that lines up with the 3D picture, stay on the centred 4:3 area in every layout.
enum class HudSide { Left, Centre, Right };

struct HudLayout {
    double scale = 1.0;  // pixels per layout unit, H / 240
    double offsetX = 0;
    double offsetY = 0;
    int lineWidth = 1;  // pixels
    // Pixels that left elements move left and right elements move right: in a wide layout on a
    // window wider than 4:3 the margin beside the centred area, so that the grid's x 0 and 320
    // fall on the window's edges for them; 0 otherwise.
    double sideShift = 0;

    // wide: the player's choice of a HUD across the whole width of a wide window.
    static HudLayout forWindow(int width, int height, bool wide = false);
    double x(double layoutX) const { return offsetX + layoutX * scale; }
    double x(double layoutX, HudSide side) const {
        const double shift = side == HudSide::Left    ? -sideShift
                             : side == HudSide::Right ? sideShift
                                                      : 0.0;
        return x(layoutX) + shift;
    }
    double y(double layoutY) const { return offsetY + layoutY * scale; }
};

struct HudFontChoice {
    bool small640 = true;  // "SMALL640.BMP", else "SMALL320.BMP"
    int pixelSize = 1;
};

// The font whose pixel size lands nearer the layout scale: the 640 font at half the scale or
// the 320 font at the whole scale, the 640 font on a tie.
HudFontChoice chooseHudFont(double scale);

}  // namespace vtr
