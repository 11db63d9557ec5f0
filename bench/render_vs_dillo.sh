#!/bin/bash
# One run of the render benchmark against Dillo on the Rust book's and the
# Rust reference's one-page print.html (Debian's rust-doc; a missing page is
# skipped):
# - bench_render three times under /usr/bin/time (user + system processor
#   time, peak resident memory), in a 1024 x 768 window, without images;
# - Dillo three times on the same file, in a private Xvfb (1280x1024x24)
#   and a fresh HOME, as "dillo -f -l -g 1024x768 FILE" (no images, no style
#   sheets: ours reads neither).  The page counts as shown once Dillo's
#   processor time has not grown for 2 s; Dillo is then ended (SIGTERM) and
#   its plug-in daemon stopped (not counted, in Dillo's favour);
# - the medians and the ratios, and pictures of both windows in OUT
#   (ours-NAME.png, dillo-NAME.png);
# - the layout time and peak memory of the book's page at --times 1 and 10.
# Usage: render_vs_dillo.sh [BENCH_RENDER] [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
render=${1:-$root/build/bench/bench/bench_render}
out=${2:-$root/build/bench/render-shots}
mkdir -p "$out"
pages=(/usr/share/doc/rust-doc/html/book/print.html /usr/share/doc/rust-doc/html/reference/print.html
       /usr/share/doc/python3/html/library/os.html /usr/share/doc/python3/html/genindex-all.html)
[ -x "$render" ] || { echo "no $render: build it first (cmake --build build/bench --target bench_render)"; exit 2; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (Debian's time package)"; exit 2; }
have_dillo=1
command -v dillo > /dev/null || { have_dillo=0; echo "Dillo is not installed: only our own figures follow (scripts/packages.sh bench installs it)"; }

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The median of three numbers.
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

# "cpu_seconds peak_kb" of one command under time(1).
timed() {
  /usr/bin/time -f '%U %S %M' -o "$tmp/time" "$@" > "$tmp/stdout" 2>&1 || true
  awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$tmp/time"
}

# The processor time (clock ticks) a process has used so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2> /dev/null || echo -1; }

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$tmp/display" > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
  done
  display=":$(head -n1 "$tmp/display")"
}

# One Dillo run on the file: "cpu_seconds peak_kb".
dillo_once() {
  local file=$1 shot=$2 home
  home=$(mktemp -d "$tmp/home.XXXX")
  local before
  before=$(pgrep -x dpid || true)
  HOME=$home DISPLAY=$display /usr/bin/time -f '%U %S %M' -o "$tmp/dtime" dillo -f -l -g 1024x768 "$file" \
    > /dev/null 2>&1 &
  local timer=$!
  local pid=
  for _ in $(seq 100); do
    pid=$(pgrep -P "$timer" -x dillo || true)
    [ -n "$pid" ] && break
    sleep 0.05
  done
  if [ -z "$pid" ]; then
    wait "$timer" || true
    echo "0 0"
    return
  fi
  # Shown once its processor time has stood still for 2 s.
  local last=-2 now still=0
  while [ "$still" -lt 20 ]; do
    sleep 0.1
    now=$(ticks "$pid")
    [ "$now" = -1 ] && break
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; last=$now; fi
  done
  [ -n "$shot" ] && command -v import > /dev/null && DISPLAY=$display import -window root "$shot" 2> /dev/null || true
  kill -TERM "$pid" 2> /dev/null || true
  wait "$timer" || true
  if command -v dpidc > /dev/null; then
    HOME=$home DISPLAY=$display dpidc stop > /dev/null 2>&1 || true
  else
    for d in $(pgrep -x dpid || true); do
      grep -qx "$d" <<< "$before" || kill "$d" 2> /dev/null || true
    done
  fi
  # time(1) says first that the command ended by a signal.
  tail -n 1 "$tmp/dtime" | awk '{ printf "%.3f %d\n", $1 + $2, $3 }'
}

[ "$have_dillo" = 1 ] && start_xvfb

# The small pages, whose costs are those of a page before its first word:
# one paragraph, and a page of 106 lines (a heading, paragraphs and a list).
mkdir -p "$tmp/paragraph" "$tmp/lines106"
printf '<HTML><HEAD><TITLE>One paragraph</TITLE></HEAD><BODY>\n<P>One paragraph of plain text.</P>\n</BODY></HTML>\n' \
  > "$tmp/paragraph/page.html"
{
  printf '<HTML><HEAD><TITLE>A page of 106 lines</TITLE></HEAD><BODY>\n<H1>A page of 106 lines</H1>\n'
  for i in $(seq 1 12); do
    printf '<P>Paragraph %d: the words of a short page, with <B>bold</B> and <I>italic</I> runs,\n' "$i"
    printf 'a <A HREF="other%d.html">link</A> and enough text to wrap across the width of\n' "$i"
    printf 'the window at least once, as a page of notes or a small home page would hold.</P>\n'
    printf '<UL><LI>one item</LI>\n<LI>another item</LI></UL>\n'
  done
  for i in $(seq 1 43); do printf 'line %d of plain text\n' "$i"; done
  printf '</BODY></HTML>\n'
} > "$tmp/lines106/page.html"
pages=("$tmp/paragraph/page.html" "$tmp/lines106/page.html" "${pages[@]}")

printf '%-12s %10s %10s %10s %10s %8s %8s\n' page "our cpu s" "our KB" "dillo s" "dillo KB" "cpu x" "mem x"
for page in "${pages[@]}"; do
  [ -f "$page" ] || { echo "skipped: $page is missing"; continue; }
  name=$(basename "$(dirname "$page")")
  case $page in */genindex-all.html) name=genindex ;; */library/os.html) name=os ;; esac
  cpu=() mem=()
  for i in 1 2 3; do
    png=()
    [ "$i" = 1 ] && png=(--png "$out/ours-$name.png")
    read -r c m < <(timed "$render" "$page" --width 1024 --height 768 --no-images "${png[@]}")
    cpu+=("$c") mem+=("$m")
  done
  oc=$(median "${cpu[@]}") om=$(median "${mem[@]}")
  dc=- dm=- rc=- rm=-
  if [ "$have_dillo" = 1 ]; then
    cpu=() mem=()
    for i in 1 2 3; do
      shot=
      [ "$i" = 1 ] && shot=$out/dillo-$name.png
      read -r c m < <(dillo_once "$page" "$shot")
      cpu+=("$c") mem+=("$m")
    done
    dc=$(median "${cpu[@]}") dm=$(median "${mem[@]}")
    rc=$(awk -v a="$oc" -v b="$dc" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')
    rm=$(awk -v a="$om" -v b="$dm" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')
  fi
  printf '%-12s %10s %10s %10s %10s %8s %8s\n' "$name" "$oc" "$om" "$dc" "$dm" "$rc" "$rm"
done

book=${pages[2]}
if [ -f "$book" ]; then
  echo
  echo "growth of the book's page (layout cpu s, peak KB):"
  for n in 1 10; do
    "$render" "$book" --width 1024 --height 768 --no-images --times "$n" > "$tmp/grow" 2>&1 || true
    layout=$(awk '$1 == "layout" { print $2 }' "$tmp/grow")
    peak=$(awk '$1 == "peak" { print $2 }' "$tmp/grow")
    height=$(awk '$1 == "height" { print $2 }' "$tmp/grow")
    printf '  --times %-3s layout %8s s  peak %8s KB  height %s px\n' "$n" "$layout" "$peak" "$height"
  done
fi
echo "pictures in $out"
