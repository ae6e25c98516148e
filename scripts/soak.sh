#!/usr/bin/env bash
# Endurance run: the program in its window on a private Xvfb for SECONDS
# (and at least one whole round of the steps) while, round after round, the pointer sweeps the window and crosses its
# edges, rests on the left column (x = 0), drags past every edge with each
# button, the window shrinks to 1x1 and grows back to 1024x768, and is
# unmapped and mapped again. At the end SIGTERM must stop the program with
# status 0, and it must have printed nothing.
#
# Resident memory (VmRSS) is sampled after the steps, every 2 s (after each
# step in runs under 30 s), with the window back at full size and drawn
# there again (two new frames seen after each resize). It is judged
# by its floor: the lowest sample in the last third of the run must not
# exceed the lowest sample of the second half of the settling time (the
# first 10 s, or the first third of a shorter run) by more than 1 MiB. A
# shorter run is divided by its samples' order instead of their times, so
# that a busy machine, which takes fewer steps in the time, still has
# samples in each part. A
# leak raises the floor; single samples that catch the GL driver's frame
# buffers between two sizes do not. Nor does the driver holding a second
# set of them for a while: a raised floor earns up to three more rounds of
# steps, judged again over the new last third, since a leak stays. A sample about 27 MiB short (the
# full-size frame buffers missing) is left out should one still occur.
#
# Usage: scripts/soak.sh BINARY SECONDS [--no-rss-check]
#   --no-rss-check  print the samples but do not judge them (sanitizer
#                   builds, whose allocator holds freed memory back)
# shellcheck disable=SC2317  # the cleanup and the steps are called indirectly
set -euo pipefail

