# What an installed copy holds. scripts/package installs a build into a staging folder with
# `cmake --install` and packs it: the Windows zip (the programs, README.txt, LICENSE.txt in one
# folder) or the Debian package (FHS layout under the prefix /usr).
#
# The Linux package's generated parts (icons drawn by vtricons, the demo folder written by
# vtrdemo, the gzipped manual page) are made by the target vtr_package_data, which an ordinary
# build leaves alone; their install rules are optional, so that a plain `cmake --install`
# installs the programs alone.

if(TARGET vtrdemo)
  vtr_windows_resources(vtrdemo "vtrnative demo data folder writer")
endif()

set(vtr_programs vtrnative vtrsim vtrdemo)
foreach(program IN LISTS vtr_programs)
  if(NOT TARGET ${program})
    list(REMOVE_ITEM vtr_programs ${program})
  endif()
endforeach()

# The players' README carries the version.
set(vtr_package_dir ${PROJECT_BINARY_DIR}/package-data)
file(READ ${PROJECT_SOURCE_DIR}/packaging/README.txt readme_txt)
string(REPLACE "@VERSION@" "${VTR_VERSION}" readme_txt "${readme_txt}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  # Windows' own editors expect CR LF.
  file(CONFIGURE OUTPUT ${vtr_package_dir}/README.txt CONTENT "${readme_txt}" @ONLY
       NEWLINE_STYLE CRLF)
  file(CONFIGURE OUTPUT ${vtr_package_dir}/LICENSE.txt CONTENT "${license_txt}" @ONLY
       NEWLINE_STYLE CRLF)
  install(TARGETS ${vtr_programs} RUNTIME DESTINATION .)
  install(FILES ${vtr_package_dir}/README.txt ${vtr_package_dir}/LICENSE.txt DESTINATION .)
  return()
endif()

file(CONFIGURE OUTPUT ${vtr_package_dir}/README.txt CONTENT "${readme_txt}" @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/vtrnative.metainfo.xml.in
               ${vtr_package_dir}/org.vtrnative.vtrnative.metainfo.xml @ONLY)

install(TARGETS ${vtr_programs} RUNTIME DESTINATION games)
install(FILES packaging/linux/vtrnative.desktop DESTINATION share/applications)
install(FILES ${vtr_package_dir}/org.vtrnative.vtrnative.metainfo.xml DESTINATION share/metainfo)
install(FILES ${vtr_package_dir}/README.txt DESTINATION share/doc/vtrnative)
install(FILES LICENSE DESTINATION share/doc/vtrnative RENAME copyright)

# The generated parts.
find_program(GZIP_PROGRAM gzip)
set(package_outputs)
if(GZIP_PROGRAM)
  add_custom_command(
    OUTPUT ${vtr_package_dir}/vtrnative.6.gz
    COMMAND ${GZIP_PROGRAM} -n -9 -c ${PROJECT_SOURCE_DIR}/packaging/linux/vtrnative.6
            > ${vtr_package_dir}/vtrnative.6.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/linux/vtrnative.6
    COMMENT "Compressing the manual page" VERBATIM)
  list(APPEND package_outputs ${vtr_package_dir}/vtrnative.6.gz)
  install(FILES ${vtr_package_dir}/vtrnative.6.gz DESTINATION share/man/man6 OPTIONAL)
endif()
if(TARGET vtricons)
  add_custom_command(
    OUTPUT ${vtr_package_dir}/icons.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${vtr_package_dir}/icons
    COMMAND vtricons ${vtr_package_dir}/icons
    COMMAND ${CMAKE_COMMAND} -E touch ${vtr_package_dir}/icons.stamp
    DEPENDS vtricons
    COMMENT "Drawing the icons" VERBATIM)
  list(APPEND package_outputs ${vtr_package_dir}/icons.stamp)
  install(DIRECTORY ${vtr_package_dir}/icons/ DESTINATION share/icons/hicolor OPTIONAL)
endif()
if(TARGET vtrdemo)
  add_custom_command(
    OUTPUT ${vtr_package_dir}/demo.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${vtr_package_dir}/demo
    COMMAND vtrdemo ${vtr_package_dir}/demo
    COMMAND ${CMAKE_COMMAND} -E touch ${vtr_package_dir}/demo.stamp
    DEPENDS vtrdemo
    COMMENT "Writing the demo data folder" VERBATIM)
  list(APPEND package_outputs ${vtr_package_dir}/demo.stamp)
  install(DIRECTORY ${vtr_package_dir}/demo/ DESTINATION share/games/vtrnative/demo OPTIONAL)
endif()
add_custom_target(vtr_package_data DEPENDS ${package_outputs})
