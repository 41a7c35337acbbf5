// Settings files: the keys of every kind the program reads (bindings, joystick and pad, display),
// some of them refused, as a player's hand edits leave them.
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_settings) {
    seeds.add("bindings.cfg",
              std::string_view("# my keys\nkey.gear = K\nkey.flaps = F, V\nkey.eject = Ctrl+J\n"
                               "key.wingman_patrol = none\n"));
    seeds.add("controllers.cfg",
              std::string_view("joy.roll.axis = X\njoy.pitch.axis = Y\njoy.pitch.invert = on\n"
                               "joy.throttle.axis = U\njoy.roll.deadzone = 0.1\n"
                               "joy.roll.curve = 2\njoy.button.3 = gear\npad.button.a = fire\n"));
    seeds.add("display.cfg",
              std::string_view("display.width = 1920\ndisplay.height = 1080\ndisplay.vsync = off\n"
                               "display.frame_cap = 144\ndisplay.resolution = 320x240\n"
                               "hud.wide = on\n"));
    seeds.add("damaged.cfg",
              std::string_view("key.gear = G\r\nnot a setting\ndisplay.width = -5\n= 3\n"
                               "key.gear = K\nunknown.key = 1\n\x01\x02 = \xff\n"));
}
