# Sourced by the comparison scripts: an nginx of their own on 127.0.0.1.
#
# bench_nginx_start DIR ROOT PORT CONNECTIONS [SERVER-LINES]: writes its
# configuration under DIR/nginx, starts it serving ROOT on the port (the
# server block given the extra lines), leaves its pid in nginx_pid and its
# address in served, and waits until it answers for index.html.  Answers 1,
# having said why, when it never answered.
bench_nginx_start() {
  local dir=$1 root=$2 port=$3 connections=$4 extra=${5:-}
  local user_line=""
  mkdir -p "$dir/nginx/tmp"
  [ "$(id -u)" -eq 0 ] && user_line="user $(id -un) $(id -gn);"
  cat > "$dir/nginx/nginx.conf" <<EOF
$user_line
worker_processes 1;
daemon off;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log;
events { worker_connections $connections; }
http {
  access_log off;
  client_body_temp_path $dir/nginx/tmp/body;
  proxy_temp_path $dir/nginx/tmp/proxy;
  fastcgi_temp_path $dir/nginx/tmp/fastcgi;
  uwsgi_temp_path $dir/nginx/tmp/uwsgi;
  scgi_temp_path $dir/nginx/tmp/scgi;
  types { text/html html htm; text/css css; application/javascript js; image/png png; image/svg+xml svg;
          image/jpeg jpg; font/woff woff; font/woff2 woff2; text/plain txt; application/json json; }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port;
    root $root;
$extra
  }
}
EOF
  nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" > "$dir/nginx/output.log" 2>&1 &
  nginx_pid=$!
  served="http://127.0.0.1:$port"
  for _ in $(seq 100); do
    curl -s -o /dev/null "$served/index.html" && return 0
    sleep 0.1
  done
  echo "nginx did not start:"; cat "$dir/nginx/error.log"
  return 1
}
