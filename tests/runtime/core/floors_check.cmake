# The runtime's floors, checked by includes and by links: no file of a subsystem includes a
# header of a floor above its own, and no symbol a floor's library leaves undefined is defined
# by the library of a floor above it. core is the folder's own files; startup is core/startup/;
# drawpath is the files of display/ that DRAW_PATH names (by stem), and display the rest.
# And the platform is the floor under them all: no file of the runtime, the game or the tools
# includes a system header; only platform/ does.
#   cmake -D SOURCE_DIR=<project> -D "FLOORS=core;file;...;startup" [-D "DRAW_PATH=<stems>"] [-D NM=<nm>
#         -D "LIBS=<core library>;...;<startup library>" -D WORK_DIR=<scratch folder>]
#         -P floors_check.cmake
cmake_minimum_required(VERSION 3.25)

# What a file above the platform may include in angle brackets: the C++ standard library (names
# without an extension or a folder), the C standard library, the compiler's vector intrinsics
# and the libraries of the data formats (PNG, JPEG, zlib, Ogg Vorbis, MP3). In quotes it
# includes the project's own headers only.
set(c_standard_headers assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp
    signal stdalign stdarg stdbool stddef stdint stdio stdlib string tgmath time uchar wchar wctype)
list(TRANSFORM c_standard_headers APPEND ".h")
set(format_library_headers png.h pngconf.h jpeglib.h jerror.h zlib.h mpg123.h immintrin.h)
set(format_library_folders ogg vorbis lame)

