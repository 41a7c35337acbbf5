# Runs vtrnative as a player would, from a folder of its own (reports go beside the program).
if(NOT "$ENV{VTR_WINDOW_TESTS}" STREQUAL "1")
  message("skipped: set VTR_WINDOW_TESTS=1 to run the program end to end")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/prepare.cmake")
prepare_game("${VTRFIXTURE}")

function(expect_file_text path expected)
  file(READ "${path}" text)
  if(NOT text STREQUAL expected)
    message(FATAL_ERROR "${path}: expected [${expected}], got [${text}]")
  endif()
endfunction()

# No data folder anywhere: the start-up message on standard error, exit code 1.
execute_process(COMMAND "${game}" WORKING_DIRECTORY "${WORK}/game" RESULT_VARIABLE rc
                ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 1 OR NOT err MATCHES "RESOURCE.RES not found.\nPut the program in the game folder, or specify: --res <path>")
  message(FATAL_ERROR "missing data: exit ${rc}, stderr [${err}]")
endif()

# The texture export: every model package and both terrain sets of the fixture, each tile once.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --dumptex
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--dumptex: exit ${rc}: ${err}")
endif()
expect_file_text("${WORK}/game/dumptex.txt" "3 modell, 2 terep-csempekeszlet\n")
file(GLOB tiles "${WORK}/game/textures/terrain_T*_*.png")
list(LENGTH tiles tile_count)
if(NOT tile_count EQUAL 256)
  message(FATAL_ERROR "--dumptex wrote ${tile_count} terrain tiles, expected 2 sets of 128")
endif()
foreach(name terrain_T1_000.png terrain_T1_127.png terrain_T2_000.png terrain_T2_127.png)
  if(NOT EXISTS "${WORK}/game/textures/${name}")
    message(FATAL_ERROR "--dumptex did not write ${name}")
  endif()
endforeach()

# The view pictures: every view with a target, 1280×720 32-bit BMPs, and their report.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --viewtest
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--viewtest: exit ${rc}: ${err}")
endif()
file(STRINGS "${WORK}/game/viewtest.txt" lines)
list(GET lines 1 view1)
if(NOT view1 STREQUAL "1, PLAYER COCKPIT, viewtest_01.bmp")
  message(FATAL_ERROR "viewtest.txt: [${lines}]")
endif()
list(FILTER lines EXCLUDE REGEX "^fps ")
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".*, " "" picture "${line}")
  file(SIZE "${WORK}/game/${picture}" size)
  math(EXPR expected "1280 * 720 * 4 + 54")
  if(NOT size EQUAL expected)
    message(FATAL_ERROR "${picture}: ${size} bytes, expected ${expected}")
  endif()
endforeach()
include("${CMAKE_CURRENT_LIST_DIR}/pictures.cmake")
check_view_pictures("${WORK}/game")

# A video that is not there counts as played to its end, at once.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --videotest NOPE.KDV
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--videotest NOPE.KDV: exit ${rc}: ${err}")
endif()
expect_file_text("${WORK}/game/videotest.txt" "NOPE.KDV: lejátszva végig, 0.00 s\n")
if(EXISTS "${WORK}/game/video_20.bmp")
  message(FATAL_ERROR "--videotest NOPE.KDV saved a picture")
endif()

# The fixture's video from the data folder's "video": played to its end, its three pictures.
execute_process(COMMAND "${game}" --res "${WORK}/data/RESOURCE.RES" --videotest FIXTURE.KDV
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ "${WORK}/game/videotest.txt" line)
if(NOT rc EQUAL 0 OR NOT line MATCHES "^FIXTURE.KDV: lejátszva végig, [0-9]+\\.[0-9][0-9] s\n$")
  message(FATAL_ERROR "--videotest FIXTURE.KDV: exit ${rc}: ${err} [${line}]")
endif()
foreach(frame 20 60 100)
  file(SIZE "${WORK}/game/video_${frame}.bmp" size)
  math(EXPR expected "1280 * 720 * 4 + 54")
  if(NOT size EQUAL expected)
    message(FATAL_ERROR "video_${frame}.bmp: ${size} bytes, expected ${expected}")
  endif()
endforeach()

message("program runs: missing data, --dumptex, --viewtest and --videotest as expected")
