#!/usr/bin/env bash
# The service units as an administrator checks them, installed into a
# scratch prefix: systemd-analyze verify finds nothing to say, and
# systemd-analyze security rates each unit 2.0 or lower, with each drop-in
# (real ports, instruments, a store) too. The example options files are ones the programs take.
# Usage: systemd_units_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
highest_exposure=2.0

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
examples=$prefix/share/doc/model627/examples
drop_ins=(ports.conf instruments.conf store.conf)
for drop_in in "${drop_ins[@]}"; do
  [ -f "$examples/$drop_in" ] || fail "the drop-in $drop_in is not installed"
done

# The rating systemd-analyze gives a unit file.
exposure() {
  systemd-analyze security --offline=true "$1" | sed -n 's/^.*Overall exposure level for [^:]*: \([0-9.]*\) .*$/\1/p'
}

units=$scratch/units
mkdir "$units"
for program in chartrec voltmon; do
  installed=$prefix/lib/systemd/system/$program@.service
  [ -f "$installed" ] || fail "$program@.service is not installed"
  # An instance of the template, its program where this prefix holds it
  # (verify checks that the program and its manual page are there).
  unit=$units/$program@lab1.service
  sed "s#/usr/bin/$program #$prefix/bin/$program #" "$installed" >"$unit"
  grep -q "^ExecStart=$prefix/bin/$program " "$unit" || fail "$program@.service does not start /usr/bin/$program"
  said=$(MANPATH=$prefix/share/man systemd-analyze verify "$unit" 2>&1) || fail "verify $program@.service: $said"
  [ -z "$said" ] || fail "verify $program@.service says: $said"

  score=$(exposure "$unit")
  [ -n "$score" ] || fail "no exposure level for $program@.service"
  awk -v s="$score" -v m="$highest_exposure" 'BEGIN { exit !(s <= m) }' ||
    fail "$program@.service is rated $score, above $highest_exposure"
  rated="exposure $score"
  for drop_in in "${drop_ins[@]}"; do
    mkdir "$unit.d"
    cp "$examples/$drop_in" "$unit.d/"
    said=$(MANPATH=$prefix/share/man systemd-analyze verify "$unit" 2>&1) || fail "verify with $drop_in: $said"
    [ -z "$said" ] || fail "verify $program@.service with $drop_in says: $said"
    with_drop_in=$(exposure "$unit")
    awk -v s="$with_drop_in" -v m="$highest_exposure" 'BEGIN { exit !(s <= m) }' ||
      fail "$program@.service with $drop_in is rated $with_drop_in, above $highest_exposure"
    rm -r "$unit.d"
    rated+=", with $drop_in $with_drop_in"
  done
  echo "$program@.service: $rated"

  # The example options file is one the program takes (--help reads the
  # whole command line first).
  start=--record; [ "$program" = voltmon ] && start=--measure
  "$prefix/bin/$program" --options="$examples/$program-example.conf" "$start" --help >/dev/null ||
    fail "$program-example.conf is refused"
done

# The example records moving inputs, not a flat line: both channels of its
# data file take many values.
example_run=$scratch/example
mkdir "$example_run"
(cd "$example_run" &&
  "$prefix/bin/chartrec" --options="$examples/chartrec-example.conf" --serve=127.0.0.1:0 --display=headless \
    --clock=virtual --record '--keys={wait 20}E{Esc}' 2>/dev/null) || fail "the example options did not record"
for field in 2 3; do
  values=$(awk -v f="$field" '{ print $f }' "$example_run/example.dat" | sort -u | wc -l)
  [ "$values" -ge 10 ] || fail "the example's channel $((field - 2)) takes $values values: $(head -3 "$example_run/example.dat")"
done
echo "service units pass"
