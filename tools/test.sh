#!/usr/bin/env bash
# Installs what is needed, checks the library graph, runs the suites that
# start threads (table loader, package reads, connects, the network manager,
# the main-thread queue) under the thread sanitizer, builds the whole tree with
# clang under the address and undefined-behaviour sanitizers and runs the fuzz
# targets and the whole suite there, then builds everything with gcc, optimised
# (as the demo command builds) and for debugging, and runs the whole test suite
# in both.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} > /dev/null

# The library graph stays a stack: no include cycle between libraries, no
# include from the engine layer into game code, links as the includes need.
python3 tools/check_deps.py "$build"

if [ "${SKIP_TSAN:-0}" != "1" ]; then
  tsan=${TSAN_BUILD_DIR:-build/tsan}
  threaded=(test_engine_base test_core_tab test_core_states test_core_resources_package test_core_resources_paths
            test_net test_net_manager test_services)
  cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DGAME_BUILD_BENCH=OFF > /dev/null
  cmake --build "$tsan" -j "$jobs" --target "${threaded[@]}"
  failed=0
  for t in "${threaded[@]}"; do
    exe=$(find "$tsan/tests" -type f -name "$t" -perm -u+x | head -n 1)
    echo "thread sanitizer: $t"
    # Without address randomisation: the sanitizer runtime cannot map its
    # shadow memory under some kernels' randomisation settings.
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" TZ=UTC \
      setarch "$(uname -m)" -R "$exe" --gtest_brief=1 || failed=1
  done
  [ "$failed" -eq 0 ] || { echo "thread sanitizer: a suite failed"; exit 1; }
fi

# The whole tree once with clang, the address and undefined-behaviour
# sanitizers on and every library instrumented for coverage: the fuzz targets
# run against libFuzzer (bounded runs and seconds each) and the whole suite
# runs under the sanitizers. -Werror holds for clang as for gcc.
if [ "${SKIP_CLANG:-0}" != "1" ]; then
  clang_build=${CLANG_BUILD_DIR:-build/clang-asan}
  CC=clang CXX=clang++ cmake -S . -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Asan \
    -DGAME_FUZZ_INSTRUMENT=ON > /dev/null
  cmake --build "$clang_build" -j "$jobs"
  if [ "${SKIP_FUZZ:-0}" = "1" ]; then
    ctest --test-dir "$clang_build" -E '^fuzz_' --output-on-failure -j "$jobs" --timeout 300
  else
    ctest --test-dir "$clang_build" --output-on-failure -j "$jobs" --timeout 300
  fi
fi

# The whole suite last, so its summary closes the output. A pixel test
# skips itself only when no EGL context can be had; these machines have one,
# so a skipped test fails the run.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Runs a tree's whole suite; a skipped test counts as a failure.
run_suite() {
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300 | tee "$log" || status=$?
  if grep -q "(Skipped)" "$log"; then
    echo "test command: tests were skipped in $1 (no EGL?); they must run here:"
    grep "(Skipped)" "$log"
    status=1
  fi
}

# The optimised build the demo command uses: faults that only the optimiser
# shows (a screenshot differing from its reference, say) fail here.
if [ "${SKIP_RELEASE:-0}" != "1" ]; then
  release_build=${RELEASE_BUILD_DIR:-build/release-test}
  cmake -S . -B "$release_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_BENCH=OFF > /dev/null
  cmake --build "$release_build" -j "$jobs"
  run_suite "$release_build"
fi

cmake --build "$build" -j "$jobs"
run_suite "$build"
exit "$status"
