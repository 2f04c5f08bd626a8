#!/usr/bin/env bash
# Configures and builds the project into build/ (extra CMake arguments pass through).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DKEP_WERROR=ON "$@" >/dev/null
cmake --build build
