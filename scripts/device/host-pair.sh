# A simulated device on the host for the benchmarks that run the program
# and a navigation peer as two fieldmark-sim processes: a work folder with
# the device root in it, and the two processes stopped with it on exit.
# Sourced; the caller starts the processes and sets app_pid and nav_pid.
#   start_host_pair NAME   (work=/tmp/fieldmark-NAME-..., root=$work/root)
start_host_pair() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/fieldmark-$1-XXXXXX")
  root=$work/root
  app_pid=0
  nav_pid=0
  trap stop_host_pair EXIT
}

stop_host_pair() {
  if [ "$app_pid" -gt 0 ]; then kill -9 "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ "$nav_pid" -gt 0 ]; then kill "$nav_pid" 2>/dev/null || true; wait "$nav_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}

now_ms() { date +%s%3N; }
