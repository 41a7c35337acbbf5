# The texture export on the demo folder counts every demo model and the four terrain sets, the
# view, shadow and effect pictures of a demo mission come out, the sound test reads every demo
# sound and song, and the demo intro film plays in the video test from the data folder's "video".
if(NOT "$ENV{VTR_WINDOW_TESTS}" STREQUAL "1")
  message("skipped: set VTR_WINDOW_TESTS=1 to run the program end to end")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/prepare.cmake")
prepare_game("${VTRDEMO}")

execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --dumptex
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--dumptex: exit ${rc}: ${err}")
endif()
file(READ "${WORK}/game/dumptex.txt" report)
# Every one of the 40 model packages of the demo archive loads.
if(NOT report STREQUAL "40 modell, 4 terep-csempekeszlet\n")
  message(FATAL_ERROR "dumptex.txt: [${report}]")
endif()

# The textured demo models leave their skins, walls and effect pictures beside the tiles.
file(GLOB model_textures "${WORK}/game/textures/*.png")
list(FILTER model_textures EXCLUDE REGEX "/terrain_T[^/]*$")
list(LENGTH model_textures model_texture_count)
if(model_texture_count LESS 20 OR NOT EXISTS "${WORK}/game/textures/CANOPY.png")
  message(FATAL_ERROR "--dumptex wrote ${model_texture_count} model textures: ${model_textures}")
endif()

execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --viewtest DM01
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/game/viewtest_01.bmp")
  message(FATAL_ERROR "--viewtest DM01: exit ${rc}: ${err}")
endif()
# The shadows of the first quick mission's jet and of its ground unit fall away from every sun.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --shadowtest
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(STRINGS "${WORK}/game/shadowtest.txt" shadow_lines)
list(FILTER shadow_lines INCLUDE REGEX "^PASS shadowtest_0[1-8].bmp: (aircraft VTR|ground unit ARTEMIS), ")
list(LENGTH shadow_lines shadow_passes)
if(NOT rc EQUAL 0 OR NOT shadow_passes EQUAL 8)
  file(READ "${WORK}/game/shadowtest.txt" shadow_report)
  message(FATAL_ERROR "--shadowtest: exit ${rc}: ${err}\n${shadow_report}")
endif()
# The effects of the first quick mission: the trail from both sides, then a unit of every kind
# destroyed, each pictured four times.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --fxtest
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ "${WORK}/game/fxtest.txt" fx_report)
foreach(subject "fxtest_01.bmp, trail from beside, " "fxtest_02.bmp, trail from behind, "
                "fxtest_06.bmp, aircraft MIG29, step 400: " "fxtest_10.bmp, ground unit ARTEMIS, "
                "fxtest_14.bmp, structure HANGAR, " "fxtest_18.bmp, ship SHIP, ")
  string(FIND "${fx_report}" "\n${subject}" at)
  if(NOT rc EQUAL 0 OR at LESS 0 OR NOT EXISTS "${WORK}/game/fxtest_18.bmp")
    message(FATAL_ERROR "--fxtest: exit ${rc}: ${err}, no [${subject}] in\n${fx_report}")
  endif()
endforeach()
# The sound test reads every demo sound and song and renders its script without a device; the
# explosion it sets off to the left is louder on the left.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --soundtest
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/game/soundtest.txt")
  message(FATAL_ERROR "--soundtest: exit ${rc}: ${err}")
endif()
file(READ "${WORK}/game/soundtest.txt" sound_report)
file(SIZE "${WORK}/game/soundtest.wav" wav_size)
if(NOT sound_report MATCHES "^sounds 31\n" OR NOT sound_report MATCHES "\nsongs 20\n" OR
   sound_report MATCHES "missing|unreadable" OR NOT wav_size EQUAL 1764044)
  message(FATAL_ERROR "--soundtest: ${wav_size} bytes of WAV, report:\n${sound_report}")
endif()
foreach(sound ENG2 EXPLODE MISSLE GUNS BEEP TONE2 FLYBY GEAR CLICK OCV032 WNG013)
  if(NOT sound_report MATCHES "\n${sound}\\.WAV [0-9]+ Hz 1 ch")
    message(FATAL_ERROR "soundtest.txt does not list ${sound}.WAV:\n${sound_report}")
  endif()
endforeach()
string(REGEX MATCH "\nexplosion left ([0-9.]+) right ([0-9.]+)" levels "${sound_report}")
if(NOT levels OR CMAKE_MATCH_1 LESS_EQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "the explosion is not on the left: ${levels}")
endif()

execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --videotest hvtrintr.kdv
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--videotest: exit ${rc}: ${err}")
endif()
file(READ "${WORK}/game/videotest.txt" line)
# 120 frames at 30 a second: four seconds and a little.
if(NOT line MATCHES "^hvtrintr.kdv: lejátszva végig, 4\\.[0-9][0-9] s\n$")
  message(FATAL_ERROR "videotest.txt: [${line}]")
endif()
foreach(frame 20 60 100)
  file(SIZE "${WORK}/game/video_${frame}.bmp" size)
  math(EXPR expected "1280 * 720 * 4 + 54")
  if(NOT size EQUAL expected)
    message(FATAL_ERROR "video_${frame}.bmp: ${size} bytes, expected ${expected}")
  endif()
endforeach()
# The scripted flight self-tests all pass on the demo missions.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --autotest
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ "${WORK}/game/autotest.txt" autotest)
if(NOT rc EQUAL 0 OR NOT autotest STREQUAL "PASS geartest\nPASS ilstest\nPASS ejecttest\nPASS wingtest\nPASS createtest\n")
  foreach(t geartest ilstest ejecttest wingtest createtest)
    if(EXISTS "${WORK}/game/${t}.txt")
      file(READ "${WORK}/game/${t}.txt" lines)
      message("${t}.txt:\n${lines}")
    endif()
  endforeach()
  message(FATAL_ERROR "--autotest: exit ${rc}: [${autotest}] ${err}")
endif()

# The menu pictures: every screen, the loading picture and the CONTROLS screen, 640×480 32-bit
# BMPs, and their list.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --menutest
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--menutest: exit ${rc}: ${err}")
endif()
file(STRINGS "${WORK}/game/menutest.txt" lines)
list(LENGTH lines count)
list(GET lines 0 first)
if(NOT count EQUAL 15 OR NOT first STREQUAL "00 main menu MAIN.PCX menutest_00.bmp")
  message(FATAL_ERROR "menutest.txt: [${lines}]")
endif()
foreach(n RANGE 0 14)
  string(LENGTH "${n}" digits)
  set(picture "menutest_${n}.bmp")
  if(digits EQUAL 1)
    set(picture "menutest_0${n}.bmp")
  endif()
  file(SIZE "${WORK}/game/${picture}" size)
  if(NOT size EQUAL 1228854)
    message(FATAL_ERROR "${picture}: ${size} bytes, expected 640 × 480 × 4 + 54")
  endif()
endforeach()
if(EXISTS "${WORK}/game/vtrnative.sav" OR EXISTS "${WORK}/game/vtrnative.cfg")
  message(FATAL_ERROR "--menutest wrote the save file or the settings file")
endif()

# The flow test: a pilot through the first campaign mission and its debriefing, then saved.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --flowtest
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ "${WORK}/game/flowtest.txt" flow)
if(NOT rc EQUAL 0 OR NOT flow MATCHES "ok saved to flowtest.sav:\n   pilot 0 0 1 0 0 FLOW_TEST\n")
  message(FATAL_ERROR "--flowtest: exit ${rc}: ${err}\n${flow}")
endif()
message("demo folder: ${report}${line}")
