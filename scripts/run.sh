#!/usr/bin/env bash
# Builds the platform and starts what exists, with its embedded default
# configuration on loopback. Stop with Ctrl-C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/build.sh
echo "Built libraries:"
ls build/lib
echo "No server unit exists yet; nothing to start."
