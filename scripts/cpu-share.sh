# shellcheck shell=bash
# Sourced by the idle benchmarks: the CPU share of processes and the row
# that prints it. `seconds` is the caller's measuring time.
# shellcheck disable=SC2154  # seconds: the caller's, as said above

# One process's utime + stime (from /proc/PID/stat), in clock ticks.
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# The CPU share of the processes named over `seconds`, in % of one core.
share() {
  local before=0 after=0 pid
  for pid in "$@"; do before=$((before + $(ticks "$pid"))); done
  sleep "$seconds"
  for pid in "$@"; do after=$((after + $(ticks "$pid"))); done
  awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.1f", 100 * d / hz / s }'
}
# One row of the benchmark: NAME VISIBLE MINIMISED (percent of one core).
row() { printf '%-24s %10.1f %10.1f\n' "$1" "$2" "$3"; }
