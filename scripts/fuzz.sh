#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) into build-fuzz and runs each one
# for a while, starting from the seed corpus of valid files that make_fuzz_seeds (and, for the
# registry targets, scripts/registry-fuzz-seeds.sh) writes into build-fuzz/seeds/<target> (a
# target without seeds starts empty).
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -DZORBEL_BUILD_FUZZ=ON -DZORBEL_BUILD_TESTS=OFF \
  -DZORBEL_BUILD_PYTHON=OFF -DZORBEL_SANITIZE=ON >/dev/null
targets=$(cmake --build "$here/build-fuzz" --target help | sed -n 's/^\.\.\. \(fuzz_[a-z0-9_]*\).*/\1/p')
cmake --build "$here/build-fuzz" -j "$(nproc)" --target $targets make_fuzz_seeds
seeds="$here/build-fuzz/seeds"
rm -rf "$seeds"
"$here/build-fuzz/fuzz/make_fuzz_seeds" "$seeds"
bash "$here/scripts/registry-fuzz-seeds.sh" "$seeds"
for target in $targets; do
  corpus=$(mktemp -d)
  echo "fuzz: $target for ${seconds}s"
  binary=$(find "$here/build-fuzz/fuzz" -maxdepth 1 -name "$target" -type f)
  log=$(mktemp)
  status=0
  seedFolder=()
  [[ -d "$seeds/$target" ]] && seedFolder=("$seeds/$target")
  "$binary" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "${seedFolder[@]}" >"$log" 2>&1 || status=$?
  grep -E '^(INFO: seed corpus|stat::number_of_executed_units|SUMMARY)' "$log" || true
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true
  [[ $status -eq 0 ]] || tail -n 40 "$log"
  rm -f "$log"
  rm -rf "$corpus"
  if [[ $status -ne 0 ]]; then
    echo "fuzz: $target failed"
    exit 1
  fi
done
echo "fuzz: all targets ran clean"
