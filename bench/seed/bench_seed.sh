#!/usr/bin/env bash
# Times kestrel-seed filling a store with demo clients: always on a fresh SQLite file, and on
# a MariaDB database when its connection string is given (its suite tables are emptied).
#   bench-seed [--clients N] [--runs R] [mysql://user:password@host:port/database]
# Prints, per backend, the best wall-clock time of R runs and the clients per second.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seed_tool=${KESTREL_SEED:-$here/kestrel-seed}
clients=100000
runs=3
mysql=
while [ $# -gt 0 ]; do
  case "$1" in
    --clients) clients=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    mysql://*|mariadb://*) mysql=$1; shift ;;
    *) echo "usage: $0 [--clients N] [--runs R] [mysql://user:password@host:port/database]" >&2; exit 2 ;;
  esac
done
[ -x "$seed_tool" ] || { echo "$0: $seed_tool not found; build kestrel-seed first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the tool R times on one store; prints the best time and the rate.
bench() {
  local name=$1 store=$2 best= run start end secs
  for run in $(seq 1 "$runs"); do
    [ "$name" = sqlite ] && rm -f "$work/bench.db"
    start=$(date +%s.%N)
    "$seed_tool" --store "$store" --clients "$clients" --seed "$run" --reset >"$work/out.txt"
    end=$(date +%s.%N)
    secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$best" ] || awk -v s="$secs" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$secs; fi
  done
  printf '%-8s %8d clients  best of %d: %6.2f s  %8.0f clients/s\n' "$name" "$clients" "$runs" "$best" \
    "$(awk -v n="$clients" -v s="$best" 'BEGIN { print n / s }')"
  sed "s/^/  last run: /" "$work/out.txt"
}

bench sqlite "sqlite:$work/bench.db"
if [ -n "$mysql" ]; then
  bench mariadb "$mysql"
fi
