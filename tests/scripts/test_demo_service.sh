#!/usr/bin/env bash
# The demo's service comes back on the same address run after run (a saved sign-in is kept per
# service address), and still starts when that address is taken by someone else.
# Usage: test_demo_service.sh QUORVEL_SERVICE_BINARY
set -euo pipefail
binary=$1
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$root/scripts/demo_service.sh"
data=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$data"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
start() {
  start_demo_service "$binary" "$data" "test-password-1234" --kdf-iterations 1000 || fail "the service did not start"
  pids+=("$demo_service_pid")
  rm -f "$demo_service_log"
}
stop() {
  kill "$demo_service_pid"
  wait "$demo_service_pid" 2>/dev/null || true
}

start
first=$demo_origin
demo_port_answers "${first##*:}" || fail "nothing answers on $first"
stop
start
[ "$demo_origin" = "$first" ] || fail "second run on $demo_origin, first on $first"

# Taken by another program (here: the running one): a free port, kept for the next run.
held=$demo_service_pid
start
second=$demo_origin
[ "$second" != "$first" ] || fail "two services on $first"
stop
kill "$held"; wait "$held" 2>/dev/null || true
start
[ "$demo_origin" = "$second" ] || fail "after the move, on $demo_origin instead of $second"
stop
echo "PASS: the demo service keeps its address ($first, then $second)"
