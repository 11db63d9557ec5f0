#!/bin/bash
# Installs the Debian packages that Pelicarte needs, when they are missing.
#   packages.sh run    what building and running the program needs
#   packages.sh test   that, and what every test needs (servers, fuzzing, X)
#   packages.sh bench  that of run, the benchmarks' corpus and what they
#                      compare against
# The one list of packages: every README command comes through here.
set -euo pipefail
mode=${1:-run}

build_pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libjpeg-dev libgl-dev)
run_pkgs=(fonts-liberation fontconfig)
# Test peers grow with the program: each kind of server the tests start is listed
# here, and the Rust book (rust-doc) whose real pages some tests read.
test_pkgs=(libgtest-dev libgmock-dev clang libclang-rt-dev xvfb xauth x11-utils
           nginx-light tinyproxy dnsmasq-base python3-pyftpdlib python3-aiosmtpd dovecot-pop3d
           poppler-utils imagemagick rust-doc)
# The benchmarks read the HTML books of rust-doc and python3-doc and measure
# against giflib, libxml2, djpeg, curl (fetching from nginx), Dillo (timed by
# time(1), on a private Xvfb, whose screen the start-up benchmark reads
# through Xlib) and LinkChecker (checking what nginx serves, inside a network
# namespace that iproute2 brings up);
# each benchmark that compares with a peer adds it here, not to the test
# packages.
bench_pkgs=(rust-doc python3-doc libgif-dev libxml2-dev libjpeg-turbo-progs curl nginx-light dillo time xvfb
            imagemagick linkchecker libx11-dev iproute2)
# The system services those packages bring.
test_services=(dovecot nginx tinyproxy)

pkgs=("${build_pkgs[@]}" "${run_pkgs[@]}")
case "$mode" in
  run) ;;
  test) pkgs+=("${test_pkgs[@]}") ;;
  bench) pkgs+=("${bench_pkgs[@]}") ;;
  *) echo "usage: packages.sh run|test|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing: ${missing[*]}"
# Servers installed for the tests must not start as system services: the tests
# start their own instances on loopback.  A policy that denies every service
# start is in place while apt runs, unless the machine already has one.
policy=/usr/sbin/policy-rc.d
made_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" > /dev/null
  $sudo chmod 755 "$policy"
  made_policy=1
fi
cleanup() { if [ "$made_policy" = 1 ]; then $sudo rm -f "$policy"; fi; }
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
${sudo:+$sudo -E} apt-get install -y -q --no-install-recommends "${missing[@]}"
# A server package may still enable its service for the next boot: disable
# (and stop) those of the test servers, which only ever run under a test.
if [ "$mode" != run ] && command -v systemctl > /dev/null; then
  for s in "${test_services[@]}"; do
    if systemctl cat "$s.service" > /dev/null 2>&1; then
      $sudo systemctl disable --now "$s.service" > /dev/null 2>&1 || $sudo systemctl disable "$s.service" > /dev/null 2>&1 || true
    fi
  done
fi
