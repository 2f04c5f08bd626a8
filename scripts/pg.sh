#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL server on a free loopback port.
#   pg.sh start <state-dir>   prints "export KEP_TEST_PG_...=..." lines
#   pg.sh stop  <state-dir>
set -euo pipefail
cmd=${1:?start|stop}
state=${2:?state folder}
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

case "$cmd" in
start)
  mkdir -p "$state"
  data=$(mktemp -d /tmp/kep-pg.XXXXXX)
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$data"; fi
  chmod 700 "$data"
  echo "$data" > "$state/pg.datadir"
  as_pg "$pgbin/initdb" -D "$data/db" -U postgres -A trust --no-sync >"$state/pg.initdb.log" 2>&1 \
    || { cat "$state/pg.initdb.log" >&2; exit 1; }
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    if as_pg "$pgbin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $data -c fsync=off -c max_connections=300" start \
         >"$state/pg.start.log" 2>&1; then
      echo "$port" > "$state/pg.port"
      echo "export KEP_TEST_PG_HOST=127.0.0.1"
      echo "export KEP_TEST_PG_PORT=$port"
      echo "export KEP_TEST_PG_USER=postgres"
      echo "export KEP_TEST_PG_DB=postgres"
      exit 0
    fi
  done
  cat "$state/pg.start.log" "$data/server.log" >&2 || true
  exit 1
  ;;
stop)
  [ -f "$state/pg.datadir" ] || exit 0
  data=$(cat "$state/pg.datadir")
  as_pg "$pgbin/pg_ctl" -D "$data/db" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$data" "$state/pg.datadir"
  ;;
esac
