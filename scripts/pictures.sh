#!/usr/bin/env bash
# Makes the README's pictures and the program's icon from captures of the real
# program's window on a private Xvfb, while a scripted pointer moves:
#   docs/swarm.webp   a few seconds of the swarm streaming after a pointer that
#                     circles the window (animated WebP, half size, looping)
#   docs/swarm.png    one frame of the window at full size, pointer at rest
#   dist/icons/SIZE/swarm.png   the icon: a square of that frame round the
#                     pointer, its corners rounded off
#   dist/windows/swarm.ico      the same icon for Windows, with 32, 24 and 16
# Usage: scripts/pictures.sh path/to/swarm [REPO_DIR]
set -euo pipefail
[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: $0 path/to/swarm [REPO_DIR]" >&2; exit 2; }
binary=$(realpath "$1")
repo=$(realpath "${2:-$(dirname "$0")/..}")

# The pointer's loop: one round of an ellipse about the window's centre is
# recorded, so the animation ends where it starts, after a lead-in along the
# same path that lets the swarm gather. The pointer moves about 105 pixels a
# second, 2 to 5 a frame: slow enough for squares to catch up with it and
# reappear elsewhere (a much faster pointer drags the whole swarm after it
# in one clump).
centre_x=512 centre_y=384 radius_x=280 radius_y=190
round_s=14      # one round of the pointer, and the length of the animation
lead_s=3
step_s=0.02     # between two pointer moves
capture_ms=50   # between two captures: 20 frames/s
min_fps=15      # a busier machine captures too few frames,
max_gap_ms=120  # or stalls between two
anim_width=512  # the animation is half the window's width
quality=75      # lossy WebP quality
max_bytes=$((2 * 1024 * 1024))
# Where the pointer rests for the still frame and the icon, and for how long.
rest_x=330 rest_y=470 rest_s=2.5
icon_crop=360   # side of the square cut round the resting pointer
icon_sizes=(48 64 128 256)

source "$(dirname "$0")/with-xvfb.sh"

for tool in xdotool xwd convert img2webp webpmux; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (make pictures installs it)" >&2; exit 1; }
done

dir=$(mktemp -d)
app_pid=
pointer_pid=
cleanup() {
  if [[ -n $pointer_pid ]]; then kill "$pointer_pid" 2>/dev/null || true; fi
  if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

# Sets `now` to the clock in milliseconds, without a subshell.
clock() { local t=${EPOCHREALTIME/./}; now=$((t / 1000)); }

# The pointer waits off the window until the window is up.
xdotool mousemove 1270 1010
"$binary" >"$dir/stdout" 2>"$dir/stderr" &
app_pid=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1) || true
  [[ -n $window ]] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -n $window ]] || { echo "no window appeared" >&2; cat "$dir/stderr" >&2; exit 1; }

# The pointer follows the clock: at each step it goes where the path is at
# that moment, so the recorded stretch is one whole round however long each
# xdotool call takes. Positions are tabled per millisecond of the path.
lead_ms=$((lead_s * 1000))
round_ms=$((round_s * 1000))
mapfile -t path < <(awk -v lead="$lead_ms" -v n="$round_ms" -v cx="$centre_x" -v cy="$centre_y" \
  -v rx="$radius_x" -v ry="$radius_y" 'BEGIN {
    pi = atan2(0, -1)
    for (t = -lead; t <= n; t++)
      printf "%d %d\n", cx - rx * cos(2 * pi * t / n), cy - ry * sin(2 * pi * t / n)
  }')
clock
start=$now
(
  while true; do
    clock
    elapsed=$((now - start))
    ((elapsed <= lead_ms + round_ms)) || elapsed=$((lead_ms + round_ms))
    read -r x y <<<"${path[elapsed]}"
    xdotool mousemove "$x" "$y"
    ((elapsed < lead_ms + round_ms)) || break
    sleep "$step_s"
  done
) &
pointer_pid=$!

# Capture the round at a steady pace, noting when each frame was taken.
frames=0
next=$((start + lead_ms))
end=$((start + lead_ms + round_ms))
wait_until() { while clock && ((now < $1)); do sleep 0.002; done; }
wait_until "$next"
while clock && ((now < end)); do
  echo "$now" >>"$dir/times"
  printf -v name 'frame%04d' "$frames"
  xwd -silent -id "$window" >"$dir/$name.xwd"
  frames=$((frames + 1))
  # A late capture is not made up for by a burst of them.
  next=$((next + capture_ms))
  clock
  ((next >= now)) || next=$now
  wait_until "$next"