usage() {
  echo "usage: $0 BINARY SECONDS [--no-rss-check]" >&2
  exit 2
}
(($# == 2 || $# == 3)) || usage
bin=$1
seconds=$2
check_rss=1
if (($# == 3)); then
  [[ $3 == --no-rss-check ]] || usage
  check_rss=0
fi
[[ -x $bin ]] || { echo "soak: $bin is not an executable" >&2; exit 2; }
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage

run_ms=$((seconds * 1000))
if ((seconds >= 30)); then
  settle_ms=10000
  sample_ms=2000
else
  settle_ms=$((run_ms / 3))
  sample_ms=250
fi
late_ms=$((run_ms - run_ms / 3))
max_growth_kb=1024
# The one limit for every wait on the program: the window to appear, a new
# frame, the end after SIGTERM. Waits end as soon as what they wait for
# happens; this only matters when the program stops.
patience_ms=120000
# A sample without the full-size frame buffers (about 27 MiB) lies this far
# below the run's median.
small_kb=16384

# The window is moved off the screen's corner so the pointer can pass each
# of its edges; all positions below are relative to its top-left corner.
win_x=128
win_y=128
width=1024
height=768

# Run under a private Xvfb of our own.
source "$(dirname "$0")/with-xvfb.sh"

dir=$(mktemp -d)
app_pid=""
cleanup() {
  if [[ -n $app_pid ]]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now_ms() {
  local t=${EPOCHREALTIME//[.,]/}
  echo $((t / 1000))
}

# True while the process runs (one that has ended but not been waited for
# still answers kill -0).
alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

fail() {
  echo "soak: $*"
  echo "soak: FAIL"
  exit 1
}

# glibc raises its mmap threshold once a large block is freed, and then puts
# the driver's frame buffers (12 MiB each, new at every resize) in the heap,
# where their freed space can stay resident for many rounds: VmRSS sits 9 to
# 25 MiB higher for tens of seconds. The threshold is held at its default
# (128 KiB), so large blocks are mapped on their own and returned when
# freed; a leaked block stays resident either way.
GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.mmap_threshold=131072 \
  "$bin" >"$dir/stdout" 2>"$dir/stderr" &
app_pid=$!

wid=""
deadline_ms=$(($(now_ms) + patience_ms))
while (($(now_ms) < deadline_ms)); do
  wid=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1 || true)
  [[ -n $wid ]] && break
  alive "$app_pid" || break
  sleep 0.1
done
[[ -n $wid ]] || fail "no window of process $app_pid appeared"
xdotool windowmove "$wid" "$win_x" "$win_y"
# The run's time counts from here.
start_ms=$(now_ms)

# Appends "milliseconds-since-start VmRSS-kB" when a sample is due.
last_sample_ms=-1000000
: >"$dir/rss"
sample() {
  local t kb
  t=$(($(now_ms) - start_ms))
  ((t - last_sample_ms >= sample_ms)) || return 0
  kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null || true)
  [[ -n $kb ]] || return 0
  echo "$t $kb" >>"$dir/rss"
  last_sample_ms=$t
}

# Pointer moves in window coordinates, with a pause after each.
moves() {
  local args=() pause=$1
  shift
  while (($# >= 2)); do
    args+=(mousemove $((win_x + $1)) $((win_y + $2)) sleep "$pause")
    shift 2
  done
  xdotool "${args[@]}"
}

# Rows along the top, middle and bottom, each crossing the left and right
# edges at -1, 0, 1, w-2, w-1, w, w+1; then across the top and bottom edges.
sweep() {
  local points=() x y
  for y in 0 1 $((height / 2)) $((height - 2)) $((height - 1)); do
    for x in -1 0 1 $((width / 2)) $((width - 2)) $((width - 1)) "$width" $((width + 1)); do
      points+=("$x" "$y")
    done
  done
  for y in -1 "$height" $((height + 1)); do points+=($((width / 3)) "$y"); done
  moves 0.01 "${points[@]}"
}

# x = 0 halts the swarm; it stays there a few frames.
rest_on_left_column() {
  moves 0.1 0 $((height / 2)) 0 0 0 $((height - 1)) 0 $((height / 2))
}

# Pressed inside, then out past the left, top, right and bottom edges and
# two corners; released outside, back inside.
drag_past_edges() {
  local button=$1
  moves 0.02 $((width / 2)) $((height / 2))
  xdotool mousedown "$button"
  moves 0.03 -100 $((height / 2)) $((width / 2)) -100 $((width + 100)) $((height / 2)) \
    $((width / 2)) $((height + 100)) -100 -100 $((width + 100)) $((height + 100))
  xdotool mouseup "$button"
  moves 0.02 $((width / 2)) $((height / 2))
}

# What the window shows now, as a hash.
shown() { import -window "$wid" -depth 8 rgb:- 2>/dev/null | md5sum; }

# Waits until the window has the size asked for and has then shown two new
# frames: the frame under way may still have been drawn at the old size, the
# next one is drawn at the new size. The pointer must rest where the swarm
# moves, so that each frame differs from the one before.
await_redraw_at() {
  local size=$1x$2 deadline_ms before after changes=0
  deadline_ms=$(($(now_ms) + patience_ms))
  until xdotool getwindowgeometry "$wid" | grep -q "Geometry: $size\$"; do
    (($(now_ms) < deadline_ms)) || fail "the window did not become $size"
    sleep 0.01
  done
  before=$(shown)
  while ((changes < 2)); do
    (($(now_ms) < deadline_ms)) || fail "no new frame at $size within $((patience_ms / 1000)) s"
    alive "$app_pid" || fail "the program ended during a resize"
    after=$(shown)
    if [[ $after != "$before" ]]; then
      changes=$((changes + 1))
      before=$after
    fi
  done
}

# Down to 1x1 and back, with the pointer inside, the swarm moving; the next
# sample is taken once the program has drawn at full size again.
resize() {
  moves 0.02 $((width / 2)) $((height / 2))
  xdotool windowsize "$wid" 1 1 sleep 0.1 windowsize "$wid" "$width" "$height"
  await_redraw_at "$width" "$height"
}

unmap_and_map() {
  xdotool windowunmap "$wid" sleep 0.15 windowmap "$wid" sleep 0.1
}

# A resize every other step, so that even a short run sees several.
steps=(resize sweep resize unmap_and_map resize rest_on_left_column resize "drag_past_edges 1"
  resize sweep resize "drag_past_edges 3" resize "drag_past_edges 2")
done_steps=0
# Runs the steps, round after round, until $1 ms have passed since the
# start and at least $2 more steps are done.
run_steps() {
  local until_ms=$1 min_steps=$(($2 + done_steps)) step
  while :; do
    for step in "${steps[@]}"; do
      if ! (($(now_ms) - start_ms < until_ms || done_steps < min_steps)) || ! alive "$app_pid"; then
        steps_end_ms=$(now_ms)
        return 0
      fi
      $step || fail "step '$step' failed"
      done_steps=$((done_steps + 1))
      sample
    done
  done
}

# Each sample's place in the run, for the judgement: its time, or in a
# shorter run its rank spread over the run's length so far.
place_samples() {
  local elapsed_ms=$((steps_end_ms - start_ms))
  late_ms=$((elapsed_ms - elapsed_ms / 3))
  awk -v run="$elapsed_ms" -v by_rank=$((seconds < 30)) '{ line[NR] = $0; t[NR] = $1 }
    END { for (i = 1; i <= NR; ++i) print line[i], by_rank ? int((i - 0.5) * run / NR) : t[i] }' \
    "$dir/rss" >"$dir/placed"
}

# The lowest sample of the reference part and of the last third, and the
# highest, leaving out samples that lack the full-size frame buffers.
floors() {
  local low_kb=0 median_kb
  place_samples
  if ((check_rss)); then
    median_kb=$(sort -n -k2 "$dir/rss" | awk '{ v[NR] = $2 } END { print v[int((NR + 1) / 2)] + 0 }')
    low_kb=$((median_kb - small_kb))
  fi
  read -r settle_floor late_floor peak < <(awk -v settle="$settle_ms" -v late="$late_ms" \
    -v low="$low_kb" '
    $2 < low { next }
    $3 >= settle / 2 && $3 < settle && (s == "" || $2 < s) { s = $2 }
    $3 >= late && (l == "" || $2 < l) { l = $2 }
    $2 > p { p = $2 }
    END { print (s == "" ? "-" : s), (l == "" ? "-" : l), p + 0 }' "$dir/placed")
  growth=$((${late_floor/-/0} - ${settle_floor/-/0}))
  small_floor_kb=$low_kb
}

run_steps "$run_ms" "${#steps[@]}"
# The GL driver may hold a second set of full-size frame buffers (about
# 24 MiB) for several seconds after a resize, which can fill a short last
# third. It lets go within a round or two; a leak does not. So a raised
# floor earns up to three more rounds, each judged again with the last
# third moved on.
extra_rounds=0
if ((check_rss)); then
  floors
  while ((growth > max_growth_kb && extra_rounds < 3)) && alive "$app_pid"; do
    extra_rounds=$((extra_rounds + 1))
    echo "soak: VmRSS floor $growth kB above the reference; round $extra_rounds of 3 more"
    run_steps 0 "${#steps[@]}"
    floors
  done
fi

if ! alive "$app_pid"; then
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  echo "--- stdout"; cat "$dir/stdout"
  echo "--- stderr"; cat "$dir/stderr"
  fail "the program ended by itself during the run, status $status"
fi

kill -TERM "$app_pid"
deadline_ms=$(($(now_ms) + patience_ms))
while alive "$app_pid" && (($(now_ms) < deadline_ms)); do sleep 0.05; done
alive "$app_pid" && fail "the program did not stop within $((patience_ms / 1000)) s of SIGTERM"
status=0
wait "$app_pid" || status=$?
app_pid=""

result=0
echo "soak: $(((steps_end_ms - start_ms + 500) / 1000)) s, $done_steps steps ($((done_steps / 2)) resizes)"
floors
echo "VmRSS samples (seconds since start, kB):"
awk -v settle="$settle_ms" -v late="$late_ms" -v low="$small_floor_kb" -v judged="$check_rss" '{
  mark = $3 < settle ? "  settling" : ($3 >= late ? "  last third" : "")
  if ($3 >= settle / 2 && $3 < settle) mark = mark ", reference"
  if ($2 < low) mark = mark "  (small frame buffers, left out)"
  if (!judged) mark = ""
  printf "  %6.1f s  %8d kB%s\n", $1 / 1000, $2, mark
}' "$dir/placed"
if ((!check_rss)); then
  echo "soak: VmRSS not judged; highest sample $peak kB"
elif [[ $settle_floor == - || $late_floor == - ]]; then
  echo "soak: too few memory samples to judge"
  result=1
else
  echo "soak: VmRSS floor $settle_floor kB at the end of settling, $late_floor kB in the last third:" \
    "growth $growth kB (limit $max_growth_kb kB); highest sample $peak kB"
  if ((growth > max_growth_kb)); then result=1; fi
fi
if ((status != 0)); then
  echo "soak: exit status after SIGTERM: $status (expected 0)"
  result=1
fi
if [[ -s $dir/stdout || -s $dir/stderr ]]; then
  echo "soak: the program printed (expected nothing):"
  echo "--- stdout"; cat "$dir/stdout"
  echo "--- stderr"; cat "$dir/stderr"
  result=1
fi
if ((result == 0)); then echo "soak: PASS"; else echo "soak: FAIL"; fi
exit "$result"
