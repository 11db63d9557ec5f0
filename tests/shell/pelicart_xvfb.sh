#!/bin/bash
# pelicart on a real X display: its task window opens, and the end of the
# session (SIGTERM) ends the program cleanly.  Skipped (77) without xvfb-run.
#   pelicart_xvfb.sh PATH-TO-PELICART
set -u

# Inside the display (the script runs itself there): start, wait for the
# window, end the session, answer the program's status.
if [ "${1:-}" = --inside ]; then
  exe=$2 out=$3
  "$exe" > "$out" 2>&1 &
  pid=$!
  shown=0
  for _ in $(seq 1 200); do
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
for tool in xvfb-run xwininfo; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PELICARTE_HOME=$work/home
unset QT_QPA_PLATFORM
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$exe" "$work/out"
status=$?
cat "$work/out"
if grep -qE "Sanitizer|runtime error" "$work/out"; then
  echo "the sanitizers reported a fault"
  exit 1
fi
exit $status
