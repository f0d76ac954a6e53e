# Run after a test program links (cmake -P): lists its tests and writes one ctest entry per
# test suite, running the program with --gtest_filter=<suite>.*, named <prefix><suite>.
# Inputs: PROGRAM, WORKING_DIR, PREFIX, LABELS (a list joined with '|'), OUTPUT,
# ONE_PROCESS (a list joined with '|', may be empty): an entry's name and the suites that run
# in its one process, named <prefix><entry>, instead of in an entry each, and WINDOW (a list
# joined with '|', may be empty): the suites that draw in a real window, each run through
# WINDOW_RUNNER (which gives it a virtual X server), alone, with the label `window` besides.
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
# An entry running the suites the filter names. `runner`: the command the program runs through
# (empty: none); `more`: further labels and properties.
macro(add_entry name filter runner extra_labels more)
  set(test "${PREFIX}${name}")
  string(APPEND content
    "add_test([==[${test}]==] ${runner}[==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " LABELS [==[${labels}${extra_labels}]==] SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==]${more})\n")
endmacro()

# Takes a suite named for an entry of its own out of the list. A name the program does not
# have fails the build, so that a renamed suite is not quietly run the ordinary way.
macro(take_suite suite purpose)
  list(FIND suites "${suite}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} has no suite ${suite} to run ${purpose}")
  endif()
  list(REMOVE_ITEM suites "${suite}")
endmacro()

# The window suites: an entry each, under the runner, alone.
string(REPLACE "|" ";" window_suites "${WINDOW}")
foreach(suite IN LISTS window_suites)
  take_suite("${suite}" "in a window")
  add_entry("${suite}" "${suite}.*" "[==[${WINDOW_RUNNER}]==] " ";window" " RUN_SERIAL TRUE TIMEOUT 180")
endforeach()

# The suites that share a process.
if(ONE_PROCESS)
  string(REPLACE "|" ";" together "${ONE_PROCESS}")
  list(POP_FRONT together entry)
  set(filter "")
  foreach(suite IN LISTS together)
    take_suite("${suite}" "in ${PREFIX}${entry}")
    list(APPEND filter "${suite}.*")
  endforeach()
  list(JOIN filter ":" filter)
  add_entry("${entry}" "${filter}" "" "" "")
endif()
foreach(suite IN LISTS suites)
  add_entry("${suite}" "${suite}.*" "" "" "")
endforeach()
file(WRITE "${OUTPUT}" "${content}")
