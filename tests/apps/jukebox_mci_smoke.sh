#!/usr/bin/env bash
# zorbel-jukebox mci: one command from the arguments, then a session of lines from standard
# input against a drive mapped to nothing; every answer is the readable one of the helper.
# Usage: jukebox_mci_smoke.sh <zorbel-jukebox>
set -euo pipefail
jukebox=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
export ZORBEL_ROOT="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  HOME="$work/home" TMPDIR="$work/tmp" ZORBEL_AUDIO_OUTPUT=none ZORBEL_CD_DRIVES="D:="

fail() {
  echo "jukebox mci: $1" >&2
  exit 1
}
[ "$("$jukebox" mci sysinfo all name 2)" = "OK. (sequencer)" ] || fail "one command from the arguments"
printf 'open cdaudio alias cd\n\nstatus cd media present\nset cd time format tmsf\nfly cd\nplay "cd\nclose cd\n' \
  | "$jukebox" mci >"$work/out.txt"
expected=$'OK. (1)\nOK. (false)\nOK.\nFehler: Unbekannter Befehl\nFehler: Keine abschließenden Anführungszeichen\nOK.'
[ "$(cat "$work/out.txt")" = "$expected" ] || { cat "$work/out.txt" >&2; fail "the session's answers"; }
