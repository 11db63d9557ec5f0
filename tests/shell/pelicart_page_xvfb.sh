#!/bin/bash
# pelicart on a real X display shows a page nginx serves: started with the
# page's URL and a fresh home, once nginx has answered its GET the screen
# holds a block of the page's background colour at least 200 by 100 pixels;
# the end of the session (SIGTERM) then ends the program cleanly.  Skipped
# (77) without Xvfb, nginx or imagemagick's import.
#   pelicart_page_xvfb.sh PATH-TO-PELICART
set -u
. "$(dirname "$0")/xvfb_display.sh"

# A colour of the web palette, so that no display mapping changes it, and one
# no frame or control of the program uses.
colour=339966

# Inside the display (the script runs itself there).
if [ "${1:-}" = --inside ]; then
  exe=$2 out=$3 url=$4 log=$5 shot=$6
  "$exe" "$url" > "$out" 2>&1 &
  pid=$!
  asked=0
  for _ in $(seq 1 300); do
    if grep -q '"GET /page.html ' "$log" 2> /dev/null; then asked=1; break; fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if [ "$asked" != 1 ]; then
    echo "nginx was not asked for the page"
    kill -KILL "$pid" 2> /dev/null
    exit 1
  fi
  shown=0
  for _ in $(seq 1 100); do
    if import -window root -depth 8 "ppm:$shot" 2> /dev/null &&
       /usr/bin/python3 - "$shot" "$colour" << 'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
want = bytes.fromhex(sys.argv[2])
# P6 header: magic, width, height, maximum, each after white space.
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
at += 1
width, height = int(fields[1]), int(fields[2])
pixels = data[at:]
# Two bytes a sample above 255, the high one first: the high bytes are the
# 8-bit picture.
if int(fields[3]) > 255: pixels = pixels[::2]
# The height of the run of the colour ending at each column of the row
# (the largest rectangle under a histogram, row by row).
heights = [0] * width
for y in range(height):
    row = pixels[y * width * 3:(y + 1) * width * 3]
    for x in range(width):
        heights[x] = heights[x] + 1 if row[x * 3:x * 3 + 3] == want else 0
    run = 0
    for x in range(width):
        run = run + 1 if heights[x] >= 100 else 0
        if run >= 200:
            sys.exit(0)
sys.exit(1)
EOF
    then shown=1; break; fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.2
  done
  # Asked for once: opening its window fetches nothing more.
  if [ "$shown" = 1 ] && [ "$(grep -c '"GET /page.html ' "$log")" != 1 ]; then
    grep '"GET ' "$log"
    xvfb_end "$pid" 0 "the page was asked for more than once"
  fi
  xvfb_end "$pid" "$shown" "the page's colour did not show as a block of 200 by 100"
fi

exe=$1
for tool in Xvfb import nginx; do
  command -v "$tool" > /dev/null || [ -x "/usr/sbin/$tool" ] ||
    { echo "skipped: $tool is not installed"; exit 77; }
done
PATH=$PATH:/usr/sbin
work=$(mktemp -d)
mkdir -p "$work/www" "$work/tmp" "$work/home"
export PELICARTE_HOME=$work/home
unset QT_QPA_PLATFORM
cat > "$work/www/page.html" << EOF
<HTML><HEAD><TITLE>Coloured</TITLE></HEAD>
<BODY BGCOLOR="#$colour"><P>A page of one colour.</BODY></HTML>
EOF
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
user=""
[ "$(id -u)" = 0 ] && user="user $(id -un) $(id -gn);"
cat > "$work/nginx.conf" << EOF
$user
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log info;
events { worker_connections 64; }
http {
  access_log $work/access.log;
  client_body_temp_path $work/tmp/client_body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  types { text/html html; }
  server { listen 127.0.0.1:$port; root $work/www; }
}
EOF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" > "$work/nginx.out" 2>&1 &
nginx=$!
trap 'kill "$nginx" ${xvfb_pid:-} 2> /dev/null; wait "$nginx" ${xvfb_pid:-} 2> /dev/null; rm -rf "$work"' EXIT
xvfb_start "$work" || exit 1
for _ in $(seq 1 100); do
  [ -s "$work/nginx.pid" ] && break
  sleep 0.1
done
if [ ! -s "$work/nginx.pid" ]; then
  echo "nginx did not start"; cat "$work/error.log" "$work/nginx.out"; exit 1
fi
timeout 150 "$0" --inside "$exe" "$work/out" "http://127.0.0.1:$port/page.html" "$work/access.log" "$work/shot.ppm"
xvfb_report "$work/out" $?
