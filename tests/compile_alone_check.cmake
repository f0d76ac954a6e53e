# Every source file compiles on its own. The builds compile each target's sources in batches
# (cmake/UnityBuild.cmake), where a header one file includes serves the files after it in the
# batch: a file that leans on it breaks the builds that compile file by file (UNITY=OFF, the
# fuzz build). This compiles every file of every batch by itself, with its batch's own flags
# and no code generated, JOBS at a time, and fails naming the files that do not compile.
# Files the build compiles alone already are not compiled again. A target's precompiled header
# stays among the flags: every build compiles that target's files with it.
#   cmake -D COMPILE_COMMANDS=<build>/compile_commands.json -D WORK_DIR=<scratch folder>
#         [-D JOBS=<n>] -P compile_alone_check.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT COMPILE_COMMANDS OR NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -D COMPILE_COMMANDS=<file> -D WORK_DIR=<folder> [-D JOBS=<n>] -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
if(NOT JOBS)
  set(JOBS 1)
endif()

file(READ ${COMPILE_COMMANDS} commands)
string(JSON entries LENGTH "${commands}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/jobs ${WORK_DIR}/logs ${WORK_DIR}/failed)

set(batches 0)
set(jobs 0)
set(solo 0)
set(seen)
math(EXPR last "${entries} - 1")
foreach(i RANGE ${last})
  string(JSON batch GET "${commands}" ${i} file)
  if(NOT batch MATCHES "/Unity/unity_[0-9]+_[a-z]+\\.[a-z]+$")
    math(EXPR solo "${solo} + 1")
    continue()
  endif()
  string(JSON command GET "${commands}" ${i} command)
  string(JSON directory GET "${commands}" ${i} directory)
  # The batch's command without its object file and its batch file: the flags of its files.
  string(FIND "${command}" " -c ${batch}" at_batch REVERSE)
  string(LENGTH "${command}" length)
  string(LENGTH " -c ${batch}" batch_length)
  math(EXPR batch_end "${at_batch} + ${batch_length}")
  set(flags)
  if(at_batch GREATER 0 AND batch_end EQUAL length)
    string(SUBSTRING "${command}" 0 ${at_batch} flags)
  endif()
  if(NOT flags MATCHES " -o [^ ]+$")
    message(FATAL_ERROR "${batch}: the command does not end in `-o <object> -c <batch>` as expected:\n${command}")
  endif()
  string(REGEX REPLACE " -o [^ ]+$" "" flags "${flags}")
  math(EXPR batches "${batches} + 1")

  file(STRINGS ${batch} includes REGEX "^#include \"")
  foreach(include ${includes})
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${include}")
    # A file that two targets batch with the same flags is compiled once.
    string(MD5 key "${directory} ${flags} ${source}")
    if(key IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${key})
    math(EXPR jobs "${jobs} + 1")
    string(REPLACE "'" "'\\''" quoted_source "${source}")
    file(WRITE ${WORK_DIR}/jobs/${jobs}.sh
      "cd '${directory}' || exit 1\n"
      "${flags} -fsyntax-only '${quoted_source}' >'${WORK_DIR}/logs/${jobs}.log' 2>&1 ||\n"
      "  printf '%s\\n' '${quoted_source}' >'${WORK_DIR}/failed/${jobs}'\n")
  endforeach()
endforeach()

# A build with no batches to read (a change in how they are written, a build without them) is
# no pass.
if(jobs EQUAL 0)
  message(FATAL_ERROR "${COMPILE_COMMANDS}: no batched source found (${entries} compile commands)")
endif()

execute_process(
  COMMAND sh -c "ls | xargs -P ${JOBS} -n 1 sh"
  WORKING_DIRECTORY ${WORK_DIR}/jobs
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the compilers could not be run (${result})")
endif()

file(GLOB failed RELATIVE ${WORK_DIR}/failed ${WORK_DIR}/failed/*)
if(failed)
  list(SORT failed COMPARE NATURAL)
  set(names)
  foreach(job ${failed})
    file(READ ${WORK_DIR}/failed/${job} name)
    string(STRIP "${name}" name)
    file(READ ${WORK_DIR}/logs/${job}.log log)
    message("${name} does not compile on its own:\n${log}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "\n  " names)
  message(FATAL_ERROR "these files compile only in their batch, where another file includes what "
                      "they use: include it in each\n  ${names}")
endif()
message("${jobs} sources of ${batches} batches compile on their own; "
        "${solo} files the build compiles alone already")
