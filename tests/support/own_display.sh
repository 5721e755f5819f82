#!/usr/bin/env bash
# Runs a command on an X server of its own, so tests run side by side without
# taking each other's input, settings or screen size. -noreset: the server
# keeps the X resources a test merges when xrdb disconnects.
set -u
log=$(mktemp)
exec 4< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"$log")
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$log"' EXIT
trap 'exit 143' TERM INT
# The server writes its display's number once it takes clients, and nothing
# if it fails to start.
if ! read -r number <&4; then
  echo "The test's X server did not start:" >&2
  cat "$log" >&2
  exit 1
fi
exec 4<&-
DISPLAY=:$number "$@"
