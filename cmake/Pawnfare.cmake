# Shared helpers for the folders' CMakeLists.

find_package(GTest REQUIRED)
# Tests get their variables through env(1): `cmake -E env` costs a tenth of a
# second of CPU for each of a thousand tests.
find_program(PAWNFARE_ENV_PROGRAM env REQUIRED)

# pawnfare_library(NAME SOURCES... [LIBS ...]) - one static library per folder;
# includes are by layer path from the repository root.
function(pawnfare_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# pawnfare_test(NAME SOURCES... [LIBS ...] [ENVIRONMENT ...] [SPLIT_SUITES ...]) -
# a GoogleTest executable whose cases CTest lists at test time: one CTest test
# per suite, and one per case for the suites named in SPLIT_SUITES (heavy
# cases that should spread over the cores).
function(pawnfare_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;SPLIT_SUITES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The variables are set by running each test through env(1), which keeps a
  # multi-variable environment whole.
  set(emulator "${PAWNFARE_ENV_PROGRAM};ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENVIRONMENT}")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(tests_file [==[${tests_file}]==])
if(NOT EXISTS \"\${tests_file}\"
   OR [==[$<TARGET_FILE:${name}>]==] IS_NEWER_THAN \"\${tests_file}\"
   OR [==[${include_file}]==] IS_NEWER_THAN \"\${tests_file}\"
   OR [==[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]==] IS_NEWER_THAN \"\${tests_file}\")
  set(TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])
  set(TEST_EMULATOR [==[${emulator}]==])
  set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(TEST_TIMEOUT 300)
  set(TEST_SPLIT_SUITES [==[${ARG_SPLIT_SUITES}]==])
  set(TEST_FILE \"\${tests_file}\")
  include([==[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]==])
endif()
include(\"\${tests_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# pawnfare_window_test(NAME COMMAND...) - a test that needs an X display; runs
# under its own Xvfb so it works on machines without a screen. -noreset: by default the
# server resets when its last client leaves, and a program started in that moment
# (the next step of a test) finds no display.
function(pawnfare_window_test name)
  add_test(NAME ${name}
    COMMAND xvfb-run -a -s "-screen 0 1024x1280x24 -noreset" ${ARGN})
  # They wait for what the screen shows, up to two minutes a step, so a loaded machine
  # only makes them slower; one at a time, since each screenshot is of a whole screen's
  # worth of pixels and other tests loading every core slow them down further.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 900
    RUN_SERIAL TRUE
    ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
