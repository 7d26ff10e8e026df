# The jobs of the emulated board (busybox sh), sourced by its /init, which
# has mounted the card, /var/run and the frame buffer and defined say,
# job_fail and $job. The device program is the card's
# /mnt/sdcard/Fieldmark/fieldmark; /bin/fieldmark-sim is the ARM build of the
# simulated navigation application and of `tap`, run with the root "/".
# Jobs (fieldmark.job=NAME on the kernel command line):
#   capture   the fresh-map capture, then one more; prints page 1's hash (the
#             frame buffer's pixels without the padding of its scan lines)
#   cuts      captures one after another until the power goes, each with its
#             own GPS fix (fieldmark.first=K: the first capture's number)
#   settle    starts the program, lets it take up what it kept, stops it
# Lines for the host: "board: page1 MD5", "board: begin K", "board: complete K",
# "board: done", "board: FAIL ...".

KWait=60   # seconds for any one step; the emulated core is slow under load
sim=/bin/fieldmark-sim
program=/mnt/sdcard/Fieldmark/fieldmark
run_log=/mnt/sdcard/Fieldmark/Fieldmark.log
flash_log=/sim/flash.log
app_pid=""
session=0
last_frame=""

read -r geometry </sys/class/graphics/fb0/virtual_size
read -r stride </sys/class/graphics/fb0/stride
xres=${geometry%,*}
yres=${geometry#*,}
frame_bytes=$((stride * yres))

# board_fail with the end of the program's output and its run log.
job_fail() {
  tail -n 8 /sim/fieldmark.out 2>/dev/null | sed 's/^/board: program: /' >/dev/console
  tail -n 4 "$run_log" 2>/dev/null | sed 's/^/board: run log: /' >/dev/console
  dmesg | grep -i -e fat -e mmc | tail -n 4 | sed 's/^/board: kernel: /' >/dev/console
  board_fail "$@"
}

word_of() {  # NAME: the value of fieldmark.NAME= on the kernel command line
  for word in $(cat /proc/cmdline); do
    case "$word" in
      "fieldmark.$1="*) echo "${word#*=}" ;;
    esac
  done
}

frame_hash() {
  head -c "$frame_bytes" /dev/fb0 | md5sum | cut -d' ' -f1
}

# The pixels without the padding at the end of each scan line, if any.
pixels_hash() {
  local line=0
  if [ "$stride" -eq $((xres * 2)) ]; then
    frame_hash
    return
  fi
  while [ $line -lt "$yres" ]; do
    dd if=/dev/fb0 bs="$stride" skip=$line count=1 2>/dev/null | head -c $((xres * 2))
    line=$((line + 1))
  done | md5sum | cut -d' ' -f1
}

# What the shared waits (waits.sh, beside this file on the board) ask for.
wait_seconds=$KWait
nap() {
  usleep 50000
}
wait_fail() {
  job_fail "$@"
}
. /board/waits.sh

tap_button() {  # 1..6, where the program's layout puts them on this screen
  "$sim" tap --root / --button "$1" >/dev/null || job_fail "tap on button $1 failed"
}

start_program() {
  mkdir -p /sim
  "$sim" nav --root / --serve >/sim/nav.out 2>&1 &
  "$program" >/sim/fieldmark.out 2>&1 &
  app_pid=$!
  # The program's output, not its run log: reading a log that a cut left
  # broken on the card would be the harness's doing, not the program's.
  wait_for /sim/fieldmark.out "Menus loaded"
  last_frame=$(frame_hash)
}

# Waits until the message folder holds no message file or marker, then
# sends "Dropmark" and waits for page 1.
dropmark() {
  session=$((session + 1))
  wait_for_quiet /var/run
  "$sim" nav --root / --app-pid "$app_pid" --pid $((app_pid * 16 + session)) --dropmark >/dev/null ||
    job_fail "the Dropmark was not sent"
  wait_for_page
}

taps() {  # BUTTON...: the pages after page 1; the last tap ends the choice
  while [ $# -gt 1 ]; do
    tap_button "$1"
    wait_for_page
    shift
  done
  tap_button "$1"
}

stop_program() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  "$sim" nav --root / --stop >/dev/null 2>&1
}

job_capture() {
  start_program
  dropmark
  say "page1 $(pixels_hash)"
  taps 1 1 1                       # Gatso, 30 mph, This side
  wait_for "$flash_log" "Reloading map... "
  dropmark
  taps 2 6 2 2                     # Mobile, next page, 70 mph, Other side
  wait_for "$flash_log" "'Mobile 70 mph' saved "
  stop_program
  say "done"
}

# Capture K's GPS fix: /board/gps/K.nmea, made by the host.
job_cuts() {
  local number
  number=$(word_of first)
  start_program
  while [ -f "/board/gps/$number.nmea" ]; do
    cp "/board/gps/$number.nmea" /dev/gpspipe
    say "begin $number"
    dropmark
    taps 1 1 1
    # The choice is complete once the program has taken the last tap: its
    # page leaves the screen.
    wait_for_page
    say "complete $number"
    number=$((number + 1))
  done
  stop_program
  say "done"
}

# The program started once more with nothing to capture: what it kept is
# taken up while it idles. Ends when the navigation application has seen no
# request for fieldmark.quiet seconds.
job_settle() {
  local quiet last now still=0
  quiet=$(word_of quiet)
  start_program
  last=$(cat /sim/requests.log 2>/dev/null | wc -l)
  while [ $still -lt "${quiet:-10}" ]; do
    sleep 1
    now=$(cat /sim/requests.log 2>/dev/null | wc -l)
    if [ "$now" = "$last" ]; then
      still=$((still + 1))
    else
      still=0
      last=$now
    fi
  done
  stop_program
  say "done"
}
