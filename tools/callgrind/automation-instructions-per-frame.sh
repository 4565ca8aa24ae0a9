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
. "$top/tools/callgrind/callgrind-common.sh"
callgrind_setup "$build"

printf '%-8s %14s %10s\n' rate instructions per-frame
for rate in 44100 48000 88200 96000; do
  read -r total per_frame _ _ < <(callgrind_count "$rate" "$seconds" baseline automate)
  printf '%-8s %14s %10s\n' "$rate" "$total" "$per_frame"
done
