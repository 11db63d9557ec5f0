#!/bin/bash
# pelicart on a real X display: its task window opens, and the end of the
# session (SIGTERM) ends the program cleanly.  Skipped (77) without Xvfb.
#   pelicart_xvfb.sh PATH-TO-PELICART
set -u

# Inside the display (the script runs itself there): start, wait for the
# window, end the session, answer the program's status.
if [ "${1:-}" = --inside ]; then
  exe=$2 out=$3
  "$exe" > "$out" 2>&1 &
  pid=$!
  shown=0
  # A loaded machine running sanitized builds can take many seconds to
  # bring the first window up.
  for _ in $(seq 1 600); do
    if xwininfo -root -tree 2> /dev/null | grep -q '"Pelicarte"'; then shown=1; break; fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if [ "$shown" != 1 ]; then
    echo "no task window appeared"
    kill -KILL "$pid" 2> /dev/null
    exit 1
  fi
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  echo "pelicart ended with status $status"
  exit $status
fi

exe=$1
for tool in Xvfb xwininfo; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
export PELICARTE_HOME=$work/home
unset QT_QPA_PLATFORM
# The server picks a free display itself (-displayfd), so runs side by side
# never take the same one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=:$(head -n 1 "$work/display")
timeout 120 "$0" --inside "$exe" "$work/out"
status=$?
cat "$work/out"
if grep -qE "Sanitizer|runtime error" "$work/out"; then
  echo "the sanitizers reported a fault"
  exit 1
fi
exit $status
