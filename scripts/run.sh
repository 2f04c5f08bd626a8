#!/usr/bin/env bash
# Builds the platform and starts a linked pair of framework processes on
# loopback from the sample pair configuration (framework/process/config):
# process b serves on 127.0.0.1:9106, process a links to it, logs on with
# the register digest over a shared link key and serves local requests on
# 127.0.0.1:9107. Both run the test service plug-in. Stop with Ctrl-C.
#
# Layout below build/run: a/ and b/ are unit homes (bin, config, lib,
# lib/services, lib/protocols, log); root/ is KEP_ROOT (the node's key store).
# The link key is drawn anew at every start and stored only encrypted, in
# each home's config/key.xml (Keys/FW_NetKey) and net.xml.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh

build="$root/build"
run="$build/run"
sample="$root/framework/process/config"
export KEP_ROOT="$run/root"
port_b=9106
port_a=9107

for port in "$port_b" "$port_a"; do
  if ss -Htln "sport = :$port" 2>/dev/null | grep -q .; then
    echo "run.sh: port $port is in use; stop what listens there first" >&2
    exit 1
  fi
done

# A unit home: the program, the plug-ins and the project libraries it needs.
make_home() {
  local home="$1" role="$2"
  rm -rf "$home"
  mkdir -p "$home/bin" "$home/config" "$home/lib/services" "$home/lib/protocols" "$home/log"
  cp "$build/bin/kep_fwproc" "$home/bin/"
  cp "$build/lib/libfw_test_service.so" "$home/lib/services/"
  cp "$build/lib/libzorv.so" "$home/lib/protocols/"
  local lib
  for lib in $(ldd "$build/bin/kep_fwproc" "$build/lib/libzorv.so" "$build/lib/libfw_test_service.so" |
               awk -v dir="$build/lib/" 'index($3, dir) == 1 { print $3 }' | sort -u); do
    cp "$lib" "$home/lib/"
  done
  cp "$sample/log.xml" "$sample/fluxControl.xml" "$home/config/"
  cp "$sample/pair-service.xml" "$home/config/service.xml"
  cp "$sample/pair-$role-net.xml" "$home/config/net.xml"
}

mkdir -p "$KEP_ROOT"
make_home "$run/a" a
make_home "$run/b" b

# Keys: the plain values exist only in an owner-only file while the key tool
# encrypts them under the node's key store.
secret=$(mktemp "$KEP_ROOT/.value.XXXXXX")
chmod 600 "$secret"
trap 'rm -f "$secret"' EXIT
new_secret() { openssl rand -base64 32 | tr -d '/+=\n' | cut -c1-24 > "$secret"; }
keytool="$build/bin/kep_keytool"
new_secret
for home in "$run/a" "$run/b"; do
  "$keytool" --config "$home/config" set-key FW_NetKey --value-file "$secret" >/dev/null
done
for home in "$run/a" "$run/b"; do
  for key in BP_SslKey BP_SftpKey BP_DBKey; do
    new_secret
    "$keytool" --config "$home/config" set-key "$key" --value-file "$secret" >/dev/null
  done
  "$keytool" --config "$home/config" check >/dev/null
  stored=$(sed -n 's:.*<FW_NetKey>\([A-Za-z0-9+/=]*\)</FW_NetKey>.*:\1:p' "$home/config/key.xml")
  if [ -z "$stored" ]; then
    echo "run.sh: no link key in $home/config/key.xml" >&2
    exit 1
  fi
  sed -i "s|<Key>[^<]*</Key>|<Key>$stored</Key>|" "$home/config/net.xml"
done
rm -f "$secret"

pid_a=""
pid_b=""
stop_one() {
  local pid="$1" name="$2"
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    echo "stopping $name (pid $pid)"
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "$name did not stop in 30 s; killing it"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
}
stop_all() {
  trap - INT TERM
  stop_one "$pid_a" a
  stop_one "$pid_b" b
  rm -f "$secret"
}
trap 'stop_all; exit 0' INT TERM

# Each process in a session of its own: Ctrl-C reaches this script only,
# which then stops them in order.
setsid "$run/b/bin/kep_fwproc" </dev/null >>"$run/b/log/stdout.txt" 2>&1 &
pid_b=$!
setsid "$run/a/bin/kep_fwproc" </dev/null >>"$run/a/log/stdout.txt" 2>&1 &
pid_a=$!

echo "process b: pid $pid_b, listening on 127.0.0.1:$port_b"
echo "process a: pid $pid_a, linking to b, listening on 127.0.0.1:$port_a"
echo "logs: $run/a/log/ and $run/b/log/ (run log BP_Run.log, console output stdout.txt)"

linked=0
for _ in $(seq 1 300); do
  if grep -qs "peer linkID=VUZ#0001" "$run/a/log/BP_Run.log" &&
     grep -qs "peer LinkId = SCU#0001." "$run/b/log/BP_Run.log"; then
    linked=1
    break
  fi
  for pid in "$pid_a" "$pid_b"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "run.sh: a process ended during start-up; see the logs above" >&2
      stop_all
      exit 1
    fi
  done
  sleep 0.1
done
if [ "$linked" -ne 1 ]; then
  echo "run.sh: a did not log on to b within 30 s; see the logs above" >&2
  stop_all
  exit 1
fi
echo "a logged on to b. Press Ctrl-C to stop both."

# Wakes for the trap; ends when both processes are gone.
while kill -0 "$pid_a" 2>/dev/null || kill -0 "$pid_b" 2>/dev/null; do
  sleep 1 &
  wait $! || true
done
echo "both processes ended"
stop_all
