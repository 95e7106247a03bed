#!/usr/bin/env bash
# Sets up, builds a release build and opens the client against the stand-in service with demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target quorvel quorvel-service
password="${QUORVEL_DEMO_PASSWORD:-quorvel-demo-2026}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/quorvel-service"
mkdir -p "$data"
out=$(mktemp)
build/release/service/quorvel-service --listen 127.0.0.1:0 --db "$data/demo.sqlite3" --seed demo \
  --demo-password "$password" >"$out" &
service=$!
trap 'kill $service 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 50); do grep -q "listening on" "$out" && break; sleep 0.1; done
origin=$(sed -n 's/^listening on //p' "$out")
[ -n "$origin" ] || { echo "the stand-in service did not start"; exit 1; }
cat <<INFO
Stand-in service: $origin (demo data in $data/demo.sqlite3)
Demo accounts, password "$password":
  demo@quorvel.test    owner of one sole proprietorship
  twee@quorvel.test    owner of two businesses
  office@quorvel.test  bookkeeper with three client businesses
  admin@quorvel.test   operator
  nieuw@quorvel.test   account that has not finished onboarding
INFO
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): the client window cannot open here."
  echo "The service keeps running; press Ctrl+C to stop it, or run this on a desktop session."
  wait $service
  exit 0
fi
build/release/host/quorvel --service "$origin"
