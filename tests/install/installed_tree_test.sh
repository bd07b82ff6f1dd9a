#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and uses it from there as a
# user would, away from the source and build trees.
# Usage: installed_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in chartrec voltmon chartview; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program missing"
  [ -f "$prefix/share/applications/$program.desktop" ] || fail "desktop entry of $program missing"
  page=$prefix/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "compressed manual page of $program missing"
  warnings=$(gzip -dc "$page" | groff -ww -man -z 2>&1) || fail "groff failed on $program.1"
  [ -z "$warnings" ] || fail "groff warns on $program.1: $warnings"
  [ "$(MANPATH=$prefix/share/man man -w "$program")" = "$page" ] || fail "man does not find $program"
  help=$("$prefix/bin/$program" --help)
  grep -q "man $program\$" <<<"$help" || fail "$program --help does not point to its manual page"
done

# Every desktop entry is valid and starts an installed program with an
# installed icon.
entries=("$prefix"/share/applications/*.desktop)
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "invalid desktop entry $entry"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$prefix/bin/$exec_program" ] || fail "$entry starts $exec_program, which is not installed"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon of $entry missing"
done
for doc in README.md LICENSE copyright changelog.gz; do
  [ -s "$prefix/share/doc/model627/$doc" ] || fail "share/doc/model627/$doc missing"
done
# The manual's pages that the README links lie beside it.
pages=$(grep -o '](docs/[^)#]*' "$prefix/share/doc/model627/README.md" | cut -c3- | sort -u)
[ -n "$pages" ] || fail "the installed README links no page of the manual"
for page in $pages; do
  [ -s "$prefix/share/doc/model627/$page" ] || fail "share/doc/model627/$page, linked from the README, missing"
done

# The installed programs run from an unrelated folder with a bare
# environment: a recording into a file, the meter's exit, and the viewer's
# picture of the recording.
work=$scratch/work
mkdir "$work"
cd "$work"
env -i PATH=/usr/bin:/bin "$prefix/bin/chartrec" --display=headless --clock=virtual --sim=ch0=dc:1.25 \
  '--keys={Enter}data.txt{Enter}{wait 1}E{Esc}' || fail "installed chartrec did not end normally"
head -c 21 data.txt | cmp -s - <(printf '    0.00  1250.000 \r\n') || fail "installed chartrec recorded: $(head -c 21 data.txt)"
env -i PATH=/usr/bin:/bin "$prefix/bin/voltmon" --display=headless --clock=virtual '--keys=YM6{Enter}' ||
  fail "installed voltmon did not end normally"
env -i PATH=/usr/bin:/bin "$prefix/bin/chartview" data.txt --png=view.png || fail "installed chartview did not draw"
[ -s view.png ] || fail "installed chartview wrote no picture"
echo "installed tree works"
