# shellcheck shell=sh
# The waits of a driven run, shared by the host's driver (sim-driver.sh,
# bash) and the emulated board's jobs (board-jobs.sh, busybox sh): POSIX sh
# with `local`. The one who sources it defines
#   wait_seconds      how long any one wait may take
#   frame_hash        prints a hash of the frame buffer as it is now
#   nap               sleeps 50 ms
#   wait_fail TEXT    ends the run with TEXT
# and keeps the program's pid in app_pid and the last page's hash in
# last_frame.

wait_until() {
  echo $(($(date +%s) + wait_seconds))
}

wait_for() {  # FILE TEXT
  local until
  until=$(wait_until)
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    kill -0 "$app_pid" 2>/dev/null || wait_fail "the program ended while waiting for \"$2\""
    [ "$(date +%s)" -lt "$until" ] || wait_fail "no \"$2\" in $1 after ${wait_seconds}s"
    nap
  done
}

# A new page: the frame buffer differs from the last page seen and then
# stays the same for a moment.
wait_for_page() {
  local until seen="" stable=0 now
  until=$(wait_until)
  while [ "$(date +%s)" -lt "$until" ]; do
    now=$(frame_hash)
    if [ "$now" != "$seen" ]; then
      seen=$now
      stable=0
    elif [ "$now" != "$last_frame" ]; then
      stable=$((stable + 1))
      if [ $stable -ge 6 ]; then
        last_frame=$now
        return 0
      fi
    fi
    nap
  done
  wait_fail "no new page shown within ${wait_seconds}s"
}

# Until the message folder FOLDER holds no message file or marker: the
# navigation application has answered everything sent so far.
wait_for_quiet() {  # FOLDER
  local until
  until=$(wait_until)
  while ls "$1" | grep -q -e '\.message$' -e '\.finished$'; do
    [ "$(date +%s)" -lt "$until" ] || wait_fail "the message folder never became quiet"
    nap
  done
}
