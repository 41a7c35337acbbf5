# The one version of the whole build, read from git at configure time:
#   VTR_VERSION          what the programs print: "git describe" of the newest "vN..." tag
#                        without its "v" ("1.2.0", "1.2.0-5-g0123abcd", "-dirty" on local
#                        changes); with no such tag "0.0.0-COUNT-gHASH"; outside git
#                        "unknown (not built from git)"
#   VTR_PACKAGE_VERSION  the same as a package version (a digit first, no spaces):
#                        "1.2.0+5.g0123abcd"; "0.0.0" outside git
#   VTR_VERSION_NUMBERS  four numbers for the Windows version resource (major, minor, patch,
#                        commits since the tag)
#   VTR_SOURCE_EPOCH     the commit's time (seconds), for reproducible packages; the
#                        environment's SOURCE_DATE_EPOCH wins when set
#   VTR_SOURCE_DATE      that time as YYYY-MM-DD (UTC)
find_package(Git QUIET)
set(VTR_VERSION "unknown (not built from git)")
set(VTR_PACKAGE_VERSION "0.0.0")
set(VTR_VERSION_NUMBERS 0 0 0 0)
set(VTR_SOURCE_EPOCH 0)

function(vtr_git out)
  execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0)
    set(${out} "${text}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(vtr_in_git OFF)
if(GIT_FOUND)
  # Only our own repository counts: a source folder unpacked inside another checkout is not.
  vtr_git(top rev-parse --show-toplevel)
  if(top)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" here)
    if(top STREQUAL here)
      set(vtr_in_git ON)
    endif()
  endif()
endif()

if(vtr_in_git)
  vtr_git(described describe --tags --match "v[0-9]*" --dirty --abbrev=10)
  if(described)
    string(REGEX REPLACE "^v" "" VTR_VERSION "${described}")
  else()
    vtr_git(count rev-list --count HEAD)
    vtr_git(hash describe --always --dirty --abbrev=10)
    if(NOT count)
      set(count 0)
    endif()
    set(VTR_VERSION "0.0.0-${count}-g${hash}")
  endif()
  vtr_git(VTR_SOURCE_EPOCH log -1 --format=%ct)
  if(NOT VTR_SOURCE_EPOCH)
    set(VTR_SOURCE_EPOCH 0)
  endif()

  # "1.2.0-5-g0123abcd-dirty" -> "1.2.0+5.g0123abcd.dirty"
  if(VTR_VERSION MATCHES "^([0-9][^-]*)(-(.*))?$")
    set(base "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_3}")
    string(REGEX REPLACE "[^0-9A-Za-z.+~]" "." base "${base}")
    if(rest)
      string(REGEX REPLACE "[^0-9A-Za-z.+~]" "." rest "${rest}")
      set(VTR_PACKAGE_VERSION "${base}+${rest}")
    else()
      set(VTR_PACKAGE_VERSION "${base}")
    endif()
    string(REGEX MATCHALL "[0-9]+" numbers "${base}")
    list(APPEND numbers 0 0 0)
    list(SUBLIST numbers 0 3 numbers)
    set(since 0)
    if(rest MATCHES "^([0-9]+)")
      set(since "${CMAKE_MATCH_1}")
    endif()
    list(APPEND numbers ${since})
    set(VTR_VERSION_NUMBERS ${numbers})
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(VTR_SOURCE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(epoch_saved "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${VTR_SOURCE_EPOCH}")
string(TIMESTAMP VTR_SOURCE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${epoch_saved}")

list(JOIN VTR_VERSION_NUMBERS "," VTR_VERSION_COMMAS)
message(STATUS "vtrnative version: ${VTR_VERSION} (package ${VTR_PACKAGE_VERSION})")

# What the programs print for --version and --help: the version, and the options table of the
# README (read again whenever the README changes).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
# Semicolons would split the rows as a CMake list: they are kept out of the way meanwhile.
string(REPLACE ";" "<vtr-semicolon>" readme "${readme}")
set(VTR_OPTION_TABLE "")
string(FIND "${readme}" "\n## Command line\n" start)
if(start GREATER -1)
  string(SUBSTRING "${readme}" ${start} -1 section)
  string(SUBSTRING "${section}" 1 -1 section)
  string(FIND "${section}" "\n## " end)
  string(SUBSTRING "${section}" 0 ${end} section)
  string(REGEX MATCHALL "\n\\|[^\n]*" rows "${section}")
  foreach(row IN LISTS rows)
    string(SUBSTRING "${row}" 1 -1 row)
    string(APPEND VTR_OPTION_TABLE "${row}\n")
  endforeach()
  string(REPLACE "<vtr-semicolon>" ";" VTR_OPTION_TABLE "${VTR_OPTION_TABLE}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_info.h.in
               ${PROJECT_BINARY_DIR}/generated/build_info.h @ONLY)
file(WRITE ${PROJECT_BINARY_DIR}/package_version.txt "${VTR_PACKAGE_VERSION}\n")
