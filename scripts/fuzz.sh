#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one
# for a short time (KEP_FUZZ_SECONDS, default 20) from its seed corpus.
# A crash fails the run; keep its input in the target's corpus as a regression.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${KEP_FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKEP_FUZZ=ON -DKEP_BUILD_TESTS=OFF -DKEP_BUILD_BENCH=OFF >/dev/null
if ! grep -q . build-fuzz/fuzzers.txt 2>/dev/null; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build build-fuzz --target kep_fuzzers
mkdir -p build-fuzz/artifacts
status=0
pids=()
while read -r name corpus; do
  [ -n "$name" ] || continue
  work="build-fuzz/corpus/$name"
  rm -rf "$work"; mkdir -p "$work"
  (
    export ASAN_OPTIONS=detect_leaks=1
    if "build-fuzz/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="build-fuzz/artifacts/$name-" "$work" "$corpus" >"build-fuzz/$name.log" 2>&1; then
      echo "fuzz $name: ok ($(grep -o 'stat::number_of_executed_units: [0-9]*' "build-fuzz/$name.log" || tail -n 1 "build-fuzz/$name.log"))"
    else
      echo "fuzz $name: FAILED, see build-fuzz/$name.log"; tail -n 40 "build-fuzz/$name.log"; exit 1
    fi
  ) &
  pids+=($!)
done < build-fuzz/fuzzers.txt
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
