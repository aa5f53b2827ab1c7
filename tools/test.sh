#!/usr/bin/env bash
# Installs what is needed, runs the suites that start threads (table loader,
# package reads, connects, the network manager, the main-thread queue) under
# the thread sanitizer and the fuzz targets under libFuzzer, then builds
# everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

if [ "${SKIP_TSAN:-0}" != "1" ]; then
  tsan=${TSAN_BUILD_DIR:-build/tsan}
  threaded=(test_engine_base test_core_tab test_core_states test_core_resources_package test_core_resources_paths
            test_net test_net_manager)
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

# The fuzz targets against libFuzzer with the address and undefined-behaviour
# sanitizers (clang), each for a bounded number of runs and seconds.
if [ "${SKIP_FUZZ:-0}" != "1" ] && command -v clang++ > /dev/null; then
  fuzz=${FUZZ_BUILD_DIR:-build/fuzz}
  CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_BUILD_BENCH=OFF > /dev/null
  mapfile -t fuzzers < <(ninja -C "$fuzz" -t targets all | grep -oE '^fuzz_[a-z0-9_]+' | sort -u)
  cmake --build "$fuzz" -j "$jobs" --target "${fuzzers[@]}"
  ctest --test-dir "$fuzz" -R '^fuzz_' -j "$jobs" --output-on-failure
fi

# The whole suite last, so its summary closes the output.
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} > /dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
