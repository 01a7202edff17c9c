#!/bin/sh
# Runs tavrix_terminal_bench inside a tmux pane of its own, where the programs that it times
# draw, and prints its report once it has finished.
# Usage: bench/terminal_bench.sh TAVRIX_TERMINAL_BENCH [BENCHMARK OPTIONS ...]
set -eu
[ $# -ge 1 ] || { echo "usage: $0 TAVRIX_TERMINAL_BENCH [options]" >&2; exit 2; }
socket="tavrix-bench-$$"
report=$(mktemp)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -f "$report"' EXIT
command=""
for word in "$@"; do
  command="$command '$(printf '%s' "$word" | sed "s/'/'\\\\''/g")'"
done
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 \
  "$command >'$report' 2>&1; tmux -L '$socket' wait-for -S finished; sleep 5"
tmux -L "$socket" wait-for finished
cat "$report"
