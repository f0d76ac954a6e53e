# Unity builds: each target's sources are compiled in batches, one compiler run per batch,
# so that the headers every file includes (the runtime's API, the standard library,
# GoogleTest) are parsed once per batch instead of once per file. Files built with flags of
# their own (the raster loops, the stage generator under the sanitizers) stay out of the
# batches by themselves. The files below stay out too: they define file-local helpers under
# the same names as files they would share a batch with.
set(UNITY_SOLO_SOURCES
  bench/runtime/softrender/softrender_bench.cpp
  bench/runtime/softrender/transform_bench.cpp
  runtime/core/startup/window_proc.cpp
  runtime/file/stream_table.cpp
  runtime/font/glyph_blit.cpp
  runtime/font/glyph_render.cpp
  runtime/image/bmp_loader.cpp
  runtime/image/convert_blt.cpp
  runtime/image/dds_loader.cpp
  runtime/softrender/blit_stretch.cpp
)

function(collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    collect_targets(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Marks the listed files of every target in the project as built alone.
function(keep_solo_sources_out_of_batches)
  collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(relative IN_LIST UNITY_SOLO_SOURCES)
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
