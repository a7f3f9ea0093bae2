#!/bin/sh
# Runs a test program on a virtual X server of its own. The server chooses a free display
# number itself (-displayfd) and holds it from the start, so test runs of other checkouts on the
# same machine never share a display or race for one, as two "xvfb-run -a" starting at once can.
# Usage: xvfb-run-own.sh "<server arguments>" program [arguments...]
# Exits 77 (a skip) where the virtual X server or xdotool is missing.
set -u
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb or xdotool is missing (scripts/install-deps.sh installs xvfb and xdotool)"
  exit 77
fi
server_args=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/pm-xvfb.XXXXXX") || exit 1
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/server.log" &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT
# The number is written once the server accepts connections.
tries=0
until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 300 ]; then
    echo "the virtual X server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
unset XAUTHORITY
"$@"
