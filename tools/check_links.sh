#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every relative link and image in README.md and docs/*.md names a file (or
# a folder with files) that git tracks, so that no page points at something a clone
# lacks. Web links and anchors within a page are not checked. Prints each broken link
# and exits 1 if there is one.
#   tools/check_links.sh
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
for page in README.md docs/*.md; do
  [ -f "$page" ] || continue
  dir=$(dirname "$page")
  # Markdown links and images: ](target) or ](target "title").
  while IFS= read -r target; do
    case "$target" in
      http://* | https://* | mailto:* | '#'*) continue ;;
    esac
    path=${target%%#*}
    path=$(realpath -m --relative-to=. "$dir/$path")
    if [ -z "$(git ls-files -- "$path")" ]; then
      echo "$page: $target is not a tracked file"
      status=1
    fi
  done < <(grep -o '](\([^)" ]*\)' "$page" | sed 's/^](//')
done
exit $status
