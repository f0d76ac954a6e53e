# Run after a test program links (cmake -P): lists its tests and writes the program's ctest
# entries, each running the program with a --gtest_filter naming its suites: <prefix>suites for
# the program's ordinary suites, all in one process.
# Inputs: PROGRAM, WORKING_DIR, PREFIX, LABELS (a list joined with '|'), OUTPUT,
# ONE_PROCESS (a list joined with '|', may be empty): an entry's name and the suites that run
# in its one process, named <prefix><entry>, apart from the ordinary suites, and WINDOW (a list
# joined with '|', may be empty): the suites that draw in a real window, which run together
# through WINDOW_RUNNER (which gives them a virtual X server) as <prefix>window, alone, with the
# label `window` besides.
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

# An entry in which any test was skipped shows as skipped, so that a skip among passes is seen:
# the summary ends with the list of skipped tests (a failure or a report after the summary ends
# it otherwise, and the entry fails).
set(some_skipped "\\[  PASSED  \\] [0-9]+ tests?\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")
set(content "")
# An entry running the suites the filter names. `runner`: the command the program runs through
# (empty: none); `more`: further labels and properties.
macro(add_entry name filter runner extra_labels more)
  set(test "${PREFIX}${name}")
  string(APPEND content
    "add_test([==[${test}]==] ${runner}[==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " LABELS [==[${labels}${extra_labels}]==] SKIP_REGULAR_EXPRESSION [==[${some_skipped}]==]${more})\n")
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

# The suites named in a list, as a filter.
function(filter_of out)
  set(filter "")
  foreach(suite IN LISTS ARGN)
    list(APPEND filter "${suite}.*")
  endforeach()
  list(JOIN filter ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# The window suites: one entry under the runner, alone; a virtual X server costs more to start
# than most of these suites cost to run.
if(WINDOW)
  string(REPLACE "|" ";" window_suites "${WINDOW}")
  foreach(suite IN LISTS window_suites)
    take_suite("${suite}" "in a window")
  endforeach()
  filter_of(filter ${window_suites})
  add_entry("window" "${filter}" "[==[${WINDOW_RUNNER}]==] " ";window" " RUN_SERIAL TRUE TIMEOUT 600")
endif()

# The suites that share a process.
if(ONE_PROCESS)
  string(REPLACE "|" ";" together "${ONE_PROCESS}")
  list(POP_FRONT together entry)
  foreach(suite IN LISTS together)
    take_suite("${suite}" "in ${PREFIX}${entry}")
  endforeach()
  filter_of(filter ${together})
  add_entry("${entry}" "${filter}" "" "" "")
endif()

# The ordinary suites in one process: starting a test process costs about a second of CPU under
# the sanitizers (loading the libraries, the leak check at exit), more than most suites cost to
# run. The entry's cost is its number of suites, so that ctest starts the larger programs first
# when it has no times measured yet.
if(suites)
  list(LENGTH suites count)
  filter_of(filter ${suites})
  add_entry("suites" "${filter}" "" "" " COST ${count}")
endif()
file(WRITE "${OUTPUT}" "${content}")
