#!/usr/bin/env bash
# Builds every fuzz target (the CMake targets named zvb_fuzz_<name>) with clang (libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs them side by side, each for a
# bounded time.
#   tools/fuzz/run.sh [seconds]    seconds for each target (default 60, or ZVB_FUZZ_SECONDS)
# A target's committed seeds lie in corpus/<name> beside its sources (only read); new inputs
# go to build/fuzz/corpus/<name>. A crash, leak or hang leaves its input in
# build/fuzz/artifacts/ and makes the script fail.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
seconds=${1:-${ZVB_FUZZ_SECONDS:-60}}
jobs=${ZVB_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 4)}
dir=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZVB_SANITIZE=address -DZVB_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
mapfile -t targets < <(ninja -C "$dir" -t targets all | sed -n 's/^\(zvb_fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz targets found." >&2
  exit 1
fi
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

mkdir -p "$dir/artifacts" "$dir/logs"
pids=()
names=()
for target in "${targets[@]}"; do
  t=${target#zvb_fuzz_}
  program=$(find "$dir" -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$program" ]; then
    echo "Fuzz target $target was not built." >&2
    exit 1
  fi
  # The program's folder in the build tree mirrors its source folder.
  src=${program#"$dir"/}
  src=$(dirname "$src")
  seeds=()
  [ -d "$src/corpus/$t" ] && seeds=("$src/corpus/$t")
  mkdir -p "$dir/corpus/$t"
  echo "Fuzzing $t for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" \
    "$dir/corpus/$t" "${seeds[@]}" >"$dir/logs/$t.log" 2>&1 &
  pids+=($!)
  names+=("$t")
done
rc=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "Fuzzing ${names[$i]} FAILED; its log:"
    tail -n 60 "$dir/logs/${names[$i]}.log"
    rc=1
  fi
done
[ $rc -eq 0 ] && echo "Fuzzing found nothing (${#targets[@]} targets)." || echo "Fuzzing FAILED: see $dir/artifacts/"
exit $rc
