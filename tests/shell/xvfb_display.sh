# Sourced by the tests that run pelicart on a real X display.
#
# xvfb_start WORK: starts Xvfb on a display it picks itself (-displayfd), so
# runs side by side never take the same one, and exports DISPLAY; the pid is
# left in xvfb_pid.  A server that names its display yet does not answer on
# it (a display another run's server was just giving up: its exit can take
# the new server's socket away) is ended and another one started, three
# times at most.  Answers 1, having said why, when no server answered.
xvfb_start() {
  local work=$1 attempt
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -s "$work/display" ] && break
      sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
      echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1
    fi
    export DISPLAY=:$(head -n 1 "$work/display")
    command -v xwininfo > /dev/null || return 0
    for _ in $(seq 1 20); do
      xwininfo -root > /dev/null 2>&1 && return 0
      sleep 0.1
    done
    echo "Xvfb on $DISPLAY does not answer (attempt $attempt)"
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
  done
  return 1
}

# xvfb_report OUT STATUS: shows the program's output and answers its status,
# or 1 when the sanitizers reported a fault there.
xvfb_report() {
  cat "$1"
  if grep -qE "Sanitizer|runtime error" "$1"; then
    echo "the sanitizers reported a fault"
    return 1
  fi
  return "$2"
}

# xvfb_end PID SEEN WHAT: when SEEN is 1, ends the program as the session's
# end does (SIGTERM) and exits with its status; else says that WHAT did not
# happen, kills it and exits with 1.
xvfb_end() {
  if [ "$2" != 1 ]; then
    echo "$3"
    kill -KILL "$1" 2> /dev/null
    exit 1
  fi
  kill -TERM "$1"
  wait "$1"
  local status=$?
  echo "pelicart ended with status $status"
  exit $status
}
