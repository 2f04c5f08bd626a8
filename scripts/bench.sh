#!/usr/bin/env bash
# Builds and runs every benchmark under build/bench and prints its results.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
for b in build/bench/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true "$@"
done
