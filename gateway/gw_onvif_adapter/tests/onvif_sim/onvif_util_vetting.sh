#!/usr/bin/env bash
# Vets the ONVIF camera simulator against Debian's onvif-util, a client that
# is not ours: it must find the simulator by WS-Discovery, log on with a
# WS-Security token and read the device information, the profiles and the
# stream address.
#
# onvif-util finds cameras only by multicast discovery with multicast loop
# off, so it runs in a network namespace of its own, linked to the
# simulator by a veth pair. Without the rights for that the test is skipped
# (exit 77).
#
# usage: onvif_util_vetting.sh <onvif_sim> <auth mode>
set -u
sim=$1
mode=$2
command -v onvif-util >/dev/null || { echo "onvif-util not installed"; exit 77; }
id=$$
ns=kepsim$id
host_if=kva$id
ns_if=kvb$id
net=10.213.$((id % 250))
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  ip link del "$host_if" 2>/dev/null
  ip netns del "$ns" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$ns" 2>/dev/null || { echo "no network namespaces here"; exit 77; }
ip link add "$host_if" type veth peer name "$ns_if" || { echo "no veth here"; exit 77; }
ip link set "$ns_if" netns "$ns"
ip addr add "$net.1/24" dev "$host_if"
ip link set "$host_if" up
ip netns exec "$ns" ip addr add "$net.2/24" dev "$ns_if"
ip netns exec "$ns" ip link set "$ns_if" up
ip netns exec "$ns" ip link set lo up
ip netns exec "$ns" ip route add default via "$net.1" dev "$ns_if"

cat > "$work/sim.json" <<JSON
{"auth":"$mode","user":"admin","password":"secret","device":{"serial":"SN-VET-1"},
 "profiles":[{"token":"Main_Profile","name":"main","source":"VideoSource_1","encoder":"H264"}]}
JSON
"$sim" --host "$net.1" --discovery "$work/sim.json" > "$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q LISTEN "$work/sim.out" && break; sleep 0.1; done
grep -q LISTEN "$work/sim.out" || { echo "simulator did not start"; cat "$work/sim.out"; exit 1; }

# onvif-util reads its commands from standard input; the pauses let each
# answer arrive before the next command.
(sleep 1; echo "get profiles"; sleep 1; echo "get rtsp"; sleep 1; echo "quit") |
  timeout 30 ip netns exec "$ns" onvif-util -u admin -p secret "$net.1" > "$work/util.out" 2>&1
cat "$work/util.out"

fail=0
for want in "successfully connected to host" "serial: SN-VET-1" "Token 0: Main_Profile" \
            "rtsp://$net.1:554/Main_Profile"; do
  if ! grep -qF "$want" "$work/util.out"; then
    echo "MISSING: $want"
    fail=1
  fi
done
exit $fail
