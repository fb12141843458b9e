# What scripts/check-layers.sh needs to know of the build's targets, written
# at generation time to <build>/layer-targets.txt: one line per target that
# compiles or can be linked, its name, the source folder that adds it, its
# binary folder, the file of its links probe (below; empty for a target that
# has none), its own files (';' between them; empty for one that makes no
# file) and every target it links directly as its properties are written,
# separated by tabs. The check follows the links itself, so each line holds
# only what the target's own properties give it.
#
# The check reads what each target really links from the link lines that
# CMake writes into build.ninja: a library linked by its file, a target named
# in a link option, a name pieced together by a generator expression, an
# imported target that hands a link on, another target's objects or sources
# added from elsewhere, all as the build links them. A static, object or
# interface library is not linked itself, so each library gets a probe: an
# executable that links only it, never built (EXCLUDE_FROM_ALL) and left out
# of compile_commands.json, whose link line in build.ninja is what CMake
# links for whatever links the library.
#
# The properties as written add what the build of one configuration leaves
# out: what the target's LINK_LIBRARIES, what it hands on to whatever links
# it (INTERFACE_LINK_LIBRARIES, where a static library's private links also
# stand, as $<LINK_ONLY:...>), what it links directly
# (INTERFACE_LINK_LIBRARIES_DIRECT) and its sources and link options name,
# inside a generator expression whatever its condition; an alias counts as
# the target it stands for.
#
# Call it once, at the end of the top CMakeLists.txt, when every target exists.
function(display_write_layer_targets)
  set(lines "")
  set(probed "")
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
      # The files the target makes, by which a link line names it.
      set(files "")
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|MODULE_LIBRARY)$")
        set(files "$<TARGET_FILE:${target}>")
      elseif(type STREQUAL "SHARED_LIBRARY")
        set(files "$<TARGET_FILE:${target}>;$<TARGET_LINKER_FILE:${target}>;$<TARGET_SONAME_FILE:${target}>")
      endif()
      set(probe "")
      if(type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$")
        set(probe "${CMAKE_BINARY_DIR}/layer-links/${target}")
        list(APPEND probed ${target})
      endif()
      get_target_property(binary ${target} BINARY_DIR)
      string(APPEND lines "${target}\t${folder}\t${binary}\t${probe}\t${files}\t${links}\n")
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer-targets.txt CONTENT "${lines}")

  # The probes, made once every target is listed, share the object of one
  # source, which is never compiled: it only has to exist.
  set(source ${CMAKE_BINARY_DIR}/layer-links/probe.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_library(layer-links OBJECT EXCLUDE_FROM_ALL ${source})
  set_target_properties(layer-links PROPERTIES EXPORT_COMPILE_COMMANDS OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  foreach(target IN LISTS probed)
    add_executable(layer-links.${target} EXCLUDE_FROM_ALL $<TARGET_OBJECTS:layer-links>)
    target_link_libraries(layer-links.${target} PRIVATE ${target})
    set_target_properties(layer-links.${target} PROPERTIES
      OUTPUT_NAME ${target}
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-links
      EXPORT_COMPILE_COMMANDS OFF
      AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endforeach()
endfunction()