function(check_system_includes file out)
  set(found)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 header)
    if(bracket STREQUAL "\"")
      if(NOT header MATCHES "^(platform|runtime|game|tools)/")
        list(APPEND found "${file}: includes \"${header}\", not a header of the project")
      endif()
      continue()
    endif()
    if(NOT header MATCHES "[./]")
      continue()
    endif()
    list(FIND c_standard_headers ${header} c_standard)
    list(FIND format_library_headers ${header} format_library)
    string(REGEX MATCH "^[^/]+/" folder "${header}")
    string(REGEX REPLACE "/$" "" folder "${folder}")
    if(NOT c_standard LESS 0 OR NOT format_library LESS 0)
      continue()
    endif()
    if(folder)
      list(FIND format_library_folders ${folder} format_folder)
      if(NOT format_folder LESS 0)
        continue()
      endif()
    endif()
    list(APPEND found "${file}: includes <${header}>, a system header: only platform/ includes those")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(floor_of_include include out)
  if(include MATCHES "^runtime/core/startup/")
    set(${out} startup PARENT_SCOPE)
  elseif(include MATCHES "^runtime/([a-z_]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    get_filename_component(stem ${include} NAME_WE)
    if(CMAKE_MATCH_1 STREQUAL "display" AND stem IN_LIST DRAW_PATH)
      set(${out} drawpath PARENT_SCOPE)
    endif()
  else()
    set(${out} "" PARENT_SCOPE)  # runtime/api.h: the facade, which every floor may implement
  endif()
endfunction()

set(faults)
foreach(floor ${FLOORS})
  if(floor STREQUAL "startup")
    set(dir ${SOURCE_DIR}/runtime/core/startup)
  elseif(floor STREQUAL "drawpath")
    set(dir ${SOURCE_DIR}/runtime/display)
  else()
    set(dir ${SOURCE_DIR}/runtime/${floor})
  endif()
  list(FIND FLOORS ${floor} level)
  file(GLOB files ${dir}/*.cpp ${dir}/*.h ${dir}/*.inc)
  if(floor STREQUAL "drawpath" OR floor STREQUAL "display")
    set(path_files)
    foreach(file ${files})
      get_filename_component(stem ${file} NAME_WE)
      if(stem IN_LIST DRAW_PATH)
        list(APPEND path_files ${file})
      endif()
    endforeach()
    if(floor STREQUAL "drawpath")
      set(files ${path_files})
    elseif(path_files)
      list(REMOVE_ITEM files ${path_files})
    endif()
  endif()
  if(NOT files)
    list(APPEND faults "runtime floor ${floor}: no sources in ${dir}")
  endif()
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"runtime/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" include "${line}")
      floor_of_include(${include} target)
      if(NOT target OR target STREQUAL floor)
        continue()
      endif()
      list(FIND FLOORS ${target} target_level)
      if(target_level LESS 0)
        list(APPEND faults "${file}: includes ${include}, of no floor")
      elseif(target_level GREATER level)
        list(APPEND faults "${file}: includes ${include}, a floor above ${floor}")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(top runtime game tools)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.inc)
  foreach(file ${files})
    check_system_includes(${file} found)
    list(APPEND faults ${found})
  endforeach()
endforeach()

# The links. A library's strong definitions (code, data, read-only data, zeroed data) are what
# a floor below could take from it; inline functions and template instances, defined weakly
# wherever they are used, are left out.
set(upward_symbols 0)
if(NM)
  list(LENGTH FLOORS floor_count)
  list(LENGTH LIBS lib_count)
  if(NOT floor_count EQUAL lib_count)
    message(FATAL_ERROR "${floor_count} floors but ${lib_count} libraries: ${LIBS}")
  endif()
  file(MAKE_DIRECTORY ${WORK_DIR})
  set(listings)
  foreach(floor lib IN ZIP_LISTS FLOORS LIBS)
    execute_process(COMMAND ${NM} ${lib} OUTPUT_FILE ${WORK_DIR}/${floor}.symbols RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${NM} failed on ${lib}")
    endif()
    list(APPEND listings ${WORK_DIR}/${floor}.symbols)
  endforeach()
  # One pass over the listings, floors bottom first, prints "<floor> <floor above> <symbol>" for
  # each symbol a floor leaves undefined that a floor above defines: a process for each library
  # and each pair of floors cost more than the whole check. An undefined symbol has no address
  # (two fields); an archive lists what one of its objects takes from another as undefined too.
  set(upward_script [=[
    BEGIN { for (i = 1; i < ARGC; i++) level[ARGV[i]] = i; top = ARGC - 1 }
    NF == 3 && $2 ~ /^[TDRB]$/ { defined[level[FILENAME], $3] = 1; next }
    NF == 2 { wanted[level[FILENAME], $2] = 1 }
    END {
      for (key in wanted) {
        split(key, part, SUBSEP)
        if ((part[1], part[2]) in defined) continue
        for (above = part[1] + 1; above <= top; above++) {
          if ((above, part[2]) in defined) print part[1], above, part[2]
        }
      }
    }]=])
  execute_process(COMMAND awk "${upward_script}" ${listings}
                  COMMAND sort -k1,1n -k2,2n -k3,3 -u
                  OUTPUT_VARIABLE upward RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the symbols of ${LIBS} could not be compared")
  endif()
  string(STRIP "${upward}" upward)
  if(upward)
    string(REPLACE "\n" ";" upward "${upward}")
    set(pairs)
    foreach(line ${upward})
      string(REPLACE " " ";" fields "${line}")
      list(GET fields 0 below)
      list(GET fields 1 above)
      list(GET fields 2 symbol)
      set(pair "${below}_${above}")
      if(NOT DEFINED symbols_${pair})
        list(APPEND pairs ${pair})
        set(symbols_${pair})
      endif()
      list(APPEND symbols_${pair} ${symbol})
    endforeach()
    foreach(pair ${pairs})
      string(REPLACE "_" ";" levels "${pair}")
      list(GET levels 0 below)
      list(GET levels 1 above)
      math(EXPR below "${below} - 1")
      math(EXPR above "${above} - 1")
      list(GET FLOORS ${below} floor)
      list(GET FLOORS ${above} above_floor)
      list(LENGTH symbols_${pair} count)
      math(EXPR upward_symbols "${upward_symbols} + ${count}")
      list(SUBLIST symbols_${pair} 0 5 shown)
      list(JOIN shown ", " shown)
      list(APPEND faults "runtime_${floor} uses ${count} symbols of runtime_${above_floor}, a floor above it: ${shown}")
    endforeach()
  endif()
endif()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}\n${upward_symbols} symbols linked up")
endif()
if(NM)
  message(STATUS "floors ${FLOORS}: every include and every link goes down a floor (0 symbols linked up), "
                 "and only platform/ includes system headers")
else()
  message(STATUS "floors ${FLOORS}: every include goes down a floor, and only platform/ includes system headers")
endif()
