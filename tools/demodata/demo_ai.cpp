/*
 * Holds the AI programs as one assembler text and puts them, assembled, into the demo image
 * together with the tables they and the host read. Inside the text, a run lasts until END and the
 * next run goes on behind it, so a body is a loop that does one step, ends and jumps back.
 * Take-off, formation, evasion, pull-up and a lost target lead back to airstart, which follows the
 * route and leaves for attack when the target search succeeds. The bodies share the unit's record,
 * reached through the .equ field numbers, and hand over state there and not in registers that a
 * restart may lose.
 */
#include "demodata/demo_ai.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "datakit/ai_assembler.h"
#include "datakit/ai_program_writer.h"

namespace demodata {
namespace {

// Every entry point holds one jump into the bodies, which live in free space after the last
// entry. Conventions: R0 and R1 are scratch; R3 counts; "chk" ends the run when the host made an
// entry pending (the next run starts there); record bytes from 280 on are the programs' own.
constexpr std::string_view kSource = R"(
.equ TARGET 143
.equ HEADING 36
.equ ROUTEPOINT 155
.equ ROUTESTART 159
.equ TURN_H 211
.equ TURN_P 215
.equ TURN_R 219
.equ PENDING 235
.equ TIMER 280
.equ INITED 284
.equ COUNT 288

; ---- entry points ----
.org 0x374C8
        JMP taxi
.org 0x374E8
        JMP takeoff
.org 0x37510
        JMP airstart
.org 0x37550
        JMP pullup
.org 0x3759C
        JMP formation
.org 0x375A8
        JMP attack
.org 0x376B0
        JMP notarget
.org 0x3796C
        JMP wing_patrol
        JMP landed              ; 0x37970
.org 0x37998
        JMP wing_formation
.org 0x379AC
        JMP wing_engage
.org 0x379C4
        JMP wing_target
.org 0x379D0
        JMP wing_cover
.org 0x26714
        JMP formation           ; a group member
.org 0x2668F                    ; a member that took over the lead: off the four-byte grid, so
        FORM                    ; no jump from here reaches the bodies
        END

; ---- first programs of ground units, by subtype ----
.org 0x36BA0
        .word gun
        .word 0
        .word site
        .word 0

; ---- evasive manoeuvres ----
.org 0x36C32
        .word break_left
        .word break_right
        .word climb_left
        .word climb_right
        .word reverse
        .word climb
        .word climb_right_gentle
        .word reverse_climb

.org 0x37A00
; The host made an entry pending: end the run, the next one starts there.
yield:  END
        JMP yield
chk:    LDF R0, PENDING
        LDR R1, 0
        CMP R0, R1
        JCLR 0x40, yield
        RET

; The set-up leaves the route's point count in R1; keep it the first time a program starts.
init:   LDF R0, INITED
        LDR R2, 0
        CMP R0, R2
        JCLR 0x40, init_done
        STF R1, COUNT
        LDR R0, 1
        STF R0, INITED
init_done:
        RET

; Past the route's last point: back to its first.
wrap:   LDF R0, COUNT
        SHL R0, 4
        LDF R1, ROUTESTART
        ADD R0, R1
        LDF R1, ROUTEPOINT
        CMP R1, R0
        JSET 1, wrap_ok
        WPSET 0
wrap_ok:
        RET

; Leaders and single aircraft look for targets themselves (byte 248 is the top byte of the
; word at 245).
own_search:
        LDF R0, 245
        LDR R1, 0x100
        SHL R1, 16
        CMP R0, R1
        JCLR 1, own_done
        ADD R0, R1
        STF R0, 245
own_done:
        RET

; Zero flag set on every 64th step: the step counter is the top byte of the word at 108.
every64:
        LDF R0, 108
        SHL R0, 2
        RET

; No turn targets.
clear_turns:
        LDR R0, 0x8000
        SHL R0, 16
        STF R0, TURN_H
        STF R0, TURN_P
        STF R0, TURN_R
        RET

; ---- taxi: node to node, the runway start hands over to the take-off ----
taxi:   CALL init
        STATE 1
tx:     STEERTAXI               ; turn toward the next node first, nearly on the spot
        JSET 1, tx_run
        END
        JMP tx
tx_run: TAXIHOLD                ; then roll to it and stop there
        JSET 1, tx_node
        END
        JMP tx_run
tx_node:
        LEADER
        END
        JMP tx

; ---- take-off: line up, roll, rotate and climb out ----
takeoff:
        STATE 3
to_align:
        HTURN
        JSET 1, to_roll
        END
        JMP to_align
to_roll:
        TKOFF
        JSET 1, to_climb
        END
        JMP to_roll
to_climb:                       ; no speed change here: its terrain check would see the runway
        MANEUVER
        AGL R0
        LDR R1, 150
        SHL R1, 16
        CMP R0, R1
        JSET 1, to_wait
        JMP airstart
to_wait:
        END
        JMP to_climb

; ---- in the air: wingmen to their leader, the others along the route ----
airstart:
        CALL init
        FORM
        CALL own_search
        VMAX 1
rt:     LDF R0, ROUTESTART
        LDR R1, 0
        CMP R0, R1
        JSET 0x40, straight
        ROUTE
        JSET 1, rt_point
        CALL chk
        CALL every64
        JCLR 0x40, rt_on
        TGT
        JCLR 1, attack
rt_on:  END
        JMP rt
rt_point:
        CALL chk
        CLS
        CALL chk
        CALL wrap
        END
        JMP rt
straight:
        LEVEL
        SPD
        CALL chk
        CALL every64
        JCLR 0x40, rt_on
        TGT
        JCLR 1, attack
        END
        JMP rt

; ---- formation: keep the slot, look at the leader again now and then ----
formation:
        STATE 4
        LDR R3, 128
fm:     FORMSTEP
        CALL chk
        END
        DEC R3
        JCLR 0x40, fm
        JMP airstart

; ---- attack: close in, fire when lined up, give up after a minute ----
attack: STATE 5
        LDR R3, 0
        LDR R0, 2400
        STF R0, TIMER
at:     LDF R0, TIMER
        DEC R0
        STF R0, TIMER
        JSET 0x40, notarget
        ATTACK
        JSET 1, at_lined
        CALL chk
        DEC R3
        END
        JMP at
at_lined:
        CALL chk
        DEC R3
        JSET 0x80, at_fire
        END
        JMP at
at_fire:
        FIREAT
        JSET 1, at_reload
        LDR R3, 3
        END
        JMP at
at_reload:
        VTGT
        LDR R3, 0
        ADD R3, R0
        END
        JMP at

notarget:
        LDR R0, 0
        STF R0, TARGET
        JMP airstart

; ---- pull-up: nose up until clear of the ground ----
pullup: CALL clear_turns
        LDR R0, 0
        STF R0, TURN_R
        LD0 0x280000
        STF R0, TURN_P
pu:     MANEUVER
        VMAX 1
        SPD
        AGL R0
        LDR R1, 120
        SHL R1, 16
        CMP R0, R1
        JSET 1, pu_low
        STATE 2
        JMP airstart
pu_low: END
        JMP pu

; ---- evasion: R0 = heading change, R2 = pitch target ----
break_left:
        LD0 -0x800000
        JMP ev_level
break_right:
        LDR R0, 0x80
        SHL R0, 16
        JMP ev_level
climb_left:
        LD0 -0x800000
        JMP ev_up
climb_right:
        LDR R0, 0x80
        SHL R0, 16
        JMP ev_up
climb_right_gentle:
        LD0 0x400000
        JMP ev_up
reverse:
        LDR R0, 0x100
        SHL R0, 16
        JMP ev_level
reverse_climb:
        LDR R0, 0x100
        SHL R0, 16
        JMP ev_up
climb:  LD0 0
        JMP ev_up
ev_level:
        LDR R2, 0x8000
        SHL R2, 16
        JMP ev_set
ev_up:  LDR R2, 0x55
        SHL R2, 16
ev_set: LDF R1, HEADING
        ADD R1, R0
        STF R1, TURN_H
        STF R2, TURN_P
        LDR R0, 0
        STF R0, TURN_R
        VMAX 0
ev_go:  SPD
        MANEUVER
        JSET 1, ev_done
        END
        JMP ev_go
ev_done:
        STATE 2
        JMP airstart

; ---- the leader is on the ground: circle, then look again ----
landed: STATE 2
        CALL clear_turns
        LDR R3, 400
ld_turn:
        LDR R0, 0x40
        SHL R0, 16
        LDF R1, HEADING
        ADD R1, R0
        STF R1, TURN_H
ld_go:  DEC R3
        JSET 0x40, airstart
        MANEUVER
        JSET 1, ld_turn
        END
        JMP ld_go

; ---- the player's radio commands to the first wingman ----
wing_patrol:
        RADIO 0
        STATE 2
        JMP rt
wing_formation:
        RADIO 1
        JMP formation
wing_engage:
        RADIO 2
        ACT 0
        JMP wing_go
wing_target:
        RADIO 3
        ACT 1
        JMP wing_go
wing_cover:
        RADIO 4
        ACT 3
wing_go:
        LDF R0, TARGET
        LDR R1, 0
        CMP R0, R1
        JCLR 0x40, attack
        JMP formation

; ---- ground air defence ----
gun:    GUN
        END
        JMP gun
site:   SITE
        END
        JMP site
)";

}  // namespace

