#!/usr/bin/env bash
# A local MariaDB server for the board, with its data under var/mariadb of the
# project folder, listening on 127.0.0.1 only. Initialises it on first use and
# starts it when it is not running. Prints nothing but progress lines.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD/var"
DATA="$ROOT/mariadb"
SOCK="$ROOT/mysqld.sock"
PORT="${DISPLAY_DB_PORT:-3307}"
mkdir -p "$ROOT"

if [ ! -d "$DATA/mysql" ]; then
  echo "local-mariadb: initialising $DATA"
  mariadb-install-db --no-defaults --auth-root-authentication-method=normal --skip-test-db \
    --user="$(id -un)" --datadir="$DATA" > "$ROOT/install-db.log" 2>&1
fi

if ! mariadb-admin --no-defaults --socket="$SOCK" ping > /dev/null 2>&1; then
  echo "local-mariadb: starting on 127.0.0.1:$PORT, socket $SOCK"
  # Its own temporary folder: a server clears the "#sql" files of its
  # temporary folder at start, which must not hit another server's tables.
  mkdir -p "$ROOT/tmp"
  mariadbd --no-defaults --user="$(id -un)" --datadir="$DATA" --socket="$SOCK" --port="$PORT" \
    --bind-address=127.0.0.1 --pid-file="$ROOT/mysqld.pid" --log-error="$ROOT/mariadb.log" \
    --tmpdir="$ROOT/tmp" \
    > /dev/null 2>&1 &
  for _ in $(seq 1 100); do
    mariadb-admin --no-defaults --socket="$SOCK" ping > /dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb-admin --no-defaults --socket="$SOCK" ping > /dev/null 2>&1 || {
    echo "local-mariadb: the server did not start; see $ROOT/mariadb.log" >&2; exit 1; }
fi

# The board's settings for this server: its [database] lines, added unless
# the file has that section.
bash scripts/database-settings.sh "$ROOT/Display.ini" "$PORT" "$SOCK"
