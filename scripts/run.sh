#!/usr/bin/env bash
# Builds the platform and starts a linked pair of framework processes on
# loopback from the sample pair configuration (framework/process/config,
# pair/a and pair/b): process b serves on 127.0.0.1:9106 inside TLS, process a
# links to it inside TLS, checks b's certificate against its CA, logs on with
# the register digest over a shared link key and serves local requests on
# 127.0.0.1:9107. Both run the test service plug-in. Once the pair is up it
# sends one request through it (a's local port, a, zorv over TLS, b's echo
# service and back) and prints the answer. It also starts the media unit
# kep_mu against a throw-away PostgreSQL (scripts/pg.sh) with the media
# unit's schema: b serves it on a second, plain TCP listener as its control
# unit, and kep_mu logs on there with the register digest over the same link
# key. Stop with Ctrl-C.
#
# Usage: scripts/run.sh [--build-dir DIR] [--run-dir DIR] [--ports B A] [--mu-ports LINK MU]
#                       [--layout-only | --check]
#   --build-dir DIR  take the programs from DIR/bin and DIR/lib as built;
#                    without it the project is built into build/
#   --run-dir DIR    where the unit homes go (default build/run)
#   --ports B A      b's listener and a's listener (default 9106 9107)
#   --mu-ports L M   b's plain listener for kep_mu and kep_mu's own signalling
#                    listener (default 9108 9904)
#   --layout-only    lay out homes, keys and certificates, then end
#   --check          only send the request through a pair already running
#                    from the run folder, print the answer (exit 0) or why not
#
# Layout below the run folder: a/ and b/ are unit homes (bin, config, lib,
# lib/services, lib/protocols, log); mu/ is the media unit's home (bin,
# config, lib, log, data) with db.xml naming the database "kep_mu" and its
# password sealed by the key tool; pg/ holds the database server's state;
# root/ is KEP_ROOT (the node's key store).
# A unit's config is the sample's top-level files with its pair/<unit> files
# over them. The link key is drawn anew at every start and stored only
# encrypted, in each home's config/key.xml (Keys/FW_NetKey) and net.xml.
# A throw-away CA is made at every start; it signs b's certificate for
# 127.0.0.1 (b/bin/cacer_kep.cer, its private key b/bin/PrivateKey_kep.pem
# encrypted under a random pass phrase kept only encrypted as Keys/BP_SslKey
# and in b's net.xml), its certificate becomes a/config/keproot.pem and its
# own key is deleted.
#
# GB/T 28181 gateway: beside the pair, a gateway process (kep_vuz with the
# gateway service and the GB/T 28181 adapter; unit home gw/) starts with a
# control-unit double (kep_gw_control_double) linked to it, which adds one
# GB/T 28181 device; SIPp plays that device: it registers with a digest
# (password drawn anew at every start, kept only in owner-only files while
# SIPp reads it), answers the gateway's queries and sends keep-alives. The
# device's status reports are in gw/log/control_unit.txt. Ports (loopback):
# KEP_RUN_GW_PORTS="MAIN SCU OMU SIP DEVICE KEEPALIVE" (default
# "9120 9121 9122 5080 5090 5091"; SIP and the last two are UDP).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '15,25s/^# \{0,1\}//p' "$0"; }
bad_usage() { usage >&2; exit 2; }

build=""
run=""
port_b=9106
port_a=9107
port_link=9108
port_mu=9904
layout_only=0
check_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) [ $# -ge 2 ] || bad_usage; build=$(realpath -m -- "$2"); shift 2 ;;
    --run-dir) [ $# -ge 2 ] || bad_usage; run=$(realpath -m -- "$2"); shift 2 ;;
    --ports) [ $# -ge 3 ] || bad_usage; port_b="$2"; port_a="$3"; shift 3 ;;
    --mu-ports) [ $# -ge 3 ] || bad_usage; port_link="$2"; port_mu="$3"; shift 3 ;;
    --layout-only) layout_only=1; shift ;;
    --check) check_only=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; bad_usage ;;
  esac
done
for port in "$port_b" "$port_a" "$port_link" "$port_mu"; do
  case "$port" in
    ''|*[!0-9]*) echo "run.sh: port '$port' is not a number" >&2; exit 2 ;;
  esac
  if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "run.sh: port $port is out of range" >&2
    exit 2
  fi
done
if [ "$(printf '%s\n' "$port_b" "$port_a" "$port_link" "$port_mu" | sort -u | wc -l)" -ne 4 ]; then
  echo "run.sh: the ports must differ" >&2
  exit 2
