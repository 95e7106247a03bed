# Starts the stand-in service for the demo (sourced by scripts/run.sh and its test).
#
# The client keeps a saved sign-in per service address, so the demo service listens on the same
# address every run: the port it had last time (kept in DATA/port), 47613 the first time. When that
# port is taken (something answers on it), it takes a free one and keeps that for the next run.
#
#   start_demo_service BINARY DATA PASSWORD [more service options…]
#
# sets demo_service_pid, demo_origin and demo_service_log (the service's output; the caller removes
# it), and returns non-zero when the service did not start.

demo_default_port=47613

# Whether something already answers on the port. The service's sockets may share a port with
# another listener, so a port in use does not make it fail: it is asked first.
demo_port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_demo_service() {
  local binary=$1 data=$2 password=$3
  shift 3
  local port="" try
  [ -r "$data/port" ] && port=$(tr -dc '0-9' <"$data/port")
  [ -n "$port" ] || port=$demo_default_port
  demo_origin=""
  for try in "$port" 0; do
    [ "$try" != 0 ] && demo_port_answers "$try" && continue
    demo_service_log=$(mktemp)
    # Registration on: a new account is made from the sign-in screen and goes through onboarding.
    "$binary" --listen "127.0.0.1:$try" --db "$data/demo.sqlite3" --seed demo --demo-password "$password" \
      --registration on "$@" >"$demo_service_log" 2>&1 &
    demo_service_pid=$!
    # Seeding a new database takes a while; a service that cannot listen ends at once.
    for _ in $(seq 600); do
      grep -q "^listening on " "$demo_service_log" && break
      kill -0 "$demo_service_pid" 2>/dev/null || break
      sleep 0.1
    done
    demo_origin=$(sed -n 's/^listening on //p' "$demo_service_log")
    if [ -n "$demo_origin" ]; then
      [ "$try" = 0 ] && echo "Port $port is taken; the demo service uses ${demo_origin##*:} from now on." >&2
      echo "${demo_origin##*:}" >"$data/port"
      return 0
    fi
    kill "$demo_service_pid" 2>/dev/null || true
    wait "$demo_service_pid" 2>/dev/null || true
    rm -f "$demo_service_log"
  done
  return 1
}
