// vtrsim scripts: the take-off and landing of the demo flight notes, with comments and keys of
// every kind.
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_vtrsim_script) {
    seeds.add("takeoff.txt",
              "# take-off\n1 press Minus\n535 hold Down\n550 release Down\n600 press G\n"
              "560 press 6\n560 hold Up\n606 release Up\n");
    seeds.add("keys.txt",
              "1 hold Ctrl\n1 press J\n2 release Ctrl\n3 press F12\n4 press Keypad5\n"
              "5 hold Space\n9 release Space\n10 press Escape\n");
}
