#!/usr/bin/env bash
# The whole test run: installs dependencies, builds, starts the servers the
# tests need on loopback, runs every test through CTest in parallel, then the
# fuzz targets for a short time. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
start=$(date +%s)

bash scripts/install-deps.sh
bash scripts/format.sh
bash scripts/build.sh "$@"
echo "build took $(( $(date +%s) - start )) s"

state="$root/build/test-servers"
cleanup() { bash scripts/pg.sh stop "$state" || true; }
trap cleanup EXIT
eval "$(bash scripts/pg.sh start "$state")"

jobs=$(nproc)
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
echo "tests done after $(( $(date +%s) - start )) s"

if [ "${KEP_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
fi
echo "all done after $(( $(date +%s) - start )) s"
