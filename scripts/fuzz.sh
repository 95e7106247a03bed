#!/usr/bin/env bash
# Runs the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer), each for a given
# time on its corpus under tests/fuzz/corpus/<target>/; new inputs go to a scratch folder, so the
# kept corpus only changes by hand (a crash found is fixed and its input added there).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 60 seconds each, every target
#   scripts/fuzz.sh screens [CASES] [BUILD]   the screen shape fuzzer, CASES per screen (default 1000),
#                                             from BUILD (default build/rel)
#
# FUZZ_BUILD (default build/fuzz) is the clang build directory; it is configured when missing, with
# only what the targets read: the parsers' sources and the service, no client, no tests of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" = "screens" ]; then
  cases=${2:-1000}
  build=${3:-build/rel}
  cmake --build "$build" --target test_screen_shapes -j 2
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 QUORVEL_SHAPE_CASES=$cases \
    QUORVEL_SHAPE_SEED=${QUORVEL_SHAPE_SEED:-$RANDOM} "$build/tests/fuzz/test_screen_shapes"
  exit
fi

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_account_link fuzz_money fuzz_json_readers fuzz_file_rules fuzz_csv fuzz_service_request)
build=${FUZZ_BUILD:-build/fuzz}

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON \
    -DQUORVEL_BUILD_CLIENT=OFF -DQUORVEL_BUILD_SERVICE_TESTS=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$build" --target "${targets[@]}" -j 2

status=0
for target in "${targets[@]}"; do
  corpus="$root/tests/fuzz/corpus/$target"
  scratch=$(mktemp -d)
  mkdir -p "$corpus" "$build/crashes/$target"
  echo "== $target: ${seconds}s on $(ls "$corpus" | wc -l) corpus inputs"
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
       "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$build/crashes/$target/" "$scratch" "$corpus" 2>"$build/$target.log"; then
    echo "!! $target failed; input in $build/crashes/$target/, log $build/$target.log"
    tail -40 "$build/$target.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/$target.log" | tr '\n' ' '
    echo
  fi
  rm -rf "$scratch"
done
exit $status
