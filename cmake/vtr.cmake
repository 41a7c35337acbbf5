# Shared compile settings and the helpers every folder uses.

add_library(vtr_options INTERFACE)
target_compile_features(vtr_options INTERFACE cxx_std_20)
if(MSVC)
  target_compile_options(vtr_options INTERFACE /W4 /utf-8 /permissive-)
  if(VTR_WARNINGS_AS_ERRORS)
    target_compile_options(vtr_options INTERFACE /WX)
  endif()
else()
  target_compile_options(vtr_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports impossible overlaps inside std::string assignments when optimising
    # (a false positive of its own library code).
    target_compile_options(vtr_options INTERFACE -Wno-restrict)
  endif()
  if(VTR_WARNINGS_AS_ERRORS)
    target_compile_options(vtr_options INTERFACE -Werror)
  endif()
endif()
if(VTR_SANITIZE)
  target_compile_options(vtr_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(vtr_options INTERFACE -fsanitize=address,undefined)
endif()
if(NOT MSVC)
  # Two builds of one commit give the same bytes wherever the tree and the build folder lie
  # (the release packages are compared so): no absolute path of either is written into the
  # objects. Debug builds keep them for the debugger.
  target_compile_options(vtr_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
    $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>)
endif()
if(MINGW)
  # No link time in the PE header, for the same reason.
  target_link_options(vtr_options INTERFACE -static-libgcc -static-libstdc++ -static
                                            -Wl,--no-insert-timestamp)
  target_compile_definitions(vtr_options INTERFACE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX
                                                   UNICODE _UNICODE)
endif()

# vtr_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR (not recursive), with
# the source root on its include path. New files are picked up at the next configure.
function(vtr_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${name} PUBLIC vtr_options ${ARG_DEPS})
endfunction()

# vtr_test(NAME [DEPS ...]): one GoogleTest program of every .cpp in the current folder, one ctest.
function(vtr_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE vtr_options ${ARG_DEPS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # Per-user files the tests make (an installed copy's save file) stay in the build folder.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
                       "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
endfunction()

target_compile_definitions(vtr_options INTERFACE VTR_ARCHIVE_KEY_HINT=${VTR_ARCHIVE_KEY_HINT})
