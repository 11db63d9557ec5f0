#!/bin/bash
# The program's link checker against LinkChecker (Debian's linkchecker) on
# the Rust book (Debian's rust-doc), inside a private network namespace that
# holds only loopback, so that links leaving the machine fail at once and
# send nothing:
# - nginx serves the book's folder at its root; the pages are every .html
#   file in it (subfolders too);
# - bench_linkcheck opens each page in an offscreen page window, drives the
#   Check Link dialog through the kit's driver (Next at each broken link)
#   and writes every A target it tried with its answer;
# - LinkChecker gets every page URL on its command line, recursion level 1,
#   --check-extern, CSV output, its default threads, unthrottled
#   (maxrequestspersecond raised, which nginx allows with a "LinkChecker"
#   reply header) and maxfilesizeparse above print.html's size;
# - both under /usr/bin/time: wall time and peak resident memory, against
#   the targets (ours at most a third of LinkChecker's wall time, with less
#   peak memory); with RUNS above 1, the minimum, median and maximum;
# - agreement: the distinct broken targets (resolved, fragment dropped) among
#   the A targets ours tried, against LinkChecker's verdicts on the same
#   targets; every difference with LinkChecker's result text, and its errors
#   on targets ours never tries (style sheets, scripts, images) apart.
# Usage: linkcheck_vs_linkchecker.sh [BENCH_LINKCHECK [RUNS]]
# Runs as root (unshare -n); scripts/bench.sh linkcheck builds the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/bench_nginx.sh"
bench=${1:-$root/build/bench/bench/bench_linkcheck}
runs=${2:-1}
book=/usr/share/doc/rust-doc/html/book
[ -x "$bench" ] || { echo "no $bench: build it first (scripts/bench.sh linkcheck builds it)"; exit 2; }
[ -d "$book" ] || { echo "no $book (Debian's rust-doc; scripts/packages.sh bench installs it)"; exit 2; }
for tool in /usr/bin/time linkchecker nginx unshare ip curl; do
  command -v "$tool" > /dev/null || { echo "no $tool (scripts/packages.sh bench installs it)"; exit 2; }
done

# Into a network namespace of our own, with loopback up and nothing else.
if [ "${LINKCHECK_BENCH_NETNS:-}" != 1 ]; then
  exec unshare -n env LINKCHECK_BENCH_NETNS=1 LINKCHECK_BENCH_KEEP="${LINKCHECK_BENCH_KEEP:-}" "$0" "$bench" "$runs"
fi
ip link set lo up
if ip -o link show | grep -v ': lo:' | grep -q .; then
  echo "the namespace holds more than loopback"
  exit 2
fi

tmp=$(mktemp -d)
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2> /dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

port=8080
mkdir -p "$tmp/home"
# LinkChecker goes past ten requests a second only to a server that names it.
bench_nginx_start "$tmp" "$book" "$port" 1024 "    add_header LinkChecker unthrottled always;" || exit 1

pages=()
while IFS= read -r page; do pages+=("$served/${page#"$book"/}"); done < <(find "$book" -name '*.html' | LC_ALL=C sort)
print_size=$(stat -L -c %s "$book/print.html")
cat > "$tmp/linkcheckerrc" <<EOF
[checking]
maxrequestspersecond=1000000
maxfilesizeparse=$((print_size * 2))
EOF
echo "The Rust book: ${#pages[@]} pages served by nginx at $served/, inside a namespace with loopback only"

for run in $(seq "$runs"); do
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%e %M' -o "$tmp/ours.time" "$bench" "$served/" "$book" \
    > "$tmp/ours.out" 2> "$tmp/ours.err" || { echo "bench_linkcheck failed:"; tail -n 20 "$tmp/ours.out" "$tmp/ours.err"; exit 1; }
  tail -n 1 "$tmp/ours.time" >> "$tmp/ours.times"
  # LinkChecker answers 1 when it found broken links.
  HOME=$tmp/home /usr/bin/time -f '%e %M' -o "$tmp/lc.time" \
    linkchecker -f "$tmp/linkcheckerrc" --no-status -o csv -r 1 --check-extern "${pages[@]}" \
    > "$tmp/lc.csv" 2> "$tmp/lc.err" || true
  tail -n 1 "$tmp/lc.time" >> "$tmp/lc.times"
  echo "run $run: ours $(tail -n 1 "$tmp/ours.time"), LinkChecker $(tail -n 1 "$tmp/lc.time") (wall s, peak KB)"
done
grep '^linkcheck ' "$tmp/ours.out" || true

# min, median and max of one column of a times file.
stats() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { printf "%s %s %s\n", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
read -r ow_min ow_med ow_max < <(stats "$tmp/ours.times" 1)
read -r om_min om_med om_max < <(stats "$tmp/ours.times" 2)
read -r lw_min lw_med lw_max < <(stats "$tmp/lc.times" 1)
read -r lm_min lm_med lm_max < <(stats "$tmp/lc.times" 2)
echo
printf '%-12s %26s %32s\n' "" "wall s (min median max)" "peak RSS KB (min median max)"
printf '%-12s %26s %32s\n' "ours" "$ow_min $ow_med $ow_max" "$om_min $om_med $om_max"
printf '%-12s %26s %32s\n' "LinkChecker" "$lw_min $lw_med $lw_max" "$lm_min $lm_med $lm_max"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r != "-" && r < t) ? "met" : "MISSED" }'; }
wall_ratio=$(ratio "$ow_med" "$lw_med")
mem_ratio=$(ratio "$om_med" "$lm_med")
echo "wall time (medians): ours $wall_ratio of LinkChecker's (target at most 0.333): $(verdict "$wall_ratio" 0.3334)"
echo "peak memory (medians): ours $mem_ratio of LinkChecker's (target below 1): $(verdict "$mem_ratio" 1)"
echo