done
echo "$end" >>"$dir/times"
wait "$pointer_pid"
pointer_pid=

# The still frame and the icon: the pointer at rest, the swarm round it.
xdotool mousemove "$rest_x" "$rest_y"
sleep "$rest_s"
xwd -silent -id "$window" >"$dir/still.xwd"

xdotool key Escape
status=0
wait "$app_pid" || status=$?
app_pid=
if [[ $status -ne 0 || -s "$dir/stdout" || -s "$dir/stderr" ]]; then
  echo "$binary ended with status $status" >&2
  cat "$dir/stdout" "$dir/stderr" >&2
  exit 1
fi

# Each frame shows until the next was taken.
height=$((anim_width * 768 / 1024))
find "$dir" -name 'frame*.xwd' -print0 |
  xargs -0 -P "$(nproc)" -I{} convert xwd:{} -resize "${anim_width}x${height}" -depth 8 png:{}.png
args=(-loop 0)
mapfile -t times <"$dir/times"
gap=0
for ((i = 0; i < frames; i++)); do
  d=$((times[i + 1] - times[i]))
  ((d <= gap)) || gap=$d
  args+=(-lossy -q "$quality" -m 6 -d "$d" "$(printf '%s/frame%04d.xwd.png' "$dir" "$i")")
done
img2webp "${args[@]}" -o "$dir/swarm.webp" >"$dir/img2webp.log" 2>&1 ||
  { cat "$dir/img2webp.log" >&2; exit 1; }
bytes=$(stat -c %s "$dir/swarm.webp")
ms=$((times[frames] - times[0]))
# img2webp merges a capture that shows no new frame into the one before.
shown=$(webpmux -info "$dir/swarm.webp" | sed -n 's/^Number of frames: //p')
summary="$frames captures in $ms ms, $shown frames ($((shown * 1000 / ms)) frames/s)"
summary+=", longest capture $gap ms, ${anim_width}x${height}, $bytes bytes"
((bytes < max_bytes)) || { echo "the animation is over $max_bytes bytes: $summary" >&2; exit 1; }
((shown * 1000 >= min_fps * ms && gap <= max_gap_ms)) ||
  { echo "fewer than $min_fps frames/s or a frame over $max_gap_ms ms ($summary):" \
    "the machine is too busy, try again" >&2; exit 1; }
mkdir -p "$repo/docs"
mv "$dir/swarm.webp" "$repo/docs/swarm.webp"
echo "wrote docs/swarm.webp: $summary"
convert xwd:"$dir/still.xwd" -depth 8 png:"$repo/docs/swarm.png"
echo "wrote docs/swarm.png"

half=$((icon_crop / 2))
for size in "${icon_sizes[@]}"; do
  mkdir -p "$repo/dist/icons/${size}x${size}"
  r=$((size / 8))
  convert xwd:"$dir/still.xwd" -crop "${icon_crop}x${icon_crop}+$((rest_x - half))+$((rest_y - half))" \
    +repage -resize "${size}x${size}" -alpha set \
    \( -size "${size}x${size}" xc:none -fill white \
    -draw "roundrectangle 0,0,$((size - 1)),$((size - 1)),$r,$r" \) \
    -compose DstIn -composite -depth 8 png:"$repo/dist/icons/${size}x${size}/swarm.png"
done
echo "wrote dist/icons/{$(IFS=,; echo "${icon_sizes[*]}")}/swarm.png"
# Windows' icon of swarm.exe and its installer: the four sizes, and 32, 24
# and 16 scaled down from 48.
icons=$repo/dist/icons
convert "$icons/256x256/swarm.png" "$icons/128x128/swarm.png" "$icons/64x64/swarm.png" \
  "$icons/48x48/swarm.png" \( "$icons/48x48/swarm.png" -resize 32x32 \) \
  \( "$icons/48x48/swarm.png" -resize 24x24 \) \( "$icons/48x48/swarm.png" -resize 16x16 \) \
  "$repo/dist/windows/swarm.ico"
echo "wrote dist/windows/swarm.ico"
