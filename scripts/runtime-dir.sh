# Sourced by the scripts that start the board, from the project's folder.
# Qt keeps its runtime files in a folder of the session's own; a root shell or
# a service has none, and Qt would say so at every start: var/runtime serves.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$PWD/var/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 0700 "$XDG_RUNTIME_DIR"
fi
