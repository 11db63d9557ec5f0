#!/bin/bash
# pelicart on a real X display, under a home of its own, ended by the
# session's end (SIGTERM) as soon as its task window shows: a preferences
# file with a line it cannot read is kept whole as Pelicart.prf.bak, a value
# over 64 KB is read and written whole, and a preferences file that cannot
# be written is said on stderr without a box.  Skipped (77) without Xvfb.
#   pelicart_prefs_xvfb.sh PATH-TO-PELICART
set -u
. "$(dirname "$0")/xvfb_display.sh"

# Runs pelicart with the home until its window shows, then ends the session;
# answers its status, its output in $work/out.
run_until_shown() {
  local exe=$1
  "$exe" > "$work/out" 2>&1 &
  local pid=$! shown=0
  for _ in $(seq 1 600); do
    if xwininfo -root -tree 2> /dev/null | grep -q '"Pelicarte"'; then shown=1; break; fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if [ "$shown" != 1 ]; then
    echo "no task window appeared"; cat "$work/out"; kill -KILL "$pid" 2> /dev/null; return 1
  fi
  kill -TERM "$pid"
  wait "$pid"
}

fail() { echo "FAILED: $*"; cat "$work/out"; exit 1; }

exe=$1
for tool in Xvfb xwininfo; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
unset QT_QPA_PLATFORM
trap 'kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; rm -rf "$work"' EXIT
xvfb_start "$work" || exit 1

lists() {
  printf 'CopyURLs 1\nhttp://a.example/one.html\nOne\n\n1\n.html\ttext/html\n\n%s\nimage/png\t%s\n\n0\n\n0\n\n0\n\n0\n\n' "$1" "$2"
}

# A list count damaged: the viewer list would be lost to the rewrite.
export PELICARTE_HOME=$work/damaged
mkdir -p "$PELICARTE_HOME"
{ printf '1 1 0\nMailAddress: me@example.org\n\n'; lists x1 display; } > "$PELICARTE_HOME/Pelicart.prf"
cp "$PELICARTE_HOME/Pelicart.prf" "$work/damaged.prf"
run_until_shown "$exe" || fail "a damaged file: pelicart ended with status $?"
cmp -s "$work/damaged.prf" "$PELICARTE_HOME/Pelicart.prf.bak" || fail "the damaged file was not kept whole"
grep -q "the old file is kept as Pelicart.prf.bak" "$work/out" || fail "nothing said of the backup"

# A value of 70,000 bytes: read and written whole, no box in the way.
export PELICARTE_HOME=$work/long
mkdir -p "$PELICARTE_HOME"
never=$(head -c 70000 /dev/zero | tr '\0' 'n')
{ printf '1 1 0\nNeverProxy: %s\nMailAddress: me@example.org\n\n' "$never"; lists 1 display; } > "$PELICARTE_HOME/Pelicart.prf"
run_until_shown "$exe" || fail "a long value: pelicart ended with status $?"
grep -qx "NeverProxy: $never" "$PELICARTE_HOME/Pelicart.prf" || fail "the long value was not written whole"
grep -qx "image/png	display" "$PELICARTE_HOME/Pelicart.prf" || fail "the viewer list was lost"
[ ! -e "$PELICARTE_HOME/Pelicart.prf.bak" ] || fail "a sound file got a backup"

# A folder where the file should be: the failure is said on stderr.
export PELICARTE_HOME=$work/folder
mkdir -p "$PELICARTE_HOME/Pelicart.prf"
run_until_shown "$exe" || fail "a folder in the file's place: pelicart ended with status $?"
grep -q "pelicart: No write access to preferences." "$work/out" || fail "the failed write was not said"

xvfb_report "$work/out" 0
