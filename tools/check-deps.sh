#!/usr/bin/env bash
# Fails when an #include in our own code breaks the dependency table of README.md (the
# "Dependencies" table of its Contributing section, the one place the rules are written).
#   tools/check-deps.sh [TOP]      TOP: the tree to check (default: this checkout)
# Each row names a folder and what its files may include besides the folder itself: other
# folders (any header directly in them) or single headers. A quoted include without a
# folder is the folder's own. Subfolders have rows of their own, and a folder of our code
# without a row fails the check; tools/, bench/ and tests/ have none and may include anything.
set -euo pipefail
top=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$top"

declare -A allowed=()
while IFS= read -r row; do
  folder=$(printf '%s\n' "$row" | cut -d'|' -f2 | tr -d ' `')
  deps=$(printf '%s\n' "$row" | cut -d'|' -f3 | tr -d ' `' | tr ',' ' ')
  [ "$deps" = "-" ] && deps=""
  allowed[$folder]=" $deps "
done < <(awk '/^### Dependencies/ { on = 1; next } on && /^#/ { exit } on && /^\| `/ { print }' README.md)

if [ ${#allowed[@]} -eq 0 ]; then
  echo "check-deps: no Dependencies table found in $top/README.md" >&2
  exit 1
fi

# First path components that are our own code.
ours=" platform engine reverb common ZVBLibrary product au tools tests bench "
bad=0
for folder in "${!allowed[@]}"; do
  if [ ! -d "$folder" ]; then
    echo "check-deps: $folder is in the table but not in the tree" >&2
    bad=1
    continue
  fi
  shopt -s nullglob
  for file in "$folder"/*.h "$folder"/*.cpp "$folder"/*.inc; do
    while IFS= read -r line; do
      path=$(printf '%s\n' "$line" | sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1/')
      case "$path" in
        */*) ;;
        *) continue ;; # the folder's own header, or a library's
      esac
      first=${path%%/*}
      [[ "$ours" == *" $first "* ]] || continue
      dir=$(dirname "$path")
      if [[ "$path" == *..* ]]; then
        echo "check-deps: $file includes $path: no relative paths into other folders" >&2
        bad=1
      elif [ "$dir" != "$folder" ] && [[ "${allowed[$folder]}" != *" $dir "* ]] &&
           [[ "${allowed[$folder]}" != *" $path "* ]]; then
        echo "check-deps: $file includes $path, which $folder may not use (README.md, Dependencies)" >&2
        bad=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done
done
# A folder of our code without a row would go unchecked: every one must have its row.
while IFS= read -r dir; do
  if [ -z "${allowed[$dir]+set}" ]; then
    echo "check-deps: $dir holds code but has no row in the table (README.md, Dependencies)" >&2
    bad=1
  fi
done < <(for top_folder in platform engine reverb common ZVBLibrary product au; do
           [ -d "$top_folder" ] || continue
           find "$top_folder" \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -printf '%h\n'
         done | sort -u)
[ $bad -eq 0 ] && echo "Dependencies follow the table."
exit $bad
