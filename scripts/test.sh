#!/usr/bin/env bash
# Sets everything up, then runs the whole suite twice: a normal build with warnings as errors,
# and a build under AddressSanitizer and UndefinedBehaviorSanitizer. Fuzz targets get a short
# smoke run when clang's libFuzzer is available.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

./scripts/layers.sh
BUILD_DIR=build CMAKE_ARGS="-DHEXMACHINA_WERROR=ON" ./scripts/setup.sh
(cd build && ctest --output-on-failure -j"$jobs")
./build/hexmachina verify
./scripts/check_links.sh build/hexmachina-tests build/hexmachina-bench

BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_ARGS="-DHEXMACHINA_WERROR=ON -DHEXMACHINA_SANITIZE=ON -DHEXMACHINA_BENCH=OFF" \
  ./scripts/setup.sh
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs")

if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ] && command -v clang++ > /dev/null; then
  BUILD_DIR=build-fuzz BUILD_TYPE=RelWithDebInfo \
    CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DHEXMACHINA_FUZZ=ON -DHEXMACHINA_BENCH=OFF" ./scripts/setup.sh
  ./scripts/check_links.sh build-fuzz/fuzz_*
  for f in build-fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    corpus="$(mktemp -d)"
    cp fuzz/corpus/"$(basename "$f")"/* "$corpus"/ 2>/dev/null || true
    echo "fuzz: $(basename "$f")"
    "$f" -max_total_time="${FUZZ_SECONDS:-15}" -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
    rm -rf "$corpus"
  done
fi
echo "all tests passed"
