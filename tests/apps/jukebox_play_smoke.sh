#!/usr/bin/env bash
# zorbel-jukebox play as a program, on a demo made afresh in a temporary folder with its own
# registry root and data folder, playing to no output: a list that cannot be played, the
# appended silence, repeat, and Ctrl+C with a fade that restores the master volume.
# Usage: jukebox_play_smoke.sh <zorbel-jukebox> <zorbel-make-demo>
set -euo pipefail
jukebox=$1
make_demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
export ZORBEL_ROOT="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  HOME="$work/home" TMPDIR="$work/tmp" ZORBEL_AUDIO_OUTPUT=none
"$make_demo" "$work/demo" >/dev/null
demo="$work/demo"

fail() {
  echo "jukebox play: $1" >&2
  [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2
  exit 1
}
# Playlist lines end in CR LF.
playlist() {
  local file=$1
  shift
  : >"$file"
  for song in "$@"; do printf '%s\r\n' "$song" >>"$file"; done
}
now_ms() { date +%s%3N; }
# Waits up to 10 s until the output holds the text the given number of times.
wait_for() {
  local text=$1 times=$2
  for _ in $(seq 100); do
    [ "$(grep -cF -- "$text" "$work/out.txt" || true)" -ge "$times" ] && return 0
    sleep 0.1
  done
  fail "waited in vain for $times times: $text"
}

# Nothing playable: a text file named as an MP3, and a folder named as a WAV file.
echo "not a song" >"$work/text.mp3"
mkdir "$work/folder.wav"
playlist "$work/bad.m3u" "$work/text.mp3" "$work/folder.wav"
status=0
"$jukebox" play "$work/bad.m3u" >"$work/out.txt" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a list without a playable song gave status 0"
grep -qF 'Beim Öffnen der Datei' "$work/out.txt" || fail "no open error was shown"
grep -qF 'could be played' "$work/out.txt" || fail "no final message"

# A song of 2 s with 800 ms of silence appended; a bad song before it does not stop the list.
playlist "$work/one.m3u" "$work/text.mp3" "$demo/Chime.wav"
start=$(now_ms)
"$jukebox" play "$work/one.m3u" --silence 800 >"$work/out.txt" 2>&1 || fail "the list with one good song failed"
took=$(($(now_ms) - start))
[ "$took" -ge 2700 ] || fail "the song and its silence took only $took ms"
grep -qF '2/2  Chime' "$work/out.txt" || fail "the good song was not played"

# Repeat plays the list again; Ctrl+C with a fade stops it, and the master volume is restored.
"$jukebox" volume 40000 >/dev/null
playlist "$work/repeat.m3u" "$demo/Chime.wav"
"$jukebox" play "$work/repeat.m3u" --repeat --fade 1 >"$work/out.txt" 2>&1 &
player=$!
wait_for '1/1  Chime' 2
start=$(now_ms)
kill -INT "$player"
status=0
wait "$player" || status=$?
took=$(($(now_ms) - start))
[ "$status" -eq 0 ] || fail "Ctrl+C ended with status $status"
grep -qF 'fading out over 1 s' "$work/out.txt" || fail "no fade-out on Ctrl+C"
grep -qF 'stopped' "$work/out.txt" || fail "no stop on Ctrl+C"
[ "$took" -ge 900 ] && [ "$took" -le 4000 ] || fail "the fade-out took $took ms"
"$jukebox" volume | grep -qF 40000 || fail "the master volume was not restored: $("$jukebox" volume)"