fi
if [ "$layout_only" -eq 1 ] && [ "$check_only" -eq 1 ]; then
  echo "run.sh: --layout-only and --check exclude each other" >&2
  exit 2
fi
cd "$root"

# One request through the running pair: a's local listener, a's test service,
# the link to b (zorv inside TLS), b's echo service, and back. Units added
# later get their own check here.
check_pair() {
  local out
  if ! out=$(KEP_ROOT="$run/root" "$build/bin/kep_fwcheck" --home "$run/a" --port "$port_a" 2>&1); then
    echo "run.sh: the request through the pair failed:" >&2
    echo "$out" | sed 's/^/  /' >&2
    return 1
  fi
  echo "$out"
}

# The media unit: logged on to its control unit (b's plain listener).
mu_logged_on() {
  grep -rqs "KEP_SCU OK." "$run/mu/log" && grep -qs "peer LinkId = MU#0001" "$run/b/log/BP_Run.log"
}
check_mu() {
  if ! mu_logged_on; then
    echo "run.sh: kep_mu is not logged on to b (see $run/mu/log)" >&2
    return 1
  fi
  echo "kep_mu: logged on to b as MU#0001"
}

if [ "$check_only" -eq 1 ]; then
  [ -n "$build" ] || build="$root/build"
  [ -n "$run" ] || run="$build/run"
  if [ ! -x "$build/bin/kep_fwcheck" ]; then
    echo "run.sh: $build/bin/kep_fwcheck is missing; build the project first" >&2
    exit 1
  fi
  if [ ! -f "$run/a/config/key.xml" ]; then
    echo "run.sh: no pair laid out in $run; start it with scripts/run.sh first" >&2
    exit 1
  fi
  check_pair || exit 1
  # kep_mu is checked when this script started it (a laid-out home alone is not).
  if [ -f "$run/mu/kep_mu.pid" ] && kill -0 "$(cat "$run/mu/kep_mu.pid")" 2>/dev/null; then
    check_mu || exit 1
  fi
  exit 0
fi

if [ -z "$build" ]; then
  bash scripts/build.sh
  build="$root/build"
fi
[ -n "$run" ] || run="$build/run"
# The run folder is emptied of earlier homes: take only a new one, an empty
# one or one laid out here before.
if [ -d "$run" ] && [ ! -f "$run/.kep-run" ]; then
  for entry in $(ls -A "$run"); do
    case "$entry" in
      a|b|mu|pg|root|gw) ;;
      *) echo "run.sh: $run holds other files ($entry); give an empty or new run folder" >&2; exit 1 ;;
    esac
  done
fi
mkdir -p "$run"
run=$(cd "$run" && pwd)
touch "$run/.kep-run"
sample="$root/framework/process/config"
export KEP_ROOT="$run/root"

for program in "$build/bin/kep_fwproc" "$build/bin/kep_keytool" "$build/bin/kep_fwcheck" "$build/lib/libzorv.so" \
               "$build/lib/libfw_test_service.so" "$build/bin/kep_mu" "$build/lib/libdb_pgsql.so"; do
  if [ ! -f "$program" ]; then
    echo "run.sh: $program is missing; build the project first" >&2
    exit 1
  fi
done

if [ "$layout_only" -eq 0 ]; then
  for port in "$port_b" "$port_a" "$port_link" "$port_mu"; do
    if ss -Htln "sport = :$port" 2>/dev/null | grep -q .; then
      echo "run.sh: port $port is in use; stop what listens there first" >&2
      exit 1
    fi
  done
fi

