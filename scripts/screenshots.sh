#!/usr/bin/env bash
# Shows the library's window kinds on a virtual X display (Xvfb) through the presentation
# backend and takes a screenshot of each with ImageMagick's `import`: a host form with a tiled
# background, a form filled with its back colour, the player window playing a video, the
# centred picture show and the three window effects halfway; a real click and a real Escape key
# end picture shows.
# Usage: scripts/screenshots.sh [build folder, default build] [output folder, default screenshots]
# Needs xvfb, imagemagick, xdotool and gst-launch-1.0 (scripts/install-deps.sh) and the Python
# module built in the build folder (target zorbel_python).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
module=$(dirname "$(find "$build/bindings/python" -maxdepth 2 -name 'zorbel*.so' | head -n 1)")
[[ -n "$module" ]] || { echo "screenshots: build the zorbel_python target first" >&2; exit 1; }

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break
  sleep 0.05
done

root=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$root"' EXIT
DISPLAY=$display ZORBEL_ROOT=$root HOME=$root TMPDIR=$root PYTHONPATH="$module:$here/tests/bindings" ZORBEL_AUDIO_OUTPUT=none \
  python3 "$here/scripts/screenshot_windows.py" "$out"
ls -l "$out"
