#!/usr/bin/env bash
# The run command as a newcomer meets it: it installs only what building and
# running need, builds the program asked for alone, and runs it in the
# caller's folder with the arguments given, on a simulated board whose
# inputs move. The scripts run from a copy of scripts/, with stand-ins for
# the package manager and cmake that note how they were called; then the
# real configuration of the programs alone is made without the tests'
# packages.
# Usage: run_command_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$scratch/tree
stand_ins=$scratch/bin
caller=$scratch/caller
calls=$scratch/calls
mkdir -p "$tree" "$stand_ins" "$caller"
cp -r "$source_dir/scripts" "$tree/"

# Nothing is installed; apt-get and sudo note their calls; cmake notes its
# calls and "builds" each target as a program that notes where it ran and
# its arguments.
printf '#!/bin/sh\nexit 1\n' >"$stand_ins/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$calls" >"$stand_ins/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$stand_ins/sudo"
cat >"$stand_ins/cmake" <<EOF
#!/usr/bin/env bash
echo "cmake \$*" >>"$calls"
[ "\$1" = --build ] || exit 0
build=\$2
set -- "\${@:3}"
while [ \$# -gt 0 ]; do
  if [ "\$1" = --target ]; then
    mkdir -p "\$build/\$2"
    printf '#!/bin/sh\n{ pwd; printf "%%s\\\\n" "\$@"; } >"%s.ran"\n' "$scratch/\$2" >"\$build/\$2/\$2"
    chmod +x "\$build/\$2/\$2"
    shift
  fi
  shift
done
EOF
chmod +x "$stand_ins"/*

# Runs a run command from the caller's folder; its standard error is kept.
run() {
  : >"$calls"
  rm -f "$scratch"/*.ran
  (cd "$caller" && PATH="$stand_ins:$PATH" "$tree/scripts/$1" "${@:2}") 2>"$scratch/err" ||
    fail "$1 failed: $(cat "$scratch/err")"
}

run_list=$("$source_dir/scripts/install-deps" --list run)
test_list=$("$source_dir/scripts/install-deps" --list test)
[ -n "$test_list" ] || fail "install-deps lists no test packages"

run run-chartrec --display=headless "--keys=E{Esc}"
installed=$(sed -n 's/^apt-get install -y -qq //p' "$calls")
[ -n "$installed" ] || fail "nothing installed: $(cat "$calls")"
for package in $installed; do
  grep -qx "$package" <<<"$run_list" || fail "$package installed, not on the run list"
  ! grep -qx "$package" <<<"$test_list" || fail "test-only package $package installed"
done
[ "$(wc -w <<<"$installed")" -eq "$(wc -l <<<"$run_list")" ] || fail "not all of the run list installed"
grep -q '^cmake -S .* -DMODEL627_TESTS=OFF' "$calls" || fail "configured with the tests: $(cat "$calls")"
builds=$(grep '^cmake --build' "$calls")
[ "$(grep -o -- '--target [^ ]*' <<<"$builds")" = "--target chartrec" ] || fail "builds more than chartrec: $builds"
expected=$(printf '%s\n' "$caller" --sim=ch0=sine:3:0.05,ch1=triangle:2:0.02 --display=headless "--keys=E{Esc}")
[ "$(cat "$scratch/chartrec.ran")" = "$expected" ] || fail "chartrec ran as $(cat "$scratch/chartrec.ran")"
[ "$(grep -c 'simulated board' "$scratch/err")" -eq 1 ] && grep 'simulated board' "$scratch/err" | grep -q -- '--sim=' ||
  fail "no one line on the moving inputs and the quiet ones: $(cat "$scratch/err")"

# A wiring or a board of the caller's own is left as given, without a word.
for own in --sim=ch0=dc:1 --board=ports; do
  run run-chartrec "$own"
  [ "$(cat "$scratch/chartrec.ran")" = "$(printf '%s\n' "$caller" "$own")" ] || fail "$own not left alone"
  ! grep -q 'simulated board' "$scratch/err" || fail "a word on the board with $own: $(cat "$scratch/err")"
done

# A build/ configured before (by the test command) is built as it is.
mkdir -p "$tree/build"
touch "$tree/build/CMakeCache.txt"
run run-voltmon
! grep -q '^cmake -S' "$calls" || fail "a configured build/ was configured again"
grep -q -- '--sim=ch0=sine' "$scratch/voltmon.ran" || fail "voltmon without the moving inputs"

run run-chartview recording.txt --follow
[ "$(cat "$scratch/chartview.ran")" = "$(printf '%s\n' "$caller" recording.txt --follow)" ] ||
  fail "chartview ran as $(cat "$scratch/chartview.ran")"

# The programs alone configure without the packages of the tests and the
# benchmarks, and without their targets.
configured=$scratch/configured
cmake -S "$source_dir" -B "$configured" -DMODEL627_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$scratch/configure.log" 2>&1 ||
  fail "the programs alone do not configure: $(tail -5 "$scratch/configure.log")"
targets=$(cmake --build "$configured" --target help)
for program in chartrec voltmon chartview; do
  grep -q "^\.\.\. $program\$" <<<"$targets" || fail "no target $program"
done
! grep -E '_tests$|^\.\.\. benchmarks$|^\.\.\. fuzz_' <<<"$targets" || fail "test targets configured"
echo "run command: PASS"
