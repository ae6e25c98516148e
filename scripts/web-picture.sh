#!/usr/bin/env bash
# Makes docs/web.png, the README's picture of the page: the page of a make
# web build in headless Chromium, the pointer at rest on the canvas.
# Usage: scripts/web-picture.sh PAGE_DIR NODE_MODULES [REPO_DIR]
set -euo pipefail
[[ $# -ge 2 && $# -le 3 ]] || { echo "usage: $0 PAGE_DIR NODE_MODULES [REPO_DIR]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
page=$(realpath "$1")
modules=$(realpath "$2")
repo=$(realpath "${3:-$here/..}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
NODE_PATH=$modules SWARM_PAGE_DIR=$page SWARM_PAGE_WORK=$work \
  node "$here/web-picture.js" "$work/web.png"
mv "$work/web.png" "$repo/docs/web.png"
echo "docs/web.png: $(stat -c %s "$repo/docs/web.png") bytes"
