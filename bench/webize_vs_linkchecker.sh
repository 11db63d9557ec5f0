#!/bin/bash
# One run each of Webize's link check and of LinkChecker (Debian's
# linkchecker) on the Rust book's folder (Debian's rust-doc), three chapter
# pages that other pages link to removed from a copy of it:
# - bench_webize on the copy under /usr/bin/time (wall time, peak resident
#   memory), with the broken links it prints;
# - the copy served by nginx on a free loopback port, and LinkChecker on its
#   index.html under /usr/bin/time, as "linkchecker --no-status --no-warnings
#   -o csv", told to ignore other hosts and the URLs inside subfolders
#   (Webize checks the folder's own names: subfolder and ../ paths lie
#   outside it);
# - both figures, their ratios against the targets (wall time at most a
#   third of LinkChecker's, less peak memory), and whether both found the
#   same broken links: LinkChecker's invalid rows whose URL lies directly in
#   the served root, fragment dropped, as (parent, name) pairs.  LinkChecker
#   checks a URL once and reports it with the first page it met it on, so
#   the two agree when they name the same missing names and each of
#   LinkChecker's pairs is one of Webize's (which has every referring page).
# Usage: webize_vs_linkchecker.sh [BENCH_WEBIZE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/bench_nginx.sh"
bench=${1:-$root/build/bench/bench/bench_webize}
book=/usr/share/doc/rust-doc/html/book
removed=(ch04-01-what-is-ownership.html ch10-02-traits.html ch15-01-box.html)
[ -x "$bench" ] || { echo "no $bench: build it first (scripts/bench.sh webize builds it)"; exit 2; }
[ -d "$book" ] || { echo "no $book (Debian's rust-doc; scripts/packages.sh bench installs it)"; exit 2; }
for tool in /usr/bin/time linkchecker nginx; do
  command -v "$tool" > /dev/null || { echo "no $tool (scripts/packages.sh bench installs it)"; exit 2; }
done

tmp=$(mktemp -d)
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2> /dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

copy=$tmp/book
cp -rL "$book" "$copy"
for page in "${removed[@]}"; do
  others=$(grep -l -F "href=\"$page" "$copy"/*.html | grep -v -F "/$page" | wc -l)
  [ "$others" -gt 0 ] || { echo "no other page links to $page"; exit 2; }
  rm "$copy/$page"
done
echo "The Rust book: $(ls "$copy"/*.html | wc -l) top-level pages, without ${removed[*]}"

# Ours.
QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%e %M' -o "$tmp/ours.time" "$bench" "$copy" > "$tmp/ours.out" 2> "$tmp/ours.err"
read -r our_wall our_kb < <(tail -n 1 "$tmp/ours.time")
sed -n 's/^broken \([^ ]*\) \([^ ]*\)$/\1 \2/p' "$tmp/ours.out" | sort -u > "$tmp/ours.pairs"
head -n 2 "$tmp/ours.out"

# LinkChecker, against nginx serving the same copy.
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$tmp/home"
bench_nginx_start "$tmp" "$copy" "$port" 256 || exit 1
here=$(printf '%s' "$served" | sed 's/[.]/\\./g')
# LinkChecker answers 1 when it found broken links.
HOME=$tmp/home /usr/bin/time -f '%e %M' -o "$tmp/lc.time" \
  linkchecker --no-status --no-warnings -o csv \
  --ignore-url="^(?!$here/)" --ignore-url="^$here/[^?#]*/" "$served/index.html" > "$tmp/lc.csv" 2> "$tmp/lc.err" || true
read -r lc_wall lc_kb < <(tail -n 1 "$tmp/lc.time")
SERVED=$served /usr/bin/python3 - "$tmp/lc.csv" > "$tmp/lc.pairs" <<'EOF'
import csv, os, sys
served = os.environ["SERVED"] + "/"
rows = [line for line in open(sys.argv[1], encoding="utf-8", errors="replace") if not line.startswith("#")]
pairs = set()
for row in csv.DictReader(rows, delimiter=";"):
    if row.get("valid") != "False":
        continue
    url = (row.get("url") or "").split("#")[0]
    parent = (row.get("parentname") or "").split("#")[0]
    if not url.startswith(served) or "/" in url[len(served):]:
        continue
    pairs.add((parent[len(served):] if parent.startswith(served) else parent, url[len(served):]))
for parent, name in sorted(pairs):
    print(parent, name)
EOF
sort -u -o "$tmp/lc.pairs" "$tmp/lc.pairs"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
echo
printf '%-12s %10s %14s %14s\n' "" "wall (s)" "peak RSS (KB)" "broken links"
printf '%-12s %10s %14s %14s\n' "Webize" "$our_wall" "$our_kb" "$(wc -l < "$tmp/ours.pairs")"
printf '%-12s %10s %14s %14s\n' "LinkChecker" "$lc_wall" "$lc_kb" "$(wc -l < "$tmp/lc.pairs")"
wall_ratio=$(ratio "$our_wall" "$lc_wall")
mem_ratio=$(ratio "$our_kb" "$lc_kb")
verdict() { [ "$1" = yes ] && echo "met" || echo "MISSED"; }
echo
echo "wall time: $wall_ratio of LinkChecker's (target at most 0.333): $(verdict "$(awk -v r="$wall_ratio" 'BEGIN { print (r != "-" && r <= 1 / 3) ? "yes" : "no" }')")"
echo "peak memory: $mem_ratio of LinkChecker's (target below 1): $(verdict "$(awk -v r="$mem_ratio" 'BEGIN { print (r != "-" && r < 1) ? "yes" : "no" }')")"
cut -d' ' -f2 "$tmp/ours.pairs" | sort -u > "$tmp/ours.names"
cut -d' ' -f2 "$tmp/lc.pairs" | sort -u > "$tmp/lc.names"
echo "missing names: Webize $(paste -sd' ' "$tmp/ours.names"); LinkChecker $(paste -sd' ' "$tmp/lc.names")"
unmatched=$(comm -13 "$tmp/ours.pairs" "$tmp/lc.pairs" | wc -l)
if cmp -s "$tmp/ours.names" "$tmp/lc.names" && [ "$unmatched" -eq 0 ]; then
  echo "broken links: the same names, and each of LinkChecker's $(wc -l < "$tmp/lc.pairs") pairs among Webize's $(wc -l < "$tmp/ours.pairs"): met"
else
  echo "broken links: they differ (< Webize only, > LinkChecker only): MISSED"
  diff "$tmp/ours.names" "$tmp/lc.names" | grep '^[<>]' | head -n 20 || true
  comm -13 "$tmp/ours.pairs" "$tmp/lc.pairs" | sed 's/^/> /' | head -n 20
fi
