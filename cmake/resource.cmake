# vtr_windows_resources(TARGET DESCRIPTION [ICON]): on Windows, the program's version resource
# and manifest (per-monitor DPI awareness, UTF-8 code page) and with ICON the program icon,
# compiled by the resource compiler (windres for mingw) into the .exe. Elsewhere nothing.
function(vtr_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "ICON" "" "" ${ARGN})
  set(VTR_RC_NAME ${target})
  set(VTR_RC_DESCRIPTION "${description}")
  set(VTR_RC_MANIFEST "${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest")
  set(VTR_RC_ICON "")
  if(ARG_ICON)
    set(VTR_RC_ICON "1 ICON \"${PROJECT_SOURCE_DIR}/packaging/windows/vtrnative.ico\"")
  endif()
  set(rc ${PROJECT_BINARY_DIR}/generated/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
               ${VTR_RC_MANIFEST} ${PROJECT_SOURCE_DIR}/packaging/windows/vtrnative.ico)
  if(MSVC)
    # The manifest comes from the resource; the linker's own would be a second one.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
