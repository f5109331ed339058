#!/usr/bin/env bash
# zorbel-jukebox cd on a cue/bin image made here: it lists the tracks with their lengths and
# plays the chosen one into the WAV output, then stops; a drive without a disc is reported.
# Usage: jukebox_cd_smoke.sh <zorbel-jukebox>
set -euo pipefail
jukebox=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
export ZORBEL_ROOT="$work/registry" XDG_CONFIG_HOME="$work/config" HOME="$work/home" TMPDIR="$work/tmp"

# Track 1: 75 sectors (1 s); track 2: 38 sectors; raw 2352-byte sectors of noise.
head -c $(((75 + 38) * 2352)) /dev/urandom >"$work/disc.bin"
printf 'FILE "disc.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n' \
  >"$work/disc.cue"
export ZORBEL_CD_DRIVES="D:=$work/disc.cue;E:=" ZORBEL_AUDIO_OUTPUT="wav:$work/out.wav"

fail() {
  echo "jukebox cd: $1" >&2
  cat "$work/out.txt" >&2
  exit 1
}
"$jukebox" cd D: 2 >"$work/out.txt" 2>&1 || fail "exit status $?"
while IFS= read -r expected; do
  grep -qF -- "$expected" "$work/out.txt" || fail "the output lacks: $expected"
done <<'LINES'
D: 2 tracks, 00:01:38
  01  00:01:00  audio
  02  00:00:38  audio
playing track 02 (00:00:38)
stopped at 00:03:38
LINES
# The WAV output holds at least the track's samples after its 44-byte header.
[ "$(stat -c %s "$work/out.wav")" -ge $((44 + 38 * 2352)) ] || fail "the WAV output is too short"

status=0
"$jukebox" cd E: >"$work/out.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a drive without a disc gave exit status $status"
grep -qF "no disc in E:" "$work/out.txt" || fail "the empty drive is not reported"
