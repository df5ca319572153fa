#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ and runs each for a while on a corpus seeded by the image
# writers. Exits non-zero when a harness finds a crash; its input is kept under findings/.
#
#   scripts/fuzz.sh [SECONDS_PER_HARNESS]   build, seed and run (default 60 seconds each)
#   scripts/fuzz.sh --build-only            build only, as CI does
#
# Builds into build-fuzz/ (or $KORVANE_FUZZ_DIR). The console's own program image joins the seeds when the
# main build in build/ (or $KORVANE_BUILD_DIR) has it or can write it. $KORVANE_FUZZ_JOBS harnesses
# run at a time (default 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzDir=${KORVANE_FUZZ_DIR:-$root/build-fuzz}
mainBuild=${KORVANE_BUILD_DIR:-$root/build}
jobs=${KORVANE_FUZZ_JOBS:-1}
harnesses=(container_fuzzer fixups_fuzzer window_layout_fuzzer settings_fuzzer)

buildOnly=0
seconds=60
for arg in "$@"; do
  case $arg in
    --build-only) buildOnly=1 ;;
    ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [--build-only] [SECONDS_PER_HARNESS]" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done

# Harnesses over the runtime library, the platform layer, the link code and the simulator.
harnesses+=(loader_fuzzer text_fuzzer serial_settings_fuzzer hex_text_fuzzer frame_decoder_fuzzer window_build_fuzzer)
# The inspector's lookup of the image in an ELF or PE executable.
harnesses+=(executable_fuzzer)
# KORVANE_FUZZ_ONLY="a_fuzzer b_fuzzer" runs just those.
if [ -n "${KORVANE_FUZZ_ONLY:-}" ]; then read -ra harnesses <<<"$KORVANE_FUZZ_ONLY"; fi

cmake -S "$root/fuzz" -B "$fuzzDir" >/dev/null
cmake --build "$fuzzDir" -j"$(nproc)"
[ "$buildOnly" -eq 1 ] && exit 0

# The image the program carries is the richest seed; without a main build the fuzzers do without.
realImage=
if [ -f "$mainBuild/CMakeCache.txt" ] && cmake --build "$mainBuild" --target korvane-image-writer >/dev/null; then
  "$mainBuild/bin/korvane-image-writer" "$fuzzDir/program.img"
  realImage=$fuzzDir/program.img
elif [ -f "$mainBuild/app/program.img" ]; then
  realImage=$mainBuild/app/program.img
else
  echo "no main build in $mainBuild: seeding without the console's program image"
fi
rm -rf "$fuzzDir/seeds"
"$fuzzDir/make_seeds" "$fuzzDir/seeds" ${realImage:+"$realImage"}

for symbolizer in llvm-symbolizer-16 llvm-symbolizer llvm-symbolizer-14; do
  if command -v "$symbolizer" >/dev/null; then
    export ASAN_SYMBOLIZER_PATH=$(command -v "$symbolizer")
    break
  fi
done

# Windows are built on Qt's offscreen platform; what fontconfig keeps for the process is no finding.
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$root/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}

seedsOf() {
  case $1 in
    window_layout_fuzzer) echo "$fuzzDir/seeds/layout" ;;
    settings_fuzzer) echo "$root/fuzz/seeds/settings" ;;
    window_build_fuzzer) echo "$fuzzDir/seeds/layout" ;;
    text_fuzzer) echo "$fuzzDir/seeds/text" ;;
    serial_settings_fuzzer) echo "$fuzzDir/seeds/serial" ;;
    hex_text_fuzzer) echo "$fuzzDir/seeds/hex" ;;
    frame_decoder_fuzzer) echo "$fuzzDir/seeds/frames" ;;
    *) echo "$fuzzDir/seeds/image" ;;
  esac
}

# New inputs go to the first directory, which persists between runs; the seeds are read only.
runHarness() {
  local harness=$1 corpus=$fuzzDir/corpus/$1 findings=$fuzzDir/findings/$1/
  mkdir -p "$corpus" "$findings" "$fuzzDir/logs"
  local status=0
  nice "$fuzzDir/$harness" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
    -artifact_prefix="$findings" "$corpus" "$(seedsOf "$harness")" >"$fuzzDir/logs/$harness.log" 2>&1 || status=$?
  echo "$status" >"$fuzzDir/logs/$harness.status"
}

echo "fuzzing ${harnesses[*]} for ${seconds}s each, $jobs at a time; logs in $fuzzDir/logs"
running=0
for harness in "${harnesses[@]}"; do
  rm -f "$fuzzDir/logs/$harness.status"
  runHarness "$harness" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for harness in "${harnesses[@]}"; do
  log=$fuzzDir/logs/$harness.log
  status=$(cat "$fuzzDir/logs/$harness.status" 2>/dev/null || echo missing)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  if [ "$status" = 0 ]; then
    result="no crash"
  else
    failed=1
    result="FOUND A CRASH (exit $status): $(sed -n 's/.*Test unit written to //p' "$log" | tr '\n' ' ')"
  fi
  printf '%-22s runs %-10s %-22s %s\n' "$harness" "${runs:-?}" "${coverage:-cov: ?}" "$result"
done
exit "$failed"
