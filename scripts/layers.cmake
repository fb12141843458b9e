# What scripts/check-layers.sh needs to know of the build's targets, written
# at generation time to <build>/layer-targets.txt: one line per target that
# compiles or can be linked, its name, the source folder that adds it, its
# binary folder and the libraries it links directly, separated by tabs. The
# check follows the links itself, so each line holds only what the target's
# own CMakeLists.txt gave it.
#
# Call it once, at the end of the top CMakeLists.txt, when every target exists.
function(display_write_layer_targets)
  set(lines "")
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue() # a custom target: nothing to compile, nothing to link
      endif()
      if(type STREQUAL "INTERFACE_LIBRARY")
        set(links INTERFACE_LINK_LIBRARIES)
      else()
        set(links LINK_LIBRARIES)
      endif()
      get_target_property(binary ${target} BINARY_DIR)
      string(APPEND lines "${target}\t${folder}\t${binary}\t$<JOIN:$<TARGET_PROPERTY:${target},${links}>,\t>\n")
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer-targets.txt CONTENT "${lines}")
endfunction()
