#!/usr/bin/env bash
# Prints the instructions the reverb executes per stereo frame at each host rate, counted by
# callgrind inside VXAlgorithmManager::Process only (set-up, signal making and file writing
# are not counted). Instruction counts do not depend on what else the machine is doing, so
# this is the figure to compare between versions on a shared machine.
#   tools/callgrind/instructions-per-frame.sh [build dir] [seconds]
# The build dir (default build/release) must hold tools/reverb-render/reverb-render.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$top/build/release}
seconds=${2:-2}
render=$build/tools/reverb-render/reverb-render
[ -x "$render" ] || { echo "no $render: build the release tree first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %14s %12s\n' rate instructions per-frame
for rate in 44100 48000 88200 96000; do
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    --toggle-collect='VXAlgorithmManager::Process(*' \
    "$render" --signal noise --seconds "$seconds" --rate "$rate" --block 256 "$work/out.wav" \
    >/dev/null 2>"$work/log"
  total=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/cg.out" | head -n1 | awk '{print $1}')
  frames=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r }')
  printf '%-8s %14s %12.1f\n' "$rate" "$total" "$(awk -v t="$total" -v f="$frames" 'BEGIN { print t / f }')"
done
