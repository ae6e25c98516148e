#!/usr/bin/env bash
# Runs a command as a Wayland client of weston nested in the X display
# $DISPLAY (its X11 backend, pixman renderer, an output of 1200 x 900 pixels
# at the given scale), with WAYLAND_DISPLAY and XDG_RUNTIME_DIR set to
# weston's socket in a private runtime directory; DISPLAY stays set, as in a
# GNOME or KDE session. weston is stopped afterwards.
# Usage: scripts/with-weston.sh [--scale N] COMMAND [ARGS...]
set -euo pipefail
scale=1
if [[ ${1:-} == --scale ]]; then
  scale=${2:?usage: $0 [--scale N] COMMAND [ARGS...]}
  shift 2
fi
(($# > 0)) || { echo "usage: $0 [--scale N] COMMAND [ARGS...]" >&2; exit 2; }
[[ -n ${DISPLAY:-} ]] || { echo "$0: needs an X display (see with-xvfb.sh)" >&2; exit 2; }

dir=$(mktemp -d) # mode 0700, as XDG_RUNTIME_DIR must be
socket=wayland-swarm
background="#203040"
cat >"$dir/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
background-color=0xff${background#\#}
INI
# The pointer rests outside weston's window, so no client sees it move.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
XDG_RUNTIME_DIR=$dir weston --backend=x11-backend.so --use-pixman --scale="$scale" \
  --width=$((1200 / scale)) --height=$((900 / scale)) --socket="$socket" --idle-time=0 \
  --config="$dir/weston.ini" >"$dir/log" 2>&1 &
weston_pid=$!
cleanup() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# Ready once the socket is there and the desktop shell has drawn the
# background: clients then find a shell.
ready=0
for _ in $(seq 400); do
  kill -0 "$weston_pid" 2>/dev/null || break
  if [[ -S $dir/$socket ]]; then
    window=$(xdotool search --onlyvisible --class "Weston Compositor" 2>/dev/null | head -n1) || true
    if [[ -n $window ]]; then
      pixel=$(import -window "$window" -crop 1x1+0+0 -depth 8 txt:- 2>/dev/null | tail -n1) || true
      if [[ $pixel == *"$background"* ]]; then
        ready=1
        break
      fi
    fi
  fi
  sleep 0.05
done
((ready)) || { echo "weston did not start:" >&2; cat "$dir/log" >&2; exit 1; }
WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR=$dir "$@"
