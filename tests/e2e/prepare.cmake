# A fresh work folder: WORK/data written by the given data writer (vtrfixture or vtrdemo), and a
# copy of the game in WORK/game so that its reports go there. Sets `game` to the copy's path.
macro(prepare_game writer)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/game")
  execute_process(COMMAND "${writer}" "${WORK}/data" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${writer} failed: ${rc}")
  endif()
  get_filename_component(exe_name "${VTRNATIVE}" NAME)
  file(COPY "${VTRNATIVE}" DESTINATION "${WORK}/game")
  set(game "${WORK}/game/${exe_name}")
endmacro()
