#!/usr/bin/env bash
# Sets everything up, then runs the whole suite twice: a normal build with warnings as errors,
# and a build under AddressSanitizer and UndefinedBehaviorSanitizer. Every fuzz target then runs
# for FUZZ_SECONDS (at least 60) on top of its corpus when clang's libFuzzer is available, all
# targets at once; any crash, hang or leak fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="$(nproc)"

./scripts/layers.sh
BUILD_DIR=build CMAKE_ARGS="-DHEXMACHINA_WERROR=ON" ./scripts/setup.sh
# One style for the whole tree (.clang-format); run `clang-format -i` on what this names.
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run -Werror
(cd build && ctest --output-on-failure -j"$jobs")
./build/hexmachina verify
./scripts/check_links.sh build/hexmachina-tests build/hexmachina-bench
./scripts/check_links.sh --program build/hexmachina

# The window tests need a display; without one, a virtual one keeps them from being skipped.
with_display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then with_display=(xvfb-run -a); fi

BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_ARGS="-DHEXMACHINA_WERROR=ON -DHEXMACHINA_SANITIZE=ON -DHEXMACHINA_BENCH=OFF" \
  ./scripts/setup.sh
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp" "${with_display[@]}" ctest --output-on-failure -j"$jobs" \
  -LE solver)  # the solver's proofs are long searches; the normal build runs them

if [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ] && command -v clang++ > /dev/null; then
  BUILD_DIR=build-fuzz BUILD_TYPE=RelWithDebInfo \
    CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DHEXMACHINA_FUZZ=ON -DHEXMACHINA_BENCH=OFF" ./scripts/setup.sh
  # The command-line target is part of the program (CLI11 and all); the others test game code.
  game_fuzzers=()
  for f in build-fuzz/fuzz_*; do [ "$(basename "$f")" = fuzz_command_line ] || game_fuzzers+=("$f"); done
  ./scripts/check_links.sh "${game_fuzzers[@]}"
  ./scripts/check_links.sh --program build-fuzz/fuzz_command_line
  seconds="${FUZZ_SECONDS:-60}"
  [ "$seconds" -ge 60 ] || seconds=60
  work="$(mktemp -d)"
  # The settings-store target writes files: memory-backed ones keep it from waiting on the disk.
  scratch="$work"
  [ -d /dev/shm ] && [ -w /dev/shm ] && scratch="$(mktemp -d -p /dev/shm)"
  trap 'rm -rf "$work" "$scratch"' EXIT
  artifacts="$root/build-fuzz/artifacts"
  mkdir -p "$artifacts"
  pids=()
  names=()
  for f in build-fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name="$(basename "$f")"
    mkdir -p "$work/$name"
    dict=()
    [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
    seeds=()
    for d in fuzz/corpus/"$name" fuzz/regressions/"$name"; do [ -d "$d" ] && seeds+=("$d"); done
    # New inputs go to the scratch folder; the committed corpus is only read.
    TMPDIR="$scratch" "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "${dict[@]}" -artifact_prefix="$artifacts/$name-" "$work/$name" "${seeds[@]}" \
      > "$work/$name.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
  done
  failed=0
  for i in "${!pids[@]}"; do
    # `wait PID` gives that fuzzer's own exit status.
    if wait "${pids[$i]}"; then
      echo "fuzz: ${names[$i]} passed: $(grep -E '^stat::number_of_executed_units' "$work/${names[$i]}.log" | awk '{print $2}') runs"
    else
      echo "fuzz: ${names[$i]} FAILED; its log ends:"
      tail -n 40 "$work/${names[$i]}.log"
      ls "$artifacts/${names[$i]}"-* 2>/dev/null || true
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || { echo "fuzzing found a fault: keep the input under fuzz/regressions/"; exit 1; }
fi
echo "all tests passed"
