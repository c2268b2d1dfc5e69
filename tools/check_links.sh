#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every relative link and image in README.md and docs/*.md names a file (or
# a folder with files) that git tracks, and that every anchor (#name, in the page or in
# another page) names a heading of that page, as a Markdown renderer makes an anchor of
# a heading: lower case, punctuation dropped, spaces as hyphens. Web links are not
# checked. Prints each broken link and exits 1 if there is one.
#   tools/check_links.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The anchors of a page's headings, one per line.
anchors() {
  grep -E '^#{1,6} ' "$1" | sed -E 's/^#+ +//' | tr '[:upper:]' '[:lower:]' |
    sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}

status=0
for page in README.md docs/*.md; do
  [ -f "$page" ] || continue
  dir=$(dirname "$page")
  # Markdown links and images: ](target) or ](target "title").
  while IFS= read -r target; do
    case "$target" in
      http://* | https://* | mailto:*) continue ;;
    esac
    path=${target%%#*}
    anchor=
    [ "$path" = "$target" ] || anchor=${target#*#}
    if [ -z "$path" ]; then
      file=$page
    else
      file=$(realpath -m --relative-to=. "$dir/$path")
      if [ -z "$(git ls-files -- "$file")" ]; then
        echo "$page: $target is not a tracked file"
        status=1
        continue
      fi
    fi
    if [ -n "$anchor" ] && ! anchors "$file" | grep -qxF -- "$anchor"; then
      echo "$page: $target names no heading of $file"
      status=1
    fi
  done < <(grep -o '](\([^)" ]*\)' "$page" | sed 's/^](//')
done
exit $status
