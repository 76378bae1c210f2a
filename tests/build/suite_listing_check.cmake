# Feeds cmake/GTestSuites.cmake a made-up listing and checks the tests it
# writes: every case is run by exactly one test, and nothing disabled is.
# Run as: cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P this file

# expect(MESSAGE CONDITION...): fails with MESSAGE unless the condition holds.
function(expect message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}\n--- written:\n${written}")
  endif()
endfunction()

function(write_tests listing exit_code)
  file(WRITE "${WORK_DIR}/fake_tests" "#!/bin/sh\ncat <<'LISTING'\n${listing}LISTING\nexit ${exit_code}\n")
  file(CHMOD "${WORK_DIR}/fake_tests" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(TEST_EXECUTABLE "${WORK_DIR}/fake_tests")
  set(TEST_EMULATOR /usr/bin/env "A=1")
  set(TEST_WORKING_DIR "${WORK_DIR}")
  set(TEST_TIMEOUT 300)
  set(TEST_SPLIT_SUITES "Heavy;Corpus/Pages")
  set(TEST_FILE "${WORK_DIR}/tests.cmake")
  include("${SOURCE_DIR}/cmake/GTestSuites.cmake")
  file(READ "${WORK_DIR}/tests.cmake" written)
  set(written "${written}" PARENT_SCOPE)
endfunction()

function(count_tests out)
  string(REGEX MATCHALL "add_test\\(" found "${written}")
  list(LENGTH found n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK_DIR}")
write_tests([=[Running main() from gtest_main.cc
BoardTest.
  One
  Two
Candidates/ImageLookupTest.
  Takes/0  # GetParam() = b.png phone
  Takes/1  # GetParam() = c.png
Typed/0.  # TypeParam = int
  Works
DISABLED_Old.
  Anything
Heavy.
  A
  DISABLED_B
  C
Corpus/Pages.
  Opens/0  # GetParam() = 4-byte object <00-00 00-00>
]=] 0)

count_tests(n)
expect("expected 6 tests, found ${n}" n EQUAL 6)
foreach(entry
    "add_test([=[BoardTest]=] [=[/usr/bin/env]=] [=[A=1]=] [=[${WORK_DIR}/fake_tests]=] [=[--gtest_filter=BoardTest.*]=])"
    "add_test([=[Candidates/ImageLookupTest]=]"
    "[=[--gtest_filter=Candidates/ImageLookupTest.*]=]"
    "[=[--gtest_filter=Typed/0.*]=]"
    "[=[--gtest_filter=Heavy.A]=]"
    "[=[--gtest_filter=Heavy.C]=]"
    "add_test([=[Corpus/Pages.Opens/0]=]"
    "[=[--gtest_filter=Corpus/Pages.Opens/0]=]")
  string(FIND "${written}" "${entry}" at)
  expect("missing: ${entry}" at GREATER -1)
endforeach()
foreach(absent "DISABLED" "GetParam" "TypeParam" "Running main")
  string(FIND "${written}" "${absent}" at)
  expect("should not be written: ${absent}" at EQUAL -1)
endforeach()
# Only a test of one case may be marked skipped: in a suite it would hide the others.
string(REGEX MATCHALL "SKIP_REGULAR_EXPRESSION" skips "${written}")
list(LENGTH skips n)
expect("expected the skip rule on the 3 single-case tests, found ${n}" n EQUAL 3)

# An executable that cannot list its cases still shows up, and fails when run.
write_tests("Segmentation fault\n" 1)
count_tests(n)
expect("expected one test for a failed listing, found ${n}" n EQUAL 1)
string(FIND "${written}" "add_test([=[fake_tests]=]" at)
expect("the failed listing's test is missing" at GREATER -1)
string(FIND "${written}" "[=[--gtest_filter=*]=]" at)
expect("the failed listing's test must run every case" at GREATER -1)
message(STATUS "suite listing: all checks passed")
