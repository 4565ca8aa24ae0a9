#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted with the tree's .clang-format.
#   tools/check-format.sh [TOP]          lists every file clang-format would change; status 1 if any
#   tools/check-format.sh --fix [TOP]    formats them in place (clang-format -i), the same files
# TOP: the checkout to look at (default: this one).
# The files are the tracked *.h and *.cpp files (git ls-files), so the reformat can be
# re-run mechanically after a merge: tools/check-format.sh --fix.
set -euo pipefail
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
top=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$top"
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "check-format: $top is not a git checkout" >&2; exit 1; }

mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
[ ${#files[@]} -eq 0 ] && { echo "Every tracked C++ file is formatted."; exit 0; }
if [ $fix -eq 1 ]; then
  clang-format -i -- "${files[@]}"
  exit 0
fi
# One clang-format run over all of them; it names each file it would change.
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror -- 2>&1 || true)
unformatted=$(printf '%s\n' "$report" |
              sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  printf '%s\n' "$unformatted" | sed 's/.*/check-format: & is not formatted/' >&2
  echo "check-format: tools/check-format.sh --fix formats them all" >&2
  exit 1
fi
if [ -n "$report" ]; then
  printf 'check-format: clang-format failed:\n%s\n' "$report" >&2
  exit 1
fi
echo "Every tracked C++ file is formatted."
