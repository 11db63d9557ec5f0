#!/bin/bash
# What pelicart makes of its command line: its own "--" options end it at
# once (status 0) or refuse it (status 2, with a message); pages and
# single-dash words are left to the start-up, which says nothing on stderr.
# Runs on Qt's offscreen platform; a program that starts is ended as a
# session's end ends it (SIGTERM).
#   pelicart_args.sh PATH-TO-PELICART VERSION
set -u
exe=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PELICARTE_HOME=$work/home
failed=0

fail() { echo "FAILED: $*"; failed=1; }

# Arguments | status | text stdout must hold | text stderr must hold ("" none)
cases=(
  "--help|0|Usage: pelicart [OPTION...] [PAGE...]|"
  "--version|0|Pelicarte $version|"
  "--frobnicate|2||pelicart: unknown option --frobnicate (pelicart --help lists the options)"
  "page.html --nope|2||pelicart: unknown option --nope"
  "--|2||pelicart: unknown option --"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args want out err <<< "$c"
  # shellcheck disable=SC2086 # the arguments split at blanks
  timeout 60 "$exe" $args > "$work/out" 2> "$work/err"
  status=$?
  [ "$status" = "$want" ] || fail "'$args' ended with $status, not $want: $(cat "$work/err")"
  [ -z "$out" ] || grep -qF -- "$out" "$work/out" || fail "'$args' printed: $(cat "$work/out")"
  [ -z "$err" ] || grep -qF -- "$err" "$work/err" || fail "'$args' said: $(cat "$work/err")"
  [ "$want" = 2 ] || [ ! -s "$work/err" ] || fail "'$args' said: $(cat "$work/err")"
done

# The program starts with these; stderr then holds the text (or nothing).
# They run in the temporary folder, where the pages named exist: a New
# Sitebox makes its folder there, and no question about a missing page can
# come after the session's end, however slowly the start-up runs.
cd "$work" || exit 1
echo "<P>lower" > index.html
echo "<P>mixed" > Index.HTML
started=(
  "index.html|"
  "-page -load=both|"
  "Index.HTML -sbox -load=home|"
)
for c in "${started[@]}"; do
  IFS='|' read -r args err <<< "$c"
  # shellcheck disable=SC2086
  "$exe" $args > "$work/out" 2> "$work/err" &
  pid=$!
  # The home folder is made once the program has gone past its command line.
  for _ in $(seq 1 100); do
    [ -d "$PELICARTE_HOME" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  sleep 0.5
  kill -TERM "$pid" 2> /dev/null
  wait "$pid"
  status=$?
  [ "$status" = 0 ] || fail "'$args' ended with $status: $(cat "$work/err")"
  if [ -n "$err" ]; then
    grep -qF -- "$err" "$work/err" || fail "'$args' said: $(cat "$work/err")"
  # A question the end of the session met (the missing page's Create File,
  # when the machine is slow enough for its load to end first) is said and
  # left unasked; anything else said is a fault.
  elif grep 'pelicart:' "$work/err" | grep -vq '(not asked)$'; then
    fail "'$args' said: $(cat "$work/err")"
  fi
  rm -rf "$PELICARTE_HOME"
done
[ "$failed" = 0 ] && echo "all command lines answered as expected"
exit $failed
