#!/bin/sh
# Runs tavrix_terminal_bench inside a tmux pane of its own, where the programs that it times
# draw, and prints its report once it has finished. With --relay SECONDS the benchmark runs
# behind tests/harness/relay.py, which delays every byte to and from the pane by that long, as a
# far SSH connection does.
# Usage: bench/terminal_bench.sh [--relay SECONDS] TAVRIX_TERMINAL_BENCH [BENCHMARK OPTIONS ...]
set -eu
usage="usage: $0 [--relay SECONDS] TAVRIX_TERMINAL_BENCH [options]"
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
relay=""
if [ "${1:-}" = "--relay" ]; then
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  relay="$(cd "$(dirname "$0")/../tests/harness" && pwd)/relay.py"
  each_way=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
socket="tavrix-bench-$$"
report=$(mktemp)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -f "$report"' EXIT
command=""
for word in "$@"; do
  command="$command $(quote "$word")"
done
command="$command >$(quote "$report") 2>&1"
if [ -n "$relay" ]; then
  command="/usr/bin/python3 $(quote "$relay") $(quote "$each_way") sh -c $(quote "$command")"
fi
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 \
  "$command; tmux -L '$socket' wait-for -S finished; sleep 5"
tmux -L "$socket" wait-for finished
cat "$report"
