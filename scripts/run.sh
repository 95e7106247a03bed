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
# The same address every run (the port of the last run), so that a saved sign-in is found again.
. scripts/demo_service.sh
if ! start_demo_service build/release/service/quorvel-service "$data" "$password"; then
  echo "the stand-in service did not start"
  exit 1
fi
service=$demo_service_pid
origin=$demo_origin
trap 'kill $service 2>/dev/null || true; rm -f "$demo_service_log"' EXIT
# The operator's two-step key follows from the demo password (as the demo data makes it): the first
# 20 bytes of SHA-256("two-step:" + password), in base 32.
key=$(printf 'two-step:%s' "$password" | sha256sum | cut -c1-40 | tr a-f A-F | basenc --base16 -d | base32)
cat <<INFO
Stand-in service: $origin (demo data in $data/demo.sqlite3)
Demo accounts, password "$password":
  demo@quorvel.test    owner of one sole proprietorship
  twee@quorvel.test    owner of two businesses
  office@quorvel.test  bookkeeper with three client businesses
  admin@quorvel.test   operator (control panel in the account menu); two-step sign-in with the key
                       $key
                       (otpauth://totp/Quorvel:admin@quorvel.test?secret=$key&issuer=Quorvel)
  nieuw@quorvel.test   account that has not finished onboarding
INFO
if command -v python3 >/dev/null; then
  python3 - "$key" <<'CODE'
import base64, hmac, struct, sys, time
key = base64.b32decode(sys.argv[1])
step = int(time.time()) // 30
digest = hmac.new(key, struct.pack(">Q", step), "sha1").digest()
offset = digest[-1] & 15
code = (struct.unpack(">I", digest[offset:offset + 4])[0] & 0x7FFFFFFF) % 1000000
print(f"  admin@'s two-step code now: {code:06d} (a new one every 30 seconds; add the key to an authenticator app)")
CODE
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): the client window cannot open here."
  echo "The service keeps running; press Ctrl+C to stop it, or run this on a desktop session."
  wait $service
  exit 0
fi
# The address lookup is served by the stand-in too, so the demo needs no outside service.
build/release/host/quorvel --service "$origin" --lookup "$origin"
