#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its control fields
# and contents, unpacks it into a scratch root and runs the programs there;
# then checks how the package recipe, packaging/build-package, configures
# and builds.
# Usage: debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
package=$(ls "$scratch"/out/model627_"$version"_*.deb) || fail "no model627_${version} package made"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = model627 ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
depends=$(field Depends)
# The font named by hand, and libraries that only the binaries' own links
# can have brought in.
for needed in console-setup-linux libc6 libsdl2-2.0-0 libncursesw6 libpng16-16; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# Read whole before searching: grep -q leaving early would break the pipe.
info=$(dpkg-deb -I "$package")
grep -q '^ Depends: ' <<<"$info" || fail "dpkg-deb -I shows no dependencies"
# systemd is told of the service units when the package comes and goes.
for script in postinst postrm; do
  grep -q " $script" <<<"$info" || fail "the package has no $script"
done

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for path in ./usr/bin/chartrec ./usr/bin/voltmon ./usr/bin/chartview \
            ./usr/share/man/man1/chartrec.1.gz ./usr/share/man/man1/voltmon.1.gz ./usr/share/man/man1/chartview.1.gz \
            ./usr/share/applications/chartrec.desktop ./usr/share/applications/voltmon.desktop \
            ./usr/share/applications/chartview.desktop \
            ./usr/share/icons/hicolor/scalable/apps/chartrec.svg ./usr/share/icons/hicolor/scalable/apps/voltmon.svg \
            ./usr/share/icons/hicolor/scalable/apps/chartview.svg \
            ./usr/share/doc/model627/README.md ./usr/share/doc/model627/docs/files.md \
            ./usr/share/doc/model627/LICENSE \
            ./usr/share/doc/model627/copyright ./usr/share/doc/model627/changelog.gz \
            ./usr/lib/systemd/system/chartrec@.service ./usr/lib/systemd/system/voltmon@.service \
            ./usr/share/doc/model627/examples/chartrec-example.conf \
            ./usr/share/doc/model627/examples/voltmon-example.conf ./usr/share/doc/model627/examples/ports.conf \
            ./usr/share/doc/model627/examples/instruments.conf; do
  grep -qxF "$path" <<<"$contents" || fail "package lacks $path"
done
# Manual pages are installed compressed only.
! grep -q '^\./usr/share/man/.*\.[0-9]$' <<<"$contents" || fail "uncompressed manual page in the package"

root=$scratch/root
dpkg -x "$package" "$root"
[ "$("$root/usr/bin/chartrec" --version)" = "chartrec $version" ] || fail "unpacked chartrec --version"
[ "$("$root/usr/bin/voltmon" -V)" = "voltmon $version" ] || fail "unpacked voltmon -V"

# Debian's tools read the copyright file in its machine-readable form, and
# the changelog's latest entry as the package's version and maintainer.
doc=$root/usr/share/doc/model627
for header in 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
              'Files: *' 'License: Expat'; do
  grep -qxF "$header" "$doc/copyright" || fail "copyright lacks '$header'"
done
grep -q '^Copyright: [0-9]' "$doc/copyright" || fail "copyright names no copyright holder"
grep -q '^ Permission is hereby granted' "$doc/copyright" || fail "copyright lacks the licence text"
grep -qxF ' .' "$doc/copyright" || fail "copyright's licence text has no paragraph breaks"
changelog=$(gzip -dc "$doc/changelog.gz")
[ "$(head -n1 <<<"$changelog")" = "model627 ($version) unstable; urgency=medium" ] ||
  fail "changelog's latest entry is not version $version: $(head -n1 <<<"$changelog")"
grep -qF " -- $(field Maintainer)  " <<<"$changelog" || fail "changelog's entry is not signed by $(field Maintainer)"
[[ "$(field Maintainer)" != *@localhost* ]] || fail "maintainer address on localhost"

# The viewer reads chartrec's data files only: every other text file is left
# to the text editors.
! grep -q '^MimeType=.*text/plain' "$root"/usr/share/applications/*.desktop ||
  fail "a desktop entry claims every text/plain file"

# The recipe, with stand-ins for cmake and cpack that keep their arguments
# one to a line: a Release build of the programs alone with Debian's
# hardened flags, then the package.
stand_ins=$scratch/bin
recipe_build=$scratch/recipe
mkdir -p "$stand_ins" "$recipe_build"
for tool in cmake cpack; do
  printf '#!/bin/sh\n{ echo "%s $PWD"; printf "%%s\\n" "$@"; echo; } >>"%s"\n' "$tool" "$scratch/calls" \
    >"$stand_ins/$tool"
done
chmod +x "$stand_ins"/*
PATH="$stand_ins:$PATH" "$source_dir/packaging/build-package" "$recipe_build" >/dev/null ||
  fail "the package recipe failed"
calls=$(cat "$scratch/calls")
configure=$(awk -v RS= 'NR == 1' <<<"$calls")
for wanted in -DCMAKE_BUILD_TYPE=Release -DMODEL627_TESTS=OFF; do
  grep -qxF -- "$wanted" <<<"$configure" || fail "the recipe configures without $wanted: $configure"
done
compiler_flags=$(grep '^-DCMAKE_CXX_FLAGS=' <<<"$configure") || fail "the recipe gives no compiler flags"
linker_flags=$(grep '^-DCMAKE_EXE_LINKER_FLAGS=' <<<"$configure") || fail "the recipe gives no linker flags"
for wanted in -D_FORTIFY_SOURCE= -fstack-protector-strong -Werror=format-security; do
  grep -qF -- "$wanted" <<<"$compiler_flags" || fail "compiler flags lack $wanted: $compiler_flags"
done
for wanted in -z,relro -z,now; do
  grep -qF -- "$wanted" <<<"$linker_flags" || fail "linker flags lack $wanted: $linker_flags"
done
grep -qx -- "--build" <<<"$calls" || fail "the recipe builds nothing: $calls"
grep -qx "cpack $recipe_build" <<<"$calls" && grep -qx DEB <<<"$calls" ||
  fail "the recipe makes no Debian package in its build folder: $calls"

# The recipe's configuration, made for real, needs none of the tests'
# packages and has none of their targets.
mapfile -t arguments < <(sed -n '2,/^$/p' "$scratch/calls" | sed '$d')
cmake "${arguments[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      >"$scratch/configure.log" 2>&1 || fail "the recipe does not configure: $(tail -5 "$scratch/configure.log")"
targets=$(cmake --build "$recipe_build" --target help)
! grep -E '_tests$|^\.\.\. benchmarks$' <<<"$targets" || fail "the recipe configures the tests"

echo "package $package is complete"