// Gives out the same text that putDemoAi assembles. The view points at a string literal, so it
// stays valid for the whole run and needs no copy. The raw literal opens before its first line, so
// the text starts with a newline and the first .equ stands on its second line.
std::string_view demoAiSource() {
    // Two rules for changing the text. TIMER, INITED and COUNT take four bytes each at 280, 284
    // and 288, so another field of the programs' own must start at 292 or later. A route point
    // takes 16 bytes, which is why wrap shifts COUNT left by 4: with 5 points and a ROUTESTART of
    // 0x1000 the limit is 0x1050, and a ROUTEPOINT that has reached it goes back to point 0.
    return kSource;
}

// Writes straight into the caller's image and has no error result: it either returns with the
// tables and the programs in place or ends the process. The tables do not depend on the assembled
// program, so only the assembly has to come before the last step.
void putDemoAi(datakit::ImageWriter& image) {
    datakit::putAiTrigTables(image);
    // The empty braces pass no factors of our own, so the parameter type's default values are what
    // goes in.
    datakit::putAiSkillFactors(image, {});
    // The position of a call is the operand of RADIO in the wing_ programs: wing_patrol uses RADIO
    // 0 for the first text and wing_cover RADIO 4 for the last. Reordering the list therefore
    // makes the wingman answer with the wrong words. The numbers beside the texts do not rise with
    // the position (19 comes before 18), so move a text and its number together.
    datakit::putAiRadioCalls(image, {{{"TWO - ON PATROL", 17},
                                      {"TWO - REJOINING", 19},
                                      {"TWO - ENGAGING", 18},
                                      {"TWO - ON YOUR TARGET", 20},
                                      {"TWO - COVERING YOU", 21}}});
    // Filled by assembleAi and used only after it has succeeded.
    datakit::AiProgram program;
    std::string error;
    // The assembler reports a mistake in the text through its result and puts the reason in error,
    // so a wrong label or operand shows up when the demo is built, not when a unit starts.
    if (!datakit::assembleAi(kSource, program, error)) {
        // Our own source: a failure is a programming error that the tests catch first.
        std::fprintf(stderr, "demo AI programs: %s\n", error.c_str());
        // Returning here would leave an image with tables but no programs, and the caller could
        // not tell. Aborting stops the run before writeDemoFolder gets to write either file.
        std::abort();
    }
    // Reached only with a completely assembled program, so the image never receives part of one.
    datakit::putAiProgram(image, program);
}

}  // namespace demodata
