#!/bin/busybox sh
# /init of the emulated board (busybox sh, as process 1): mounts the kernel's
# file systems, loads the card's drivers, mounts the FAT card on /mnt/sdcard
# and a tmpfs on /var/run, points /dev/fb at the real frame buffer, takes the
# frame-buffer console off it, then runs the job named on the kernel command
# line (fieldmark.job=NAME, scripts/device/board-jobs.sh) and restarts the board, which
# ends qemu (-no-reboot). Every line for the host starts with "board: ".
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

say() {
  echo "board: $*" >/dev/console
}

# Ends the board: the card unmounted when it can be, then a restart.
halt_board() {
  sync
  umount /mnt/sdcard 2>/dev/null
  say "halt"
  reboot -f
}

board_fail() {
  say "FAIL $*"
  halt_board
}

for module in armmmci fat vfat nls_cp437 nls_ascii nls_iso8859-1 nls_utf8; do
  insmod "/lib/modules/$module.ko" 2>/dev/null || board_fail "insmod $module failed"
done

# The card shows up shortly after its driver loads.
tries=0
until [ -b /dev/mmcblk0 ]; do
  tries=$((tries + 1))
  [ $tries -le 100 ] || board_fail "no SD card (/dev/mmcblk0) within 10 s"
  usleep 100000
done
mkdir -p /mnt/sdcard /var/run
mount -t tmpfs -o size=1m tmpfs /var/run || board_fail "no tmpfs on /var/run"
mount -t vfat /dev/mmcblk0 /mnt/sdcard || board_fail "the FAT card does not mount"

[ -c /dev/fb0 ] || board_fail "no frame buffer (/dev/fb0)"
# The console's text and cursor would be drawn over the program's pixels.
for console in /sys/class/vtconsole/vtcon*; do
  if grep -q "frame buffer" "$console/name" 2>/dev/null; then
    echo 0 >"$console/bind"
  fi
done
ln -s /dev/fb0 /dev/fb
mkfifo /dev/ts

cp /board/gpspipe /dev/gpspipe

. /board/jobs.sh
job=$(word_of job)
say "up: job ${job:-none}, screen $(cat /sys/class/graphics/fb0/virtual_size), stride $(cat /sys/class/graphics/fb0/stride), kernel $(uname -r)"
case "$job" in
  capture | cuts | settle) "job_$job" ;;
  *) board_fail "no job '$job'" ;;
esac
halt_board
