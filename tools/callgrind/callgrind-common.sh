# Shared by the callgrind scripts beside it (sourced, not run): the frame-cost tool of a build
# tree, a scratch folder, and one counted run.
#   callgrind_setup BUILD_DIR         sets $tool and $work (removed on exit)
#   callgrind_count RATE SECONDS ARGS prints "instructions per-frame frames ran" for one run of frame-cost
#                                     RATE SECONDS ARGS; the profile stays in $work/cg.out and
#                                     `ran` is the build of the schedule the tool reports
callgrind_setup() {
  tool=$1/tools/callgrind/frame-cost
  [ -x "$tool" ] || { echo "no $tool: build the release tree first" >&2; exit 1; }
  command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

callgrind_count() {
  local rate=$1 seconds=$2 ran total frames
  shift 2
  ran=$(valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    --toggle-collect='VXAlgorithmManager::Process(*' \
    "$tool" "$rate" "$seconds" "$@" 2>"$work/log" | sed -n 's/.*frames, \(.*\) build/\1/p')
  total=$(sed -n 's/^summary: *//p; s/^totals: *//p' "$work/cg.out" | head -n1 | awk '{print $1}')
  frames=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r }')
  echo "$total $(awk -v t="$total" -v f="$frames" 'BEGIN { printf "%.1f", t / f }') $frames $ran"
}
