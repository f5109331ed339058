#!/usr/bin/env bash
# The fault suite: puts every file writer of the library (registry hive, playlists, song
# database, JPEG) through a full disk (a small tmpfs), a file size limit (ulimit -f, with
# SIGXFSZ ignored so the write fails with EFBIG), a read-only bind mount and at least 100
# kills at random moments during a loop of writes. After each it checks that the file holds
# the old or the new complete content, that a write reported as done survives a kill, that a
# write reported as failed left nothing (no partial file, no temporary file, no pending row),
# that a temporary file a kill left is gone after the writer's next write of the same file,
# and that the writer works again once the fault is gone. Prints one line per writer and
# fault and exits non-zero on any loss, torn file, wrong report or leftover.
#
# Usage: scripts/faults.sh [build-folder]   (default: build; needs the zorbel Python module
#        and zorbel-reg built there). Runs as root: the mounts are made in a private mount
#        namespace (unshare -m), so none of them is seen outside, and everything is written
#        below one temporary folder that is removed on exit.
#        ZORBEL_FAULTS_KILLS sets the kills per writer (default 120), ZORBEL_FAULTS_ONLY a
#        comma-separated list of writers to run. Takes about two minutes; every step has a
#        timeout and the whole suite gives up after ten minutes. Interrupted, it still kills
#        its writers, unmounts and removes its folder.
# The writers are the rows of scripts/faults/writers.py; the checks are in harness.py there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
[[ $build == /* ]] || build=$here/$build

if [[ ${ZORBEL_FAULTS_WORK:-} ]]; then
  # Inside the private mount namespace: whatever is still mounted below the work folder goes
  # on exit (the namespace ending would drop it too).
  work=$ZORBEL_FAULTS_WORK
  unmount_all() {
    awk -v root="$work/" 'index($5, root) == 1 { print $5 }' /proc/self/mountinfo | sort -r |
      while read -r point; do umount -l "$point" 2>/dev/null || true; done
  }
  trap unmount_all EXIT
  python3 "$here/scripts/faults/harness.py" --build "$build" --work "$work" \
    --kills "${ZORBEL_FAULTS_KILLS:-120}" --only "${ZORBEL_FAULTS_ONLY:-}"
  exit
fi

fail() { echo "faults.sh: $*" >&2; exit 2; }
[[ $(id -u) == 0 ]] || fail "needs root for its tmpfs and bind mounts"
command -v unshare >/dev/null || fail "needs unshare (util-linux)"
ls "$build"/bindings/python/zorbel*.so >/dev/null 2>&1 || fail "no zorbel Python module in $build/bindings/python"
[[ -x $build/apps/zorbel-reg/zorbel-reg ]] || fail "no zorbel-reg in $build/apps/zorbel-reg"

work=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-faults.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
status=0
ZORBEL_FAULTS_WORK=$work unshare --mount --propagation private "$BASH" "${BASH_SOURCE[0]}" "$build" || status=$?
exit "$status"
