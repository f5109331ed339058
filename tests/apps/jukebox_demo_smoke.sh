#!/usr/bin/env bash
# zorbel-jukebox demo end to end, on a demo made afresh in a temporary folder with its own
# registry root and data folder: the program must succeed and show every part of the demo.
# Usage: jukebox_demo_smoke.sh <zorbel-jukebox> <zorbel-make-demo>
set -euo pipefail
jukebox=$1
make_demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
export ZORBEL_ROOT="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  HOME="$work/home" TMPDIR="$work/tmp" ZORBEL_AUDIO_OUTPUT="wav:$work/heard.wav"

"$make_demo" "$work/demo" >/dev/null
status=0
"$jukebox" demo "$work/demo" >"$work/out.txt" 2>&1 || status=$?
fail() {
  echo "jukebox demo: $1" >&2
  cat "$work/out.txt" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
while IFS= read -r expected; do
  grep -qF -- "$expected" "$work/out.txt" || fail "the output lacks: $expected"
done <<'LINES'
== Song list of
== Walking it backwards with repeat
== The same songs shuffled
== Final playlist
== Tag of Overture.mp3
== Frame analysis of Overture.mp3
== Scanning the demo into the song database
== Looking a song up
(Demo Ensemble) - Overture
(Ärger & Söhne) - Second Light
== Playing the demo
1/6  (Demo Ensemble) - Overture
2/6  Chime
3/6  Little Tune
order 1 / 1
6/6  (Demo Ensemble) - Third Step
0:02 / 0:02
LINES
[ -s "$work/demo/final.m3u" ] || fail "no final playlist was written"
# Five songs of 2 s and a module of 1.92 s were heard: the sound output (16-bit stereo) sounds
# for at least 11.5 s, counted in blocks of 10 ms that hold a sample above 64.
sounding=$(python3 - "$work/heard.wav" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"data") + 8
samples = array.array("h", data[at:at + (len(data) - at) // 2 * 2])
block = 441 * 2
print(sum(1 for i in range(0, len(samples), block) if max(map(abs, samples[i:i + block]), default=0) > 64) // 100)
PY
)
[ "$sounding" -ge 11 ] || fail "the sound output sounds for only $sounding s"
