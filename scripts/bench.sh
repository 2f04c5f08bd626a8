#!/usr/bin/env bash
# Builds the benchmarks under bench/ in a Release build of their own
# (build-bench/, the shared build/ is left as it is), runs every one and
# prints one table of the ratios at the end. Each benchmark measures the
# project's code against a reference run in the same program; a ratio
# counter ("ratio...", "x_...") says how the two compare, its name says which
# way round (see the benchmark's source).
#
# Usage: scripts/bench.sh [--build-dir DIR] [benchmark arguments...]
#   --build-dir DIR  the Release build folder (default build-bench)
#   other arguments go to every benchmark (e.g. --benchmark_filter=Sha)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build="$root/build-bench"
if [ "${1:-}" = "--build-dir" ]; then
  [ $# -ge 2 ] || { echo "bench.sh: --build-dir needs a folder" >&2; exit 2; }
  build=$(realpath -m -- "$2")
  shift 2
fi
case "${1:-}" in
  -h|--help) sed -n '9,12s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEP_WERROR=ON -DKEP_BUILD_TESTS=OFF \
  -DKEP_BUILD_BENCH=ON
cmake --build "$build"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
# Debian's libbenchmark is built without NDEBUG and says so before every run;
# the ratios compare two runs in one program, so the warning is kept out of
# the output and noted once at the end.
debug_warning='Library was built as DEBUG'
failed=()
ran=0
for program in "$build"/bench/*; do
  # Only programs: the folder also holds CMake's own folders and files.
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  echo "== $name"
  status=0
  "$program" --benchmark_counters_tabular=true --benchmark_out="$results/$name.json" \
    --benchmark_out_format=json "$@" 2>"$results/$name.err" || status=$?
  ran=$((ran + 1))
  if [ "$status" -ne 0 ]; then
    # Its own messages; the run-log lines of the libraries it drives are
    # left out (they stay in the file while the script runs).
    grep -v -e "$debug_warning" -e '^[0-9-]* [0-9:.]*|[A-Z]*|' "$results/$name.err" >&2 || true
    echo "bench.sh: $name ended with exit code $status" >&2
    failed+=("$name")
  fi
done
if [ "$ran" -eq 0 ]; then
  echo "bench.sh: no benchmark programs in $build/bench" >&2
  exit 1
fi

# One row per ratio counter of every benchmark case, read from the JSON
# results (one key per line).
echo
echo "== ratios (each against its reference run in the same program)"
printf '%-22s %-58s %-14s %s\n' program case counter value
for json in "$results"/*.json; do
  [ -f "$json" ] || continue
  awk -v program="$(basename "$json" .json)" '
    /"name": / { name = $0; sub(/.*"name": "/, "", name); sub(/",?[[:space:]]*$/, "", name) }
    /"(ratio[A-Za-z_]*|x_[A-Za-z_]+)": / {
      counter = $0; sub(/^[[:space:]]*"/, "", counter); sub(/".*/, "", counter)
      value = $0; sub(/.*": /, "", value); sub(/,?[[:space:]]*$/, "", value)
      printf "%-22s %-58s %-14s %.3f\n", program, name, counter, value + 0
    }' "$json"
done
# The machine and its load during the runs, as the first benchmark saw them.
first_err=$(grep -ls '^Run on' "$results"/*.err | head -n 1 || true)
if [ -n "$first_err" ]; then
  echo
  sed -n '/^Run on/,/^Load Average/p' "$first_err"
fi
if grep -qs "$debug_warning" "$results"/*.err; then
  echo "Note: Debian's libbenchmark reports itself as a DEBUG build (its own timing loop may run"
  echo "slower); both sides of every ratio run under it alike."
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
