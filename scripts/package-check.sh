#!/usr/bin/env bash
# Builds the Debian packages, installs them into a fresh prefix (or, with --system, onto this
# machine with apt-get), then builds and runs outside the source tree the example C++ host, once
# found through pkg-config and once through find_package, and the example Python script. Each
# plays a module to a WAV file, which must hold sound, and reads an ID3v1 tag of the installed
# demo. The first creation also registers the installed libraries for the (fresh) user.
# Usage: scripts/package-check.sh [--system] [build-folder]   (default build-package)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
system=0
if [[ "${1:-}" == "--system" ]]; then
  system=1
  shift
fi
build=$(realpath -m "${1:-$here/build-package}")
python=/usr/bin/python3

# The packages: a build for /usr with Debian's interpreter, without the tests.
mkdir -p "$build"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DZORBEL_BUILD_TESTS=OFF -DPython3_EXECUTABLE="$python" > "$build/configure.log"
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB > cpack.log)
debs=("$build"/*.deb)
for deb in "${debs[@]}"; do
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Package Depends | sed 's/^/   /'
done
for package in libzorbel libzorbel-dev python3-zorbel zorbel-tools; do
  ls "$build/${package}_"*.deb > /dev/null || { echo "package $package was not built"; exit 1; }
done

work=$(mktemp -d /tmp/zorbel-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
if ((system)); then
  apt-get install -y -qq "${debs[@]}"
  root=
else
  root="$work/root"
  for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir="$root/usr/lib/$multiarch"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
export LD_LIBRARY_PATH="$libdir"
export PATH="$root/usr/bin:$PATH"
export PYTHONPATH="$root/usr/lib/python3/dist-packages"
# A fresh user: registry, settings and temporary files of its own, nothing of the build tree.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export ZORBEL_ROOT="$work/home/.config/zorbel" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"

echo "== installed files"
for file in "$libdir/libZorbel.so.1" "$libdir/libBraxtel.so.1" "$libdir/libZorbel.so" \
    "$root/usr/include/zorbel/zorbel.hpp" "$libdir/cmake/Zorbel/ZorbelConfig.cmake" \
    "$root/usr/bin/zorbel-jukebox" "$root/usr/bin/zorbel-register" "$root/usr/bin/zorbel-reg" \
    "$root/usr/share/man/man1/zorbel-jukebox.1.gz" "$root/usr/share/zorbel/demo/demo.m3u"; do
  [[ -e "$file" ]] || { echo "missing: $file"; exit 1; }
done
for library in libZorbel libBraxtel; do
  soname=$(objdump -p "$libdir/$library.so.1" | awk '$1 == "SONAME" {print $2}')
  [[ "$soname" == "$library.so.1" ]] || { echo "$library: soname '$soname'"; exit 1; }
done
mp3="$root/usr/share/zorbel/demo/Overture.mp3"
"$python" "$here/tests/install/write_module.py" "$work/tune.mod" "Install Tune"

# The host sources copied out of the tree; nothing below points back into it.
cp -r "$here/examples" "$work/examples"
cd "$work"

run_host() {  # <name> <command...>: runs a host with its own WAV output and checks both
  local name=$1
  shift
  ZORBEL_AUDIO_OUTPUT="wav:$work/$name.wav" "$@" "$work/tune.mod" "$mp3" | tee "$work/$name.out"
  grep -q '^module "Install Tune", 4 channels$' "$work/$name.out"
  grep -q '^Title: Overture$' "$work/$name.out"
  "$python" "$here/tests/install/wav_has_sound.py" "$work/$name.wav"
}

echo "== C++ host through pkg-config"
c++ -std=c++20 -Wall -Wextra -Werror -o host-pkgconfig examples/host/jukebox_host.cpp \
  $(pkg-config --cflags --libs zorbel)
run_host pkgconfig ./host-pkgconfig
grep -q '^end of media after' "$work/pkgconfig.out"
echo "== C++ host through find_package"
cmake -S examples/host -B host-cmake -DCMAKE_PREFIX_PATH="$root/usr" > host-cmake.log
cmake --build host-cmake > host-cmake-build.log
run_host cmake ./host-cmake/jukebox_host
echo "== Python script"
run_host python "$python" examples/python/play_and_tag.py

echo "== registration on first use"
# The hosts above were the fresh user's first: the class records now name the installed files.
clsid=$(zorbel-reg query 'HKCR\ZorbelKit.MODFile\CLSID' /ve | awk '/REG_SZ/ {print $NF}')
zorbel-reg query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve | tee "$work/server.out"
grep -q "$libdir/libZorbel.so" "$work/server.out"
zorbel-reg query 'HKCR\Braxtel.API\CLSID' /ve
pkg-config --modversion zorbel braxtel
echo "package check passed"
