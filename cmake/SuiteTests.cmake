# Run after a test program links (cmake -P): lists its tests and writes one ctest entry per
# test suite, running the program with --gtest_filter=<suite>.*, named <prefix><suite>.
# Inputs: PROGRAM, WORKING_DIR, PREFIX, LABELS (a list joined with '|'), OUTPUT, and
# ONE_PROCESS (a list joined with '|', may be empty): an entry's name and the suites that run
# in its one process, named <prefix><entry>, instead of in an entry each.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

string(REPLACE "|" ";" labels "${LABELS}")
# Parameters printed after '#' may hold anything; only the names before it count.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" name)
  if(name STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^[^ ]")
    # A suite's line: its name and a dot.
    string(REGEX REPLACE "\\.$" "" suite "${name}")
  elseif(NOT suite MATCHES "^DISABLED_" AND NOT name MATCHES "^DISABLED_")
    # A suite takes part when it has a test that runs.
    list(APPEND suites "${suite}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)

# A suite whose every test was skipped shows as skipped: nothing passed, and the summary ends
# with the list of skipped tests (a failure or a report after the summary ends it otherwise).
set(all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")
set(content "")
macro(add_entry name filter)
  set(test "${PREFIX}${name}")
  string(APPEND content
    "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " LABELS [==[${labels}]==] SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==])\n")
endmacro()

# The suites that share a process leave the list. A name the program does not have fails the
# build, so that a renamed suite is not quietly taken out of the shared process.
if(ONE_PROCESS)
  string(REPLACE "|" ";" together "${ONE_PROCESS}")
  list(POP_FRONT together entry)
  set(filter "")
  foreach(suite IN LISTS together)
    list(FIND suites "${suite}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${PROGRAM} has no suite ${suite} to run in ${PREFIX}${entry}")
    endif()
    list(REMOVE_ITEM suites "${suite}")
    list(APPEND filter "${suite}.*")
  endforeach()
  list(JOIN filter ":" filter)
  add_entry("${entry}" "${filter}")
endif()
foreach(suite IN LISTS suites)
  add_entry("${suite}" "${suite}.*")
endforeach()
file(WRITE "${OUTPUT}" "${content}")
