#!/bin/bash
# pelicart on a real X display: its task window opens, and the end of the
# session (SIGTERM) ends the program cleanly.  Skipped (77) without Xvfb.
#   pelicart_xvfb.sh PATH-TO-PELICART
set -u
. "$(dirname "$0")/xvfb_display.sh"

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
  xvfb_end "$pid" "$shown" "no task window appeared"
fi

exe=$1
for tool in Xvfb xwininfo; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
export PELICARTE_HOME=$work/home
unset QT_QPA_PLATFORM
trap 'kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; rm -rf "$work"' EXIT
xvfb_start "$work" || exit 1
timeout 120 "$0" --inside "$exe" "$work/out"
xvfb_report "$work/out" $?
