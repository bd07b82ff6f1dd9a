#!/usr/bin/env bash
# chartrec@.service run for real: a systemd booted in a container
# (systemd-nspawn over this machine's own /usr, everything else fresh)
# starts the installed unit with an options file, is told READY once the
# first record is in, shows its STATUS line, starts it again after kill -9,
# and stops it with exit status 0; the data file's folder then holds two
# recordings, the second telling the unclean end. With the instruments
# drop-in the unit lists the instruments (the instrument library starts,
# USB included) and reads what only its groups may read.
# Usage: service_in_container_test.sh BUILD_DIR
# Exit status 77 (skipped) where no container can be booted here.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

command -v systemd-nspawn >/dev/null || skip "systemd-nspawn is not installed (package systemd-container)"
[ "$(id -u)" = 0 ] || skip "booting a container needs root"

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
units=$scratch/units
out=$scratch/out
mkdir "$units" "$out"
sed "s#^ExecStart=/usr/bin/chartrec #ExecStart=/opt/m627/bin/chartrec #" \
  "$prefix/lib/systemd/system/chartrec@.service" >"$units/chartrec@.service"

# What runs in the container once it has booted, then powers it off.
cat >"$units/check.sh" <<'CHECK'
#!/bin/sh
exec >/out/log 2>&1
set -x
mkdir -p /etc/model627
printf -- '# lab 1\n--rate=10\n--file=lab1.dat\n' >/etc/model627/chartrec-lab1.conf
systemctl daemon-reload
if systemctl start chartrec@lab1; then echo started >/out/started; fi
systemctl show -p StatusText --value chartrec@lab1 >/out/status
sleep 2
kill -9 "$(systemctl show -p MainPID --value chartrec@lab1)"
# RestartSec= is 10 s.
sleep 14
systemctl show -p NRestarts --value chartrec@lab1 >/out/restarts
systemctl show -p ActiveState --value chartrec@lab1 >/out/restarted
sleep 2
systemctl stop chartrec@lab1
systemctl show -p ExecMainStatus --value chartrec@lab1 >/out/stop_status
cp /var/lib/model627/lab1.dat /var/lib/model627/lab1.dat.events /out/
journalctl --no-pager -u chartrec@lab1
# The unit with the instruments drop-in, its program listing the devices.
printf 'for the group dialout only\n' >/run/dialout-only
chgrp dialout /run/dialout-only
chmod 0640 /run/dialout-only
drop_ins=/etc/systemd/system/chartrec@devices.service.d
mkdir -p "$drop_ins"
cp /opt/m627/share/doc/model627/examples/instruments.conf "$drop_ins/"
printf '[Service]\nType=oneshot\nExecStart=\nExecStart=/opt/m627/bin/chartrec --list-devices\nExecStart=/bin/cat /run/dialout-only\nStandardOutput=file:/out/devices\n' \
  >"$drop_ins/list.conf"
systemctl daemon-reload
systemctl start chartrec@devices
systemctl show -p ExecMainStatus --value chartrec@devices >/out/devices_status
journalctl --no-pager -u chartrec@devices
systemctl poweroff
CHECK
chmod +x "$units/check.sh"
cat >"$units/m627-check.service" <<'UNIT'
[Service]
Type=oneshot
ExecStart=/opt/m627-check/check.sh
UNIT

timeout 180 systemd-nspawn -q --directory=/ --volatile=yes --register=no --keep-unit --machine="m627-$$" \
  --bind="$out:/out" --bind-ro="$prefix:/opt/m627" --bind-ro="$units:/opt/m627-check" \
  --bind-ro="$units/chartrec@.service:/etc/systemd/system/chartrec@.service" \
  --bind-ro="$units/m627-check.service:/etc/systemd/system/m627-check.service" \
  --boot -- systemd.unit=m627-check.service systemd.firstboot=off </dev/null >"$scratch/boot.log" 2>&1 || true
[ -f "$out/log" ] || { tail -20 "$scratch/boot.log"; skip "no container booted here"; }

[ -f "$out/started" ] || { cat "$out/log"; fail "chartrec@lab1 did not start"; }
grep -Eq '^recording: [0-9]+ scans, 0 missed, lab1.dat [0-9]+ bytes$' "$out/status" ||
  fail "status line: $(cat "$out/status")"
[ "$(cat "$out/restarts")" = 1 ] || fail "restarts after kill -9: $(cat "$out/restarts")"
[ "$(cat "$out/restarted")" = active ] || fail "not active again after kill -9: $(cat "$out/restarted")"
[ "$(cat "$out/stop_status")" = 0 ] || fail "exit status of the stop: $(cat "$out/stop_status")"
events=$(cat "$out/lab1.dat.events")
[ "$(grep -c '"event":"start"' <<<"$events")" = 2 ] || fail "not two recordings: $events"
grep -q '"previous_end":"unclean","gap":' <<<"$events" || fail "the unclean end is not told: $events"
tail -n1 <<<"$events" | grep -q '"event":"end".*"cause":"signal"' || fail "no end by the stop: $events"
records=$(tr -d '\r' <"$out/lab1.dat" | grep -cvE '^ +[0-9.]+ +-?[0-9.]+ $' || true)
[ "$records" = 0 ] || fail "$records lines of the data file are not whole records"
[ "$(cat "$out/devices_status")" = 0 ] || { cat "$out/log"; fail "--list-devices with instruments.conf: status $(cat "$out/devices_status")"; }
grep -q '^sigrok:demo ' "$out/devices" || fail "no demo device listed with instruments.conf: $(cat "$out/devices")"
grep -q '^for the group dialout only$' "$out/devices" || fail "the group dialout is not the unit's: $(cat "$out/devices")"
echo "chartrec@lab1 ran in a container: started, restarted after kill -9, stopped with status 0; listed the instruments with instruments.conf"
