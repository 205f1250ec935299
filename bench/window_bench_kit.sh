# What the window benchmarks share, sourced by them: the checks that their tools and
# binaries are there, and the kernel's counts of a process's CPU and wake-ups.

# Ends the script with status 2 unless every tool is on PATH. Usage: need_tools NAME TOOL...
need_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "$name: $tool is missing (scripts/install-deps.sh bench)" >&2
      exit 2
    }
  done
}

# Ends the script with status 2 unless PATH is an executable. Usage: need_binary NAME WHAT PATH
need_binary() {
  [ -x "$3" ] || { echo "$1: no $2 at $3" >&2; exit 2; }
}

# CPU clock ticks of process $1, user and system.
process_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Nanoseconds on a CPU of every thread of process $1, from the scheduler: ticks are too
# coarse for a floor that takes half a per cent of a core (5 ticks in 10 s).
process_cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { print n }'; }

# Context switches of every thread of process $1: a thread that sleeps and wakes switches
# once each time.
process_switches() {
  cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'
}
