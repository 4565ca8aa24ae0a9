#!/usr/bin/env bash
# Prints the instructions the reverb executes per stereo frame at each host rate, for the
# baseline x86-64 build of the graph's schedule and for its AVX2 build, counted by callgrind
# inside VXAlgorithmManager::Process only (set-up and signal making are not counted).
# Instruction counts do not depend on what else the machine is doing, so this is the figure
# to compare between versions on a shared machine.
#   tools/callgrind/instructions-per-frame.sh [build dir] [seconds] [functions]
# With a third argument N, each line is followed by the N functions of largest self cost, in
# instructions per frame.
# The build dir (default build/release) must hold tools/callgrind/frame-cost.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$top/build/release}
seconds=${2:-2}
functions=${3:-0}
. "$top/tools/callgrind/callgrind-common.sh"
callgrind_setup "$build"

printf '%-8s %-9s %14s %10s\n' rate build instructions per-frame
for rate in 44100 48000 88200 96000; do
  for build_kind in baseline avx2; do
    read -r total per_frame frames ran < <(callgrind_count "$rate" "$seconds" "$build_kind")
    printf '%-8s %-9s %14s %10s\n' "$rate" "$ran" "$total" "$per_frame"
    if [ "$functions" -gt 0 ]; then
      callgrind_annotate --inclusive=no "$work/cg.out" 2>/dev/null |
        # A row is "count (percent) file:function"; a percentage under 10 is padded, "( 9.72%)".
        awk -v f="$frames" '/^-+$/ { rule++ } rule >= 4 && !/PROGRAM TOTALS/ && /^ *[0-9,]+ +\( *[0-9.]+%\) / {
            n = $1; gsub(",", "", n); sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, ""); sub(/ \[.*$/, ""); sub(/^[^:]*:/, "")
            printf "%28.1f  %s\n", n / f, substr($0, 1, 110) }' | head -n "$functions"
    fi
  done
done
