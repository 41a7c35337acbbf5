# The texture export on the demo folder counts every demo model and the four terrain sets, and
# the view pictures of a demo mission come out.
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
message("demo folder: ${report}")
