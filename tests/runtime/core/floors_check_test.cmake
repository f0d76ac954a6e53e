# The floors check on small trees made here: each case adds one file to a tree whose floors
# (core, the draw path and the rest of the display) are clean, and the check must pass or fail
# naming the file and what it includes.
#   cmake -D CHECK=<floors_check.cmake> -D WORK_DIR=<scratch folder> -P floors_check_test.cmake
cmake_minimum_required(VERSION 3.25)

# name | file | its text | "" when the check passes, else a piece of the fault it reports
set(cases
  "clean|runtime/core/extra.cpp|#include <vector>\n#include <cstdio>\n#include \"runtime/core/log.h\"\n|"
  "formats|runtime/image/loader.cpp|#include <png.h>\n#include <vorbis/vorbisfile.h>\n#include <stdint.h>\n|"
  "platform|platform/system/posix.cpp|#include <unistd.h>\n#include <SDL.h>\n|"
  "runtime|runtime/core/extra.cpp|#include <vector>\n#include <unistd.h>\n|runtime/core/extra.cpp: includes <unistd.h>, a system header"
  "folder|runtime/core/extra.h|#include <sys/stat.h>\n|runtime/core/extra.h: includes <sys/stat.h>"
  "indented|runtime/core/extra.cpp|#if 1\n  #  include <dirent.h>\n#endif\n|runtime/core/extra.cpp: includes <dirent.h>"
  "game|game/shell/screen.cpp|#include <SDL.h>\n|game/shell/screen.cpp: includes <SDL.h>"
  "tools|tools/archive/walk.cpp|#include <fcntl.h>\n|tools/archive/walk.cpp: includes <fcntl.h>"
  "quoted|runtime/core/extra.cpp|#include \"GL/gl.h\"\n|runtime/core/extra.cpp: includes \"GL/gl.h\", not a header of the project"
  "path|runtime/display/draw_path.cpp|#include \"runtime/display/draw_path.h\"\n|"
  "on-path|runtime/display/screen_mode.cpp|#include \"runtime/display/surface_draw_path.h\"\n|"
  "under-path|runtime/core/extra.cpp|#include \"runtime/display/draw_path.h\"\n|runtime/core/extra.cpp: includes runtime/display/draw_path.h, a floor above core"
  "flip|runtime/display/surface_draw_path.cpp|#include \"runtime/display/screen_flip.h\"\n|runtime/display/surface_draw_path.cpp: includes runtime/display/screen_flip.h"
  "3d|runtime/display/draw_path.h|#include \"runtime/display/direct3d.h\"\n|runtime/display/draw_path.h: includes runtime/display/direct3d.h"
  "3d-inside|runtime/display/draw_path.cpp|#include \"runtime/display/direct3d_internal.h\"\n|runtime/display/draw_path.cpp: includes runtime/display/direct3d_internal.h"
)

set(failures)
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(LENGTH fields count)
  list(GET fields 0 name)
  list(GET fields 1 path)
  list(GET fields 2 text)
  set(expected "")
  if(count GREATER 3)
    list(GET fields 3 expected)
  endif()
  string(REPLACE "\\n" "\n" text "${text}")

  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/runtime/core/core.cpp "#include \"runtime/core/core.h\"\n#include <cstring>\n")
  file(WRITE ${tree}/runtime/display/surface_draw_path.h "#include \"runtime/display/draw_path.h\"\n")
  file(WRITE ${tree}/runtime/display/screen_flip.cpp "#include \"runtime/display/surface_draw_path.h\"\n")
  file(WRITE ${tree}/${path} "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${tree} -D "FLOORS=core;drawpath;display"
                          -D "DRAW_PATH=draw_path;surface_draw_path" -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: the check failed on a clean tree:\n${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${name}: the check passed ${path}")
  else()
    string(REPLACE "\n" " " flat "${output}")
    string(REGEX REPLACE " +" " " flat "${flat}")
    string(FIND "${flat}" "${tree}/${expected}" at)
    if(at LESS 0)
      list(APPEND failures "${name}: the check failed without naming \"${expected}\":\n${output}")
    endif()
  endif()
endforeach()

# The draw path's headers against what the floors above define, read through a stand-in for nm
# that prints each library's listing (written here, in nm's demangled form): a header that
# declares a function the display defines fails, however the path uses it; one that declares
# its own does not.
set(fake_nm ${WORK_DIR}/fake_nm.sh)
file(WRITE ${fake_nm} "#!/bin/sh\nfor last in \"$@\"; do :; done\ncat \"$last\"\n")
file(CHMOD ${fake_nm} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
function(check_declared name declaration defining_floor definition expected)
  set(tree ${WORK_DIR}/declared-${name})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/runtime/core/core.cpp "#include <cstring>\n")
  file(WRITE ${tree}/runtime/display/draw_path.h "namespace rt {\n\n${declaration};\n\n}  // namespace rt\n")
  file(WRITE ${tree}/runtime/display/screen_flip.cpp "#include \"runtime/display/draw_path.h\"\n")
  foreach(floor core drawpath display)
    file(WRITE ${tree}/libs/${floor}.txt "")
  endforeach()
  file(WRITE ${tree}/libs/${defining_floor}.txt "${definition}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${tree} -D "FLOORS=core;drawpath;display"
                          -D "DRAW_PATH=draw_path" -D NM=${fake_nm}
                          "-DLIBS=${tree}/libs/core.txt;${tree}/libs/drawpath.txt;${tree}/libs/display.txt"
                          -D WORK_DIR=${tree}/work -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "\n" " " flat "${output}")
  string(REGEX REPLACE " +" " " flat "${flat}")
  set(fault "")
  if(expected STREQUAL "" AND NOT result EQUAL 0)
    set(fault "declared-${name}: the check failed on a clean tree:\n${output}")
  elseif(NOT expected STREQUAL "")
    string(FIND "${flat}" "${tree}/${expected}" at)
    if(result EQUAL 0 OR at LESS 0)
      set(fault "declared-${name}: the check did not name \"${expected}\":\n${output}")
    endif()
  endif()
  set(declared_fault "${fault}" PARENT_SCOPE)
endfunction()
check_declared(own "int PutThing()" drawpath "0000000000000000 T rt::PutThing()" "")
list(APPEND failures ${declared_fault})
check_declared(above "void RestoreIfLost(int result)" display "0000000000000000 T rt::RestoreIfLost(int)"
               "runtime/display/draw_path.h: declares RestoreIfLost, which runtime_display")
list(APPEND failures ${declared_fault})
list(APPEND cases declared-own declared-above)

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "the floors check passed or failed as it should on ${count} trees")