# The agreement, on the last run's outputs (kept in LINKCHECK_BENCH_KEEP,
# a folder, when it is set).
if [ -n "${LINKCHECK_BENCH_KEEP:-}" ]; then
  mkdir -p "$LINKCHECK_BENCH_KEEP"
  cp "$tmp/ours.out" "$tmp/lc.csv" "$tmp/ours.times" "$tmp/lc.times" "$LINKCHECK_BENCH_KEEP/"
fi
/usr/bin/python3 - "$tmp/ours.out" "$tmp/lc.csv" <<'EOF'
import csv, html, posixpath, re, sys
from urllib.parse import urlsplit, urlunsplit, unquote, unquote_plus

def key(url):
    # Fragment dropped; scheme and host lower case, the default port and an
    # empty path as the server takes them, %-escapes decoded.
    parts = urlsplit(url.strip())
    scheme = parts.scheme.lower()
    host = (parts.hostname or "").lower()
    port = parts.port
    netloc = host if port is None or (scheme, port) in (("http", 80), ("https", 443)) else f"{host}:{port}"
    path = unquote(parts.path) or ("/" if netloc else "")
    # Dot segments go as a browser drops them, ".." above the root too.
    if path.startswith("/") and ("/./" in path + "/" or "/../" in path + "/"):
        trail = "/" if path.endswith("/") or path.endswith("/.") or path.endswith("/..") else ""
        path = posixpath.normpath(path).replace("//", "/").rstrip("/") + trail or "/"
    return urlunsplit((scheme, netloc, path, unquote_plus(parts.query), ""))

ours = {}      # target -> set of answers
dotted = set()  # targets whose path climbs above the root, as ours asks for them
escaped = set() # targets holding "&amp;" as the HREF's text has it
long_ones = set()  # targets as long as ours reads an HREF
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    if line.startswith("tried "):
        _, page, answer, target = line.rstrip("\n").split(" ", 3)
        if answer == "passed":
            continue
        if "/../" in target.split("?")[0]:
            dotted.add(target)
        if "&amp;" in target:
            escaped.add(target)
        long_one = len(target) >= 399
        if long_one:
            # The cut may fall inside a %-escape or an "&amp;".
            target = re.sub(r"(%[0-9A-Fa-f]?|&(a|am|amp)?)$", "", target)
        k = key(html.unescape(target))
        if long_one:
            long_ones.add(k)
        ours.setdefault(k, set()).add(answer)
rows = [line for line in open(sys.argv[2], encoding="utf-8", errors="replace") if not line.startswith("#")]
theirs = {}    # target -> (valid, result, parent)
for row in csv.DictReader(rows, delimiter=";"):
    url = row.get("url") or row.get("urlname") or ""
    if not url:
        continue
    k = key(url)
    valid = row.get("valid") == "True"
    if k not in theirs or (theirs[k][0] and not valid):
        theirs[k] = (valid, (row.get("result") or "").strip(), row.get("parentname") or "")

# Ours reads an HREF to 400 characters: a longer one is tried cut there,
# and compared with the one of LinkChecker's that it begins.
cut = 0
for t in sorted(long_ones):
    longer = [k for k in theirs if k != t and k.startswith(t)]
    if t not in theirs and len(longer) == 1:
        ours.setdefault(longer[0], set()).update(ours.pop(t))
        cut += 1
mixed = sorted(t for t, a in ours.items() if len(a) > 1)
our_broken = {t for t, a in ours.items() if "broken" in a}
# Without --verbose LinkChecker writes only its errors and warnings: a
# target it does not name was found.
their_broken = {t for t in ours if t in theirs and not theirs[t][0]}
print(f"targets ours tried: {len(ours)} distinct; broken: ours {len(our_broken)}, "
      f"LinkChecker {len(their_broken)} of the same targets")
verdict = "met" if our_broken == their_broken else "they differ"
print(f"agreement on broken targets: {verdict}")
for t in sorted(our_broken - their_broken):
    print(f"  broken for ours only: {t} (LinkChecker: {theirs[t][1] if t in theirs else 'not checked'})")
for t in sorted(their_broken - our_broken):
    print(f"  broken for LinkChecker only: {t} ({theirs[t][1]})")
if dotted:
    print(f"  compared with their dot segments dropped: {len(dotted)} targets ours asks for with /../ above "
          "the root as written (nginx answers 400), which LinkChecker drops (a 404 here)")
if cut:
    print(f"  compared with the longer URL they begin: {cut} targets ours tried cut at 400 characters")
if escaped:
    print(f"  compared with &amp; read as &: {len(escaped)} targets whose HREF holds &amp;, "
          "which ours sends as written")
for t in mixed:
    print(f"  both answers for ours: {t}")
apart = sorted((t, v) for t, v in theirs.items() if t not in ours and not v[0])
print(f"LinkChecker's errors on targets ours never tries (no A link): {len(apart)}")
for t, (valid, result, parent) in apart:
    print(f"  {t} ({result}; from {parent})")
EOF
