#!/usr/bin/env bash
# Checks (default) or applies (--fix) the code style of every tracked C/C++ file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | grep -v '/corpus/')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "format check failed: run 'bash scripts/format.sh --fix'" >&2
  exit 1
fi
echo "format check passed (${#files[@]} files)"
