#!/usr/bin/env bash
# Builds the fuzz targets of the plug-in framework with clang (libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time.
#   tools/fuzz/run.sh [seconds]    seconds in all, shared by the targets (default 60,
#                                  or ZVB_FUZZ_SECONDS)
# New inputs go to build/fuzz/corpus/<target> (the committed seeds under
# tests/ZVBLibrary/fuzz/corpus/ are only read); a crash, leak or hang leaves its input
# in build/fuzz/artifacts/ and makes the script fail.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
seconds=${1:-${ZVB_FUZZ_SECONDS:-60}}
targets=(chunk presetfile)
jobs=${ZVB_FUZZ_JOBS:-6}
dir=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZVB_SANITIZE=address -DZVB_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]/#/zvb_fuzz_}"

per=$(( seconds / ${#targets[@]} ))
[ "$per" -lt 1 ] && per=1
mkdir -p "$dir/artifacts"
rc=0
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t"
  echo "Fuzzing $t for ${per}s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/tests/ZVBLibrary/fuzz/zvb_fuzz_$t" -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" \
    "$dir/corpus/$t" "tests/ZVBLibrary/fuzz/corpus/$t" || rc=1
done
[ $rc -eq 0 ] && echo "Fuzzing found nothing." || echo "Fuzzing FAILED: see $dir/artifacts/"
exit $rc
