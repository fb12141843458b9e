# What scripts/check-layers.sh needs to know of the build's targets, written
# at generation time to <build>/layer-targets.txt: one line per target that
# compiles or can be linked, its name, the source folder that adds it, its
# binary folder and every target it links directly, separated by tabs. The
# check follows the links itself, so each line holds only what the target's
# own properties give it.
#
# A target links another in more ways than its LINK_LIBRARIES: what it hands
# on to whatever links it (INTERFACE_LINK_LIBRARIES, where a static library's
# private links also stand, as $<LINK_ONLY:...>), what it links directly
# (INTERFACE_LINK_LIBRARIES_DIRECT), another target's objects or file among
# its sources or link options, and any of these inside a generator expression,
# whatever its condition. So the properties are read as written, before
# CMake evaluates them for one configuration, and every target named anywhere
# in them counts; an alias counts as the target it stands for.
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
      set(names "")
      # Link items: every word between the generator expressions' brackets,
      # colons, commas and the list's semicolons ("::" joins the words of a
      # target's name, as in Qt6::Widgets). A path stays one word.
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT)
        get_target_property(value ${target} ${property})
        if(value)
          string(REPLACE "::" "@scope@" value "${value}")
          string(REGEX REPLACE "[][$<>:,;]+" ";" words "${value}")
          string(REPLACE "@scope@" "::" words "${words}")
          list(APPEND names ${words})
        endif()
      endforeach()
      # Sources and link options: the targets whose objects or files they
      # name ($<TARGET_OBJECTS:x>, $<TARGET_FILE:x>, ...).
      foreach(property SOURCES INTERFACE_SOURCES LINK_OPTIONS INTERFACE_LINK_OPTIONS)
        get_target_property(value ${target} ${property})
        if(value)
          string(REGEX MATCHALL "\\$<TARGET_[A-Z_]+:[^]$<>:,;[]+" references "${value}")
          list(TRANSFORM references REPLACE "^\\$<TARGET_[A-Z_]+:" "")
          list(APPEND names ${references})
        endif()
      endforeach()
      set(links "")
      foreach(name IN LISTS names)
        if(name AND TARGET "${name}")
          get_target_property(aliased "${name}" ALIASED_TARGET)
          if(aliased)
            set(name "${aliased}")
          endif()
          list(APPEND links "${name}")
        endif()
      endforeach()
      list(REMOVE_DUPLICATES links)
      list(JOIN links "\t" links)
      get_target_property(binary ${target} BINARY_DIR)
      string(APPEND lines "${target}\t${folder}\t${binary}\t${links}\n")
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer-targets.txt CONTENT "${lines}")
endfunction()
