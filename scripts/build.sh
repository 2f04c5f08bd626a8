#!/usr/bin/env bash
# Configures and builds the project into build/ (KEP_BUILD_DIR names another
# folder; extra CMake arguments pass through).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=${KEP_BUILD_DIR:-build}
bash scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DKEP_WERROR=ON "$@"
cmake --build "$dir"
