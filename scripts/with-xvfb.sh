#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb, stopped afterwards.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]
# A script that sources this file runs itself again under a private Xvfb:
#   source "$(dirname "$0")/with-xvfb.sh"
if [[ ${BASH_SOURCE[0]} != "$0" ]]; then
  if [[ -z ${SWARM_PRIVATE_XVFB:-} ]]; then
    SWARM_PRIVATE_XVFB=1 exec "${BASH_SOURCE[0]}" "$0" "$@"
  fi
  return 0
fi
set -euo pipefail
dir=$(mktemp -d)
"$(dirname "$0")/xvfb-server.sh" 3>"$dir/display" >"$dir/log" 2>&1 &
xvfb_pid=$!
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s "$dir/display" ]] && break
  sleep 0.05
done
[[ -s "$dir/display" ]] || { echo "Xvfb did not start:" >&2; cat "$dir/log" >&2; exit 1; }
DISPLAY=":$(head -n1 "$dir/display")"
export DISPLAY
"$@"
