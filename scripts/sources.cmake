# display_glob(<variable> <pattern>...): the files that match the patterns, as
# file(GLOB) finds them (the build looks again whenever a file comes or goes),
# without an editor's lock links. While a file has unsaved changes Emacs keeps
# a link ".#<name>" beside it that points nowhere; taken for a source or a
# layout, it would stop the configure or the build.
function(display_glob variable)
  file(GLOB found CONFIGURE_DEPENDS ${ARGN})
  list(FILTER found EXCLUDE REGEX "(^|/)\\.#[^/]*$")
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
