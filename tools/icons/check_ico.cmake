# Fails when the tool no longer draws the icon file kept in packaging/ (then run
# `vtricons --ico packaging/windows/vtrnative.ico` and commit the result).
execute_process(COMMAND ${TOOL} --ico ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vtricons --ico failed")
endif()
file(SHA256 ${OUT} drawn)
file(SHA256 ${EXPECTED} kept)
if(NOT drawn STREQUAL kept)
  message(FATAL_ERROR "${EXPECTED} differs from what vtricons draws: rewrite it with vtricons --ico")
endif()
