#!/usr/bin/env bash
# The whole test run: installs dependencies, checks the format, builds, starts
# the servers the tests need on loopback and runs every test through CTest in
# parallel; then builds again with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs the whole suite a second time there; then the fuzz
# targets for a short time. Exits non-zero on any failure, any skipped test and
# any sanitizer report. Extra arguments are CMake arguments for both builds.
#   KEP_SKIP_SANITIZE=1  leaves out the sanitizer run
#   KEP_SKIP_TSAN=1      leaves out the ThreadSanitizer run of the gateway service tests
#   KEP_SKIP_FUZZ=1      leaves out the fuzzing
#   KEP_TEST_JOBS=n      CTest jobs (default: the number of cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
jobs=${KEP_TEST_JOBS:-$(nproc)}
start=$(date +%s)
mark=$start
split=()
step_done() {
  local now
  now=$(date +%s)
  split+=("$(printf '%-18s %5d s' "$1" $((now - mark)))")
  echo "== $1 took $((now - mark)) s"
  mark=$now
}
# CI must finish well within 45 minutes; warn once two thirds of it are used.
report_split() {
  local total=$(($(date +%s) - start))
  echo "== time split"
  printf '   %s\n' "${split[@]}"
  echo "   total              $total s"
  if [ "$total" -gt 1800 ]; then
    echo "warning: the run took over 30 of the 45 minutes CI allows" >&2
  fi
}

bash scripts/install-deps.sh
bash scripts/format.sh
step_done "deps and format"

state="$root/build/test-servers"
cleanup() { bash scripts/pg.sh stop "$state" || true; }
trap cleanup EXIT

# Runs the whole suite of one build folder; a failed or skipped test fails the run.
# Tests that need a server fail instead of skipping under this command.
export KEP_TEST_NO_SKIP=1
run_suite() {
  local dir=$1 log="$1/ctest.log"
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 2>&1 | tee "$log"; then
    echo "tests failed in $dir" >&2
    return 1
  fi
  if grep -q '(Skipped)' "$log"; then
    echo "skipped tests in $dir (a skip is a failure here):" >&2
    grep '(Skipped)' "$log" >&2
    return 1
  fi
}

bash scripts/build.sh "$@"
step_done "plain build"
mkdir -p "$state"
eval "$(bash scripts/pg.sh start "$state")"
run_suite build
step_done "plain tests"

if [ "${KEP_SKIP_SANITIZE:-0}" != "1" ]; then
  # Benchmarks are not run by this command, so the sanitizer build leaves them out.
  KEP_BUILD_DIR=build-asan bash scripts/build.sh -DKEP_SANITIZE=ON -DKEP_BUILD_BENCH=OFF "$@"
  step_done "sanitizer build"
  reports="$root/build-asan/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  # Every ASan/LSan report lands in a file per process, so one from a child
  # process whose exit status a test does not look at still fails the run.
  # UBSan errors end the process (-fno-sanitize-recover) and are looked for
  # in the test output below.
  export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  status=0
  run_suite build-asan || status=1
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  if compgen -G "$reports/*" >/dev/null; then
    echo "sanitizer reports:" >&2
    for f in "$reports"/*; do
      echo "--- $f" >&2
      cat "$f" >&2
    done
    status=1
  fi
  # UBSan beside ASan writes to standard error only: look through every
  # test's output (also of passing tests and of children writing there).
  if grep -nE "runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)|SUMMARY: UndefinedBehaviorSanitizer" \
      build-asan/Testing/Temporary/LastTest.log >&2; then
    echo "sanitizer reports in the test output (build-asan/Testing/Temporary/LastTest.log)" >&2
    status=1
  fi
  step_done "sanitizer tests"
  [ $status -eq 0 ] || { report_split; exit 1; }
fi

# ThreadSanitizer: only the gateway service's test programs, built into
# build-tsan/ and run there (many threads meet in a channel).
#   KEP_SKIP_TSAN=1  leaves out this step
if [ "${KEP_SKIP_TSAN:-0}" != "1" ]; then
  tsan_targets=(gw_service_chan_tests gw_service_tests gw_service_dev_tests)
  cmake -S . -B build-tsan -G Ninja -DKEP_WERROR=ON -DKEP_SANITIZE=thread -DKEP_BUILD_BENCH=OFF "$@"
  cmake --build build-tsan --target "${tsan_targets[@]}"
  step_done "tsan build"
  tsan_reports="$root/build-tsan/tsan-reports"
  rm -rf "$tsan_reports"
  mkdir -p "$tsan_reports"
  export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:log_path=$tsan_reports/tsan:suppressions=$root/scripts/tsan.supp"
  status=0
  for t in "${tsan_targets[@]}"; do
    "build-tsan/bin/$t" --gtest_brief=1 || status=1
  done
  unset TSAN_OPTIONS
  if compgen -G "$tsan_reports/*" >/dev/null; then
    echo "thread sanitizer reports:" >&2
    cat "$tsan_reports"/* >&2
    status=1
  fi
  step_done "tsan tests"
  [ $status -eq 0 ] || { report_split; exit 1; }
fi

if [ "${KEP_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
  step_done "fuzzing"
fi
report_split
echo "all done after $(($(date +%s) - start)) s"
