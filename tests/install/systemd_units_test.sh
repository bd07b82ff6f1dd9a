#!/usr/bin/env bash
# The service units as an administrator checks them, installed into a
# scratch prefix: systemd-analyze verify finds nothing to say, and
# systemd-analyze security rates each unit 2.0 or lower, with the drop-in
# for real ports too, and chartrec's with the drop-in for a store. The example options files are ones the programs take.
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
[ -f "$examples/ports.conf" ] || fail "the ports drop-in is not installed"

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
  mkdir "$unit.d"
  cp "$examples/ports.conf" "$unit.d/"
  with_ports=$(exposure "$unit")
  awk -v s="$with_ports" -v m="$highest_exposure" 'BEGIN { exit !(s <= m) }' ||
    fail "$program@.service with ports.conf is rated $with_ports, above $highest_exposure"
  rm -r "$unit.d"
  echo "$program@.service: exposure $score, with ports.conf $with_ports"
  if [ "$program" = chartrec ]; then
    mkdir "$unit.d"
    cp "$examples/store.conf" "$unit.d/"
    with_store=$(exposure "$unit")
    awk -v s="$with_store" -v m="$highest_exposure" 'BEGIN { exit !(s <= m) }' ||
      fail "$program@.service with store.conf is rated $with_store, above $highest_exposure"
    rm -r "$unit.d"
    echo "$program@.service: with store.conf $with_store"
  fi

  # The example options file is one the program takes (--help reads the
  # whole command line first).
  start=--record; [ "$program" = voltmon ] && start=--measure
  "$prefix/bin/$program" --options="$examples/$program-example.conf" "$start" --help >/dev/null ||
    fail "$program-example.conf is refused"
done
echo "service units pass"