# A unit home: the program, the plug-ins and the project libraries it needs.
make_home() {
  local home="$1" unit="$2"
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
  local file
  for file in "$sample"/* "$sample/pair/$unit"/*; do
    if [ -f "$file" ]; then
      cp "$file" "$home/config/"
    fi
  done
}

# The media unit's home: the program, the database driver, the project
# libraries both need, and the sample configuration (top-level files).
make_mu_home() {
  local home="$1"
  rm -rf "$home"
  mkdir -p "$home/bin" "$home/config" "$home/lib" "$home/log" "$home/data"
  cp "$build/bin/kep_mu" "$home/bin/"
  cp "$build/lib/libdb_pgsql.so" "$home/lib/"
  local lib
  for lib in $(ldd "$build/bin/kep_mu" "$build/lib/libdb_pgsql.so" |
               awk -v dir="$build/lib/" 'index($3, dir) == 1 { print $3 }' | sort -u); do
    cp "$lib" "$home/lib/"
  done
  local file
  for file in "$root/media_unit/config"/*; do
    if [ -f "$file" ]; then
      cp "$file" "$home/config/"
    fi
  done
}

# Sets key=value in one section of an INI file; fails when the key is not there.
set_ini() {
  local file="$1" section="$2" key="$3" value="$4"
  if ! awk -v s="[$section]" -v k="$key" '$0 == s { in_s = 1; next } /^\[/ { in_s = 0 }
                                            in_s && index($0, k "=") == 1 { found = 1 } END { exit !found }' "$file"; then
    echo "run.sh: no $key in [$section] of $file" >&2
    exit 1
  fi
  awk -v s="[$section]" -v k="$key" -v v="$value" '$0 == s { in_s = 1; print; next } /^\[/ { in_s = 0 }
    in_s && index($0, k "=") == 1 { print k "=" v; next } { print }' "$file" > "$file.new"
  mv "$file.new" "$file"
}

# Replaces one element's text in a config file; fails when it is not there.
set_value() {
  local file="$1" element="$2" from="$3" to="$4"
  if ! grep -q "<$element>$from</$element>" "$file"; then
    echo "run.sh: no <$element>$from</$element> in $file" >&2
    exit 1
  fi
  sed -i "s|<$element>$from</$element>|<$element>$to</$element>|" "$file"
}

# --- GB/T 28181 gateway and its simulated device -------------------------
gw_code=34020000001320000001
gw_server_id=34020000002000000001
gw_pid=""
gw_ctl_pid=""
gw_dev_pid=""
gw_ka_pid=""
read -r gw_port_main gw_port_scu gw_port_omu gw_port_sip gw_port_dev gw_port_ka gw_extra \
  <<< "${KEP_RUN_GW_PORTS:-9120 9121 9122 5080 5090 5091}"

# Checks the gateway's ports and programs, then lays out its unit home gw/.
gw_layout() {
  local port
  if [ -z "$gw_port_ka" ] || [ -n "$gw_extra" ]; then
    echo "run.sh: KEP_RUN_GW_PORTS takes six ports: MAIN SCU OMU SIP DEVICE KEEPALIVE" >&2
    exit 2
  fi
  for port in "$gw_port_main" "$gw_port_scu" "$gw_port_omu" "$gw_port_sip" "$gw_port_dev" "$gw_port_ka"; do
    case "$port" in
      *[!0-9]*) echo "run.sh: gateway port '$port' is not a number" >&2; exit 2 ;;
    esac
    if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
      echo "run.sh: gateway port $port is out of range" >&2
      exit 2
    fi
  done
  local program
  for program in "$build/bin/kep_vuz" "$build/bin/kep_gw_control_double" "$build/lib/libgw_service.so" \
                 "$build/lib/libgw_gb28181_adapter.so"; do
    if [ ! -f "$program" ]; then
      echo "run.sh: $program is missing; build the project (with its tests) first" >&2
      exit 1
    fi
  done
  if [ "$layout_only" -eq 0 ]; then
    if ! command -v sipp >/dev/null; then
      echo "run.sh: sipp is missing (Debian package sip-tester); scripts/install-deps.sh installs it" >&2
      exit 1
    fi
    for port in "$gw_port_main" "$gw_port_scu" "$gw_port_omu"; do
      if ss -Htln "sport = :$port" 2>/dev/null | grep -q .; then
        echo "run.sh: port $port is in use; stop what listens there first" >&2
        exit 1
      fi
    done
    for port in "$gw_port_sip" "$gw_port_dev" "$gw_port_ka"; do
      if ss -Huln "sport = :$port" 2>/dev/null | grep -q .; then
        echo "run.sh: UDP port $port is in use; stop what listens there first" >&2
        exit 1
      fi
    done
  fi
  local home="$run/gw"
  rm -rf "$home"
  mkdir -p "$home/bin" "$home/config/alarm" "$home/lib/services" "$home/lib/adapters" "$home/log"
  cp "$build/bin/kep_vuz" "$home/bin/"
  cp "$build/lib/libgw_service.so" "$home/lib/services/"
  cp "$build/lib/libgw_gb28181_adapter.so" "$home/lib/adapters/"
  local commands="" id
  for id in 0109 0110 012E 013B 02D6 0A00 0A01 0A10 0A11 0A12 0A14 0A20 0A35 1033 FFFA FFFB FFFC 9C00 0151 0163 \
            0164 0166 019A 0A0D 0A0E 9A0F 0C3E 0C3F 0C40 0C46 0C47 0C48 0C54 0C55 0C59 2003 2005 912C 912D 9170 \
            9E30 9F52 FFFF; do
    commands="$commands<Command id=\"$id\">C</Command>"
  done
  cat > "$home/config/service.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?><ServiceConfig><Threads><ThreadMonitorTimeout>60</ThreadMonitorTimeout><ServiceThread><ThreadNumber>1</ThreadNumber><ThreadName>VuzThread</ThreadName><ThreadStackSize>1048576</ThreadStackSize><DbConnect>0</DbConnect><CmdQueueLength>3000</CmdQueueLength><IdleTime>5</IdleTime><RunServiceList><RunService>Vuz</RunService></RunServiceList></ServiceThread></Threads><Services><Service><ServiceName>Vuz</ServiceName><DllName>gw_service</DllName><ResendIntervalOffset>5</ResendIntervalOffset><ResendTimes>3</ResendTimes><CommandList>$commands</CommandList></Service></Services></ServiceConfig>
XML
  element() {
    local name="$1" type="$2" port="$3" clients="${4:-}"
    printf '<NetElement><NetElementName>%s</NetElementName><NetElementType>%s</NetElementType>' "$name" "$type"
    printf '<ServiceType>Server</ServiceType><Protocol><ProtocolName>zorv</ProtocolName><TransProtocol>TCP'
    printf '</TransProtocol><HeartbeatInterval>30</HeartbeatInterval><HeartbeatTimeout>90</HeartbeatTimeout>'
    printf '</Protocol><Server><ListenPort>%s</ListenPort><LocalIP>127.0.0.1</LocalIP>' "$port"
    printf '<NetElementID>VUZ#0001</NetElementID></Server>%s</NetElement>' "$clients"
  }
  {
    printf '<?xml version="1.0" encoding="UTF-8"?><Net><Threads><CommuThread><ThreadName>CommuThread</ThreadName>'
    printf '<DbConnect>0</DbConnect><CmdQueueLength>3000</CmdQueueLength><IdleTime>5</IdleTime>'
    printf '<RunNetElementList><NetElementName>MainServer</NetElementName><NetElementName>SCU</NetElementName>'
    printf '<NetElementName>OmuServer</NetElementName></RunNetElementList></CommuThread></Threads><NetElements>'
    element MainServer 40105 "$gw_port_main" \
      '<ClientList><Client><NetElementID>VUZ#0001</NetElementID></Client></ClientList>'
    element SCU 10105 "$gw_port_scu"
    element OmuServer 60105 "$gw_port_omu"
    printf '</NetElements><Protocols><Protocol><ProtocolName>zorv</ProtocolName><DllName>zorv</DllName>'
    printf '</Protocol></Protocols></Net>\n'
  } > "$home/config/net.xml"
  unset -f element
  cat > "$home/config/log.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?><Log><LogBasePath>../log/</LogBasePath><ModuleType>VUZ</ModuleType><NodeCode>0001</NodeCode><RunLog><LogLevel>INFO</LogLevel><FileSize>10</FileSize><FileNumber>2</FileNumber></RunLog><DebugLog><DebugLogSwitch>False</DebugLogSwitch><FileSize>10</FileSize><FileNumber>2</FileNumber></DebugLog></Log>
XML
  echo '<?xml version="1.0" encoding="UTF-8"?><LoadLimitList/>' > "$home/config/fluxControl.xml"
  printf '%s\n' "[MEDIA]" "VUZ_MEDIA_IP=127.0.0.1" "[MESSAGE]" "VUZ_MESSAGE_IP=127.0.0.1" "[SERVICE_CAPACITY]" \
    "MAX_CAPS=128" "MAX_EXT_DEVICE_NUM=2000" "[SIF_CFG]" "VUZ_SIP_SERVER_PORT=$gw_port_sip" \
    "VUZ_SIP_SERVER_ID=$gw_server_id" > "$home/config/kep_vuz.conf"
  : > "$home/config/kep_vuz_nat.conf"
  echo '<?xml version="1.0"?><Vendor><Name>kep</Name></Vendor>' > "$home/config/Vendor.xml"
  printf '%s%s%s\n' '<?xml version="1.0"?><AlarmInfoList><AlarmInfo><AlarmType>ALARM_DISK_FULL</AlarmType>' \
    '<AlarmDetailEn>disk full</AlarmDetailEn><AlarmMode>Business</AlarmMode></AlarmInfo>' \
    '</AlarmInfoList>' > "$home/config/alarm/vuz_nvt_alarm_description.xml"
  cat > "$home/config/vuz_plugin_config.xml" <<'XML'
<?xml version="1.0"?><PlugInList><PlugIn><ProtocolType>4</ProtocolType><DllName>gw_gb28181_adapter</DllName><IsLoadOnStart>1</IsLoadOnStart><DevicePort>5060</DevicePort><RegisterType>Client</RegisterType></PlugIn></PlugInList>
XML
  echo '<?xml version="1.0"?><ModuleInfo><ModuleDesc><ModuleID>kep-run-gateway</ModuleID></ModuleDesc></ModuleInfo>' \
    > "$home/module_info.xml"
  mkdir -p "$KEP_ROOT/home/lib"
  [ -f "$KEP_ROOT/home/lib/keystore.txt" ] || echo keystore > "$KEP_ROOT/home/lib/keystore.txt"
}

# Starts the gateway, its control-unit double and the device; waits until the
# control unit has the device's online report. Non-zero when a step fails.
gw_start() {
  local home="$run/gw" log="$run/gw/log"
  setsid "$home/bin/kep_vuz" </dev/null >>"$log/stdout.txt" 2>&1 &
  gw_pid=$!
  local up=0
  for _ in $(seq 1 300); do
    if grep -qs "Service Runing" "$log/stdout.txt"; then up=1; break; fi
    kill -0 "$gw_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$up" -ne 1 ]; then
    echo "run.sh: the gateway did not start; last lines of $log/stdout.txt:" >&2
    tail -n 15 "$log/stdout.txt" >&2 || true
    return 1
  fi
  echo "gateway: pid $gw_pid, GB/T 28181 SIP on udp 127.0.0.1:$gw_port_sip (home $home)"
  # The device's password exists in the clear only in owner-only files below
  # the node root, removed once the device has registered.
  local private password
  private=$(umask 077; mktemp -d "$KEP_ROOT/.gbdev.XXXXXX")
  password=$(openssl rand -base64 24 | tr -d '/+=\n' | cut -c1-16)
  printf '%s\n' "$password" > "$private/password"
  sed "s|username=DEVICE_USER password=DEVICE_PASSWORD|username=$gw_code password=$password|" \
    "$root/tests/gateway_service/sipp/gb_device_register.xml" > "$private/register.xml"
  password=""
  setsid "$build/bin/kep_gw_control_double" --main-port "$gw_port_main" --scu-port "$gw_port_scu" \
    --device "$gw_code" --password-file "$private/password" </dev/null >>"$log/control_unit.txt" 2>&1 &
  gw_ctl_pid=$!
  local added=0
  for _ in $(seq 1 300); do
    if grep -qs "device $gw_code added" "$log/control_unit.txt"; then added=1; break; fi
    kill -0 "$gw_ctl_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$private/password"
  if [ "$added" -ne 1 ]; then
    rm -rf "$private"
    echo "run.sh: the control-unit double could not add the device:" >&2
    tail -n 5 "$log/control_unit.txt" >&2 || true
    return 1
  fi
  local status=0
  (cd "$log" && timeout 60 sipp "127.0.0.1:$gw_port_sip" -sf "$private/register.xml" -s "$gw_code" \
    -i 127.0.0.1 -p "$gw_port_dev" -m 1 -l 1 -recv_timeout 10000 -timeout 50s -nostdin \
    </dev/null >"$log/device_register.txt" 2>&1) || status=$?
  rm -rf "$private"
  if [ "$status" -ne 0 ]; then
    echo "run.sh: the simulated device did not register (sipp exit $status); see $log/device_register.txt" >&2
    return 1
  fi
  setsid sipp -sf "$root/tests/gateway_service/sipp/gb_device_answers.xml" -s "$gw_code" -i 127.0.0.1 \
    -p "$gw_port_dev" -nostdin </dev/null >/dev/null 2>>"$log/device_sipp.txt" &
  gw_dev_pid=$!
  setsid sipp "127.0.0.1:$gw_port_sip" -sf "$root/gateway/gw_gb28181_adapter/tests/sipp/keepalive_ok.xml" \
    -s "$gw_code" -i 127.0.0.1 -p "$gw_port_ka" -r 1 -rp 30000 -nostdin \
    </dev/null >/dev/null 2>>"$log/device_sipp.txt" &
  gw_ka_pid=$!
  local online=0
  for _ in $(seq 1 600); do
    if grep -qs "status report: device $gw_code online" "$log/control_unit.txt"; then online=1; break; fi
    kill -0 "$gw_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$online" -ne 1 ]; then
    echo "run.sh: the GB/T 28181 device did not come online within 60 s; see $log/control_unit.txt" >&2
    return 1
  fi
  echo "GB/T 28181 device $gw_code (SIPp on udp 127.0.0.1:$gw_port_dev) registered and is online:"
  echo "  status and ability reports: $log/control_unit.txt"
  echo "  gateway run log: $log/ (\"Succeed to create a device\", \"succeed to pass access authorization\")"
}

gw_stop() {
  stop_one "$gw_ka_pid" "device keep-alives"
  stop_one "$gw_dev_pid" "simulated device"
  stop_one "$gw_ctl_pid" "control-unit double"
  stop_one "$gw_pid" gateway
}
# --------------------------------------------------------------------------

mkdir -p "$KEP_ROOT"
chmod 700 "$KEP_ROOT"
make_home "$run/a" a
make_home "$run/b" b
gw_layout
set_value "$run/b/config/net.xml" ListenPort 9106 "$port_b"
set_value "$run/a/config/net.xml" PeerPort 9106 "$port_b"
set_value "$run/a/config/net.xml" ListenPort 9107 "$port_a"
# b's second listener, plain TCP, for the media unit (a thread of its own):
# same link key, no TLS.
awk -v port="$port_link" '
  /<\/Threads>/ {
    print "        <CommuThread>"
    print "            <ThreadName>MuThread</ThreadName>"
    print "            <DbConnect>0</DbConnect>"
    print "            <CmdQueueLength>3000</CmdQueueLength>"
    print "            <IdleTime>5</IdleTime>"
    print "            <RunNetElementList>"
    print "                <NetElementName>MuServer</NetElementName>"
    print "            </RunNetElementList>"
    print "        </CommuThread>"
  }
  /<\/NetElements>/ {
    print "        <NetElement>"
    print "            <NetElementName>MuServer</NetElementName>"
    print "            <NetElementType>40105</NetElementType>"
    print "            <ServiceType>Server</ServiceType>"
    print "            <Protocol>"
    print "                <ProtocolName>zorv</ProtocolName>"
    print "                <ProtocolAuth>"
    print "                    <Type>1</Type>"
    print "                    <Key></Key>"
    print "                </ProtocolAuth>"
    print "                <SecuritySocket>0</SecuritySocket>"
    print "                <TransProtocol>TCP</TransProtocol>"
    print "                <HeartbeatInterval>10</HeartbeatInterval>"
    print "                <HeartbeatTimeout>30</HeartbeatTimeout>"
    print "            </Protocol>"
    print "            <Server>"
    print "                <ListenPort>" port "</ListenPort>"
    print "                <LocalIP>127.0.0.1</LocalIP>"
    print "                <NetElementID>VUZ#0001</NetElementID>"
    print "            </Server>"
    print "        </NetElement>"
  }
  { print }' "$run/b/config/net.xml" > "$run/b/config/net.xml.new"
mv "$run/b/config/net.xml.new" "$run/b/config/net.xml"
make_mu_home "$run/mu"
set_ini "$run/mu/config/MU.conf" KEP_MU LocalPort "$port_mu"
set_ini "$run/mu/config/MU.conf" KEP_SCU Port "$port_link"
set_ini "$run/mu/config/MU.conf" KEP_SCU type 1

# Secrets: the plain values exist only in owner-only files below the node
# root while the key tool encrypts them under the node's key store.
umask 077
secret=$(mktemp "$KEP_ROOT/.value.XXXXXX")
pki=$(mktemp -d "$KEP_ROOT/.pki.XXXXXX")
cleanup_secrets() { rm -rf "$secret" "$pki"; }
trap cleanup_secrets EXIT
new_secret() { openssl rand -base64 32 | tr -d '/+=\n' | cut -c1-24 > "$secret"; }
keytool="$build/bin/kep_keytool"
stored_key() { sed -n "s:.*<$2>\([A-Za-z0-9+/=]*\)</$2>.*:\1:p" "$1/config/key.xml"; }
quiet() {
  local out
  if ! out=$("$@" 2>&1); then
    echo "run.sh: $1 failed:" >&2
    echo "$out" >&2
    exit 1
  fi
}

new_secret
for home in "$run/a" "$run/b"; do
  quiet "$keytool" --config "$home/config" set-key FW_NetKey --value-file "$secret"
done
# The media unit keeps the same link key as stored text in MU.conf.
mu_key=$("$keytool" encrypt --value-file "$secret") || { echo "run.sh: sealing kep_mu's link key failed" >&2; exit 1; }
set_ini "$run/mu/config/MU.conf" KEP_SCU key "$mu_key"

for home in "$run/a" "$run/b"; do
  for key in BP_SslKey BP_SftpKey BP_DBKey; do
    new_secret
    quiet "$keytool" --config "$home/config" set-key "$key" --value-file "$secret"
    if [ "$home" = "$run/b" ] && [ "$key" = BP_SslKey ]; then
      # b's TLS files: its private key under this pass phrase, its
      # certificate for 127.0.0.1 signed by a CA made only for this start.
      printf '%s\n' "subjectAltName=IP:127.0.0.1" "basicConstraints=CA:FALSE" \
        "keyUsage=digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" > "$pki/server.ext"
      quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/ca.key" -out "$pki/ca.pem" \
        -days 30 -subj "/CN=kep run.sh CA $(date +%Y%m%d%H%M%S)"
      quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -aes-256-cbc \
        -pass "file:$secret" -out "$home/bin/PrivateKey_kep.pem"
      quiet openssl req -new -key "$home/bin/PrivateKey_kep.pem" -passin "file:$secret" \
        -subj "/CN=127.0.0.1" -out "$pki/server.csr"
      quiet openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" \
        -set_serial "0x$(openssl rand -hex 8)" -days 30 -extfile "$pki/server.ext" -out "$pki/server.pem"
      cat "$pki/server.pem" "$pki/ca.pem" > "$home/bin/cacer_kep.cer"
      chmod 644 "$home/bin/cacer_kep.cer"
      cp "$pki/ca.pem" "$run/a/config/keproot.pem"
      chmod 644 "$run/a/config/keproot.pem"
    fi
  done
  quiet "$keytool" --config "$home/config" check
  stored=$(stored_key "$home" FW_NetKey)
  if [ -z "$stored" ]; then
    echo "run.sh: no link key in $home/config/key.xml" >&2
    exit 1
  fi
  sed -i "s|<Key>[^<]*</Key>|<Key>$stored</Key>|" "$home/config/net.xml"
done
ssl_key=$(stored_key "$run/b" BP_SslKey)
if [ -z "$ssl_key" ]; then
  echo "run.sh: no pass phrase in $run/b/config/key.xml" >&2
  exit 1
fi
set_value "$run/b/config/net.xml" PriPemFileKey "" "$ssl_key"
cleanup_secrets
umask 022

echo "homes: $run/a and $run/b (node root $KEP_ROOT)"
if [ "$layout_only" -eq 1 ]; then
  exit 0
fi

# The media unit's database: a throw-away server, the database kep_mu with
# the unit's schema, and db.xml with the password sealed by the key tool
# (the server trusts loopback; the sealed password is what a unit ships).
pg_state="$run/pg"
pg_started=0
stop_pg() {
  if [ "$pg_started" -eq 1 ]; then
    bash "$root/scripts/pg.sh" stop "$pg_state" >/dev/null 2>&1 || true
    pg_started=0
  fi
}
pg_env=$(bash "$root/scripts/pg.sh" start "$pg_state") || { echo "run.sh: PostgreSQL did not start" >&2; exit 1; }
pg_started=1
pg_port=$(printf '%s\n' "$pg_env" | sed -n 's/^export KEP_TEST_PG_PORT=//p')
quiet psql -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 -qc "create database kep_mu"
quiet psql -h 127.0.0.1 -p "$pg_port" -U postgres -d kep_mu -v ON_ERROR_STOP=1 -q -f "$run/mu/config/schema_pg.sql"
cat > "$run/mu/config/db.xml" <<DBXML
<?xml version="1.0" encoding="UTF-8"?>
<database>
    <type>pgsql</type>
    <name>kep_mu</name>
    <user>postgres</user>
    <ip>127.0.0.1</ip>
    <port>$pg_port</port>
    <poolsize>4</poolsize>
    <password>x</password>
    <iv>x</iv>
</database>
DBXML
umask 077
secret=$(mktemp "$KEP_ROOT/.value.XXXXXX")
trap cleanup_secrets EXIT
new_secret
quiet "$keytool" --config "$run/mu/config" set-db-password database --value-file "$secret"
cleanup_secrets
umask 022

pid_a=""
pid_b=""
pid_mu=""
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
  gw_stop
  stop_one "$pid_mu" kep_mu
  rm -f "$run/mu/kep_mu.pid"
  stop_one "$pid_a" a
  stop_one "$pid_b" b
  stop_pg
}
trap 'stop_all; exit 0' INT TERM

# Each process in a session of its own: Ctrl-C reaches this script only,
# which then stops them in order.
setsid "$run/b/bin/kep_fwproc" </dev/null >>"$run/b/log/stdout.txt" 2>&1 &
pid_b=$!
setsid "$run/a/bin/kep_fwproc" </dev/null >>"$run/a/log/stdout.txt" 2>&1 &
pid_a=$!

setsid "$run/mu/bin/kep_mu" </dev/null >>"$run/mu/log/stdout.txt" 2>&1 &
pid_mu=$!
echo "$pid_mu" > "$run/mu/kep_mu.pid"

echo "process b: pid $pid_b, listening on 127.0.0.1:$port_b (TLS) and 127.0.0.1:$port_link (plain, for kep_mu)"
echo "process a: pid $pid_a, linking to b over TLS, listening on 127.0.0.1:$port_a"
echo "kep_mu: pid $pid_mu, logging on to b at 127.0.0.1:$port_link, listening on 127.0.0.1:$port_mu"
echo "database: PostgreSQL on 127.0.0.1:$pg_port, database kep_mu"
echo "logs: $run/a/log/, $run/b/log/ (run log BP_Run.log, console output stdout.txt) and $run/mu/log/"

# Log-on over TLS: a verified b's certificate and logged on, b took the
# TLS connection and the log-on.
linked() {
  grep -qs "Client verify Server certificate success" "$run/a/log/BP_Run.log" &&
    grep -qs "peer linkID=VUZ#0001" "$run/a/log/BP_Run.log" &&
    grep -qs "CreateServerSSL successful" "$run/b/log/BP_Run.log" &&
    grep -qs "peer LinkId = SCU#0001." "$run/b/log/BP_Run.log"
}
# The last lines a process wrote: its console output (which holds the
# start-up failure line) and the error lines of its run log.
show_log() {
  local name="$1" log="$run/$1/log"
  echo "--- last lines of $log/stdout.txt ---" >&2
  tail -n 15 "$log/stdout.txt" >&2 2>/dev/null || true
  if grep -qs '|ERR|' "$log/BP_Run.log"; then
    echo "--- last error lines of $log/BP_Run.log ---" >&2
    grep -s '|ERR|' "$log/BP_Run.log" | tail -n 8 >&2 || true
  fi
}
ok=0
for _ in $(seq 1 300); do
  if linked; then
    ok=1
    break
  fi
  for name in a b; do
    if [ "$name" = a ]; then pid="$pid_a"; else pid="$pid_b"; fi
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" 2>/dev/null || status=$?
      echo "run.sh: process $name ended during start-up (exit code $status)" >&2
      show_log "$name"
      stop_all
      exit 1
    fi
  done
  sleep 0.1
done
if [ "$ok" -ne 1 ]; then
  echo "run.sh: a did not log on to b over TLS within 30 s" >&2
  show_log a
  show_log b
  stop_all
  exit 1
fi
echo "a logged on to b over TLS (server certificate verified)."
if ! check_pair; then
  stop_all
  exit 1
fi
ok=0
for _ in $(seq 1 600); do
  if mu_logged_on; then
    ok=1
    break
  fi
  if ! kill -0 "$pid_mu" 2>/dev/null; then
    status=0
    wait "$pid_mu" 2>/dev/null || status=$?
    echo "run.sh: kep_mu ended during start-up (exit code $status)" >&2
    tail -n 15 "$run/mu/log/stdout.txt" >&2 2>/dev/null || true
    stop_all
    exit 1
  fi
  sleep 0.1
done
if [ "$ok" -ne 1 ]; then
  echo "run.sh: kep_mu did not log on to b within 60 s" >&2
  tail -n 15 "$run/mu/log/stdout.txt" >&2 2>/dev/null || true
  grep -rhs '|ERR|' "$run/mu/log" | tail -n 8 >&2 || true
  stop_all
  exit 1
fi
check_mu
if ! gw_start; then
  stop_all
  exit 1
fi
echo "All run; scripts/run.sh --check sends another request. Press Ctrl-C to stop them."

# Wakes for the trap; ends when the processes are gone.
while kill -0 "$pid_a" 2>/dev/null || kill -0 "$pid_b" 2>/dev/null || kill -0 "$pid_mu" 2>/dev/null; do
  sleep 1 &
  wait $! || true
done
echo "the processes ended"
stop_all
