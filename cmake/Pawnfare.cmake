# Shared helpers for the folders' CMakeLists.

include(GoogleTest)
find_package(GTest REQUIRED)

# pawnfare_library(NAME SOURCES... [LIBS ...]) - one static library per folder;
# includes are by layer path from the repository root.
function(pawnfare_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# pawnfare_test(NAME SOURCES... [LIBS ...] [ENVIRONMENT ...]) - a GoogleTest
# executable whose cases CTest lists at test time.
function(pawnfare_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Discovered tests get their properties as one flat list, which splits a
  # multi-variable ENVIRONMENT apart; the variables are set by running each
  # test through `cmake -E env` instead.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENVIRONMENT}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 300)
endfunction()

# pawnfare_window_test(NAME COMMAND...) - a test that needs an X display; runs
# under its own Xvfb so it works on machines without a screen.
function(pawnfare_window_test name)
  add_test(NAME ${name}
    COMMAND xvfb-run -a -s "-screen 0 1024x1280x24" ${ARGN})
  # They time real windows and clicks; other tests loading every core make them miss.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    RUN_SERIAL TRUE
    ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
