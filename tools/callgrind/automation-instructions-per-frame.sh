#!/usr/bin/env bash
# Prints the instructions the reverb executes per stereo frame at each host rate with host
# automation (all 17 coefficient inputs changed before every 512-frame block), counted by
# callgrind inside VXAlgorithmManager::Process only, for the baseline build of the schedule.
#   tools/callgrind/automation-instructions-per-frame.sh [build dir] [seconds]
# The build dir (default build/release) must hold tools/callgrind/frame-cost.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$top/build/release}
seconds=${2:-1}
tool=$build/tools/callgrind/frame-cost
[ -x "$tool" ] || { echo "no $tool: build the release tree first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %14s %10s\n' rate instructions per-frame
for rate in 44100 48000 88200 96000; do
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    --toggle-collect='VXAlgorithmManager::Process(*' \
    "$tool" "$rate" "$seconds" baseline automate >/dev/null 2>"$work/log"
  total=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/cg.out" | head -n1 | awk '{print $1}')
  frames=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r }')
  printf '%-8s %14s %10.1f\n' "$rate" "$total" "$(awk -v t="$total" -v f="$frames" 'BEGIN { print t / f }')"
done
