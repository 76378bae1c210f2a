# Run by CTest before it runs the tests: lists a GoogleTest executable's cases
# and writes one CTest test per suite (or per case, for the suites named in
# TEST_SPLIT_SUITES), so the fixed cost of starting a process (the GL driver,
# the sound device, the sanitizers' start and leak scan) is paid once a suite.
#
# Inputs: TEST_EXECUTABLE, TEST_EMULATOR (a list), TEST_WORKING_DIR,
# TEST_TIMEOUT, TEST_SPLIT_SUITES (a list), TEST_FILE (the file written).

function(quoted out value)
  # A bracket argument whose fence the value cannot close.
  set(fence "=")
  while(value MATCHES "]${fence}]")
    string(APPEND fence "=")
  endwhile()
  set(${out} "[${fence}[${value}]${fence}]" PARENT_SCOPE)
endfunction()

function(command_line out)
  set(words "")
  foreach(word IN LISTS ARGN)
    quoted(q "${word}")
    string(APPEND words " ${q}")
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

function(test_entry out name filter)
  quoted(quoted_name "${name}")
  command_line(command ${TEST_EMULATOR} "${TEST_EXECUTABLE}" "--gtest_filter=${filter}")
  quoted(dir "${TEST_WORKING_DIR}")
  set(entry "add_test(${quoted_name}${command})\n")
  string(APPEND entry "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY ${dir} TIMEOUT ${TEST_TIMEOUT}")
  # A skipped case marks only its own test; in a whole suite it would hide the others.
  if(ARGN)
    string(APPEND entry " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  string(APPEND entry ")\n")
  set(${out} "${entry}" PARENT_SCOPE)
endfunction()

execute_process(
  COMMAND ${TEST_EMULATOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed)

get_filename_component(executable_name "${TEST_EXECUTABLE}" NAME)
set(tests "")
if(NOT listed EQUAL 0)
  # Run the whole executable instead, so its failure shows in the results.
  message(WARNING "${executable_name} could not list its tests (${listed}):\n${listing}${listing_errors}")
  test_entry(entry "${executable_name}" "*")
  string(APPEND tests "${entry}")
else()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    # "  # GetParam() = ..." and "  # TypeParam = ..." follow some names.
    string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      # A suite's cases follow its line; its test is written with its first case.
      set(suite "${CMAKE_MATCH_1}")
      set(suite_written FALSE)
      # (list(FIND): CTest reads this file under the oldest policies.)
      list(FIND TEST_SPLIT_SUITES "${suite}" split)
    elseif(line MATCHES "^  ([^ ]+)$" AND suite)
      set(case "${CMAKE_MATCH_1}")
      if(case MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
        continue()
      endif()
      if(split GREATER -1)
        test_entry(entry "${suite}.${case}" "${suite}.${case}" per_case)
        string(APPEND tests "${entry}")
      elseif(NOT suite_written)
        set(suite_written TRUE)
        test_entry(entry "${suite}" "${suite}.*")
        string(APPEND tests "${entry}")
      endif()
    endif()
  endforeach()
endif()
file(WRITE "${TEST_FILE}" "${tests}")
