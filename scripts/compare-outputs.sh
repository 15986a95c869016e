#!/usr/bin/env bash
# Runs the same set of recorder runs with two builds and compares every file they write, byte
# for byte: screenshots, sample logs (CSV and WAV), rolls as strips and as pages (PDF, SVG, PNG),
# replays of the logs, over inputs, ranges, key scripts, marks, adapters and both ways of keeping
# video memory. For a change that must not alter what a run writes:
#
#   scripts/compare-outputs.sh OLD_BUILD_DIR NEW_BUILD_DIR
#
# where each folder holds a varn and a chartrec (e.g. build/release of two checkouts). The wall
# clock is held at one moment (faketime) so that the logs' and pages' times agree; the monotonic
# clock runs as usual. Prints one line per run that differs and a summary; exits 1 if any did.
set -euo pipefail
if [ $# -ne 2 ] || [ ! -x "$1/varn" ] || [ ! -x "$2/varn" ]; then
    echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR (folders holding varn and chartrec)" >&2
    exit 2
fi
# faketime's library preloaded by hand: its wrapper names a semaphore by its process number, and
# one left behind by an earlier killed run makes a later wrapper with that number refuse to start.
faketime_library=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$faketime_library" ] || { echo "$0: needs faketime (apt-get install faketime)" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/old" "$work/new" "$work/inputs"

# Inputs that come from files: random bytes, and a short 16-bit stereo WAV.
head -c 30000 /dev/urandom >"$work/inputs/random.u8"
python3 - "$work/inputs/tone.wav" <<'EOF'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<hh", int(20000 * math.sin(i / 40)),
                                       int(9000 * math.cos(i / 7))) for i in range(24000)))
EOF

inputs=(sine:1 "sine:7,0.8,0.1" noise dc:0.3 dc:-1 square:3 "triangle:0.5,1,-0.2"
        "raw:$work/inputs/random.u8" "file:$work/inputs/tone.wav" "noise:0.3")
ranges=(0 -1 -2 +1 +2)
keys=("" "500:F 900:B" "300:] 1200:[ 2000:F" "700:B 701:B 702:F 1500:]" "2500:ESC"
      "100:x 200:CTRL-C 4000:]" "1000:] 1001:] 3000:[ 3001:B")
# The files a run writes, by number.
outputs_count=5
output_options() {
    case $1 in
    0) output=(--record log.csv --roll strip.pbm --roll-layout strip) ;;
    1) output=(--record log.wav --roll strip.png --roll-layout strip) ;;
    2) output=(--record log.wav --roll pages.pdf --roll-row 5 --marks "800:valve-open 2600:shut") ;;
    3) output=(--record log.csv --roll page.png --roll-row 3) ;;
    4) output=(--record log.wav --roll pages.svg --roll-row 10 --marks 1200:start) ;;
    esac
}

# Runs one recorder run with both builds in folders of their own.
runs=0
different=0
run() {
    local name=$1 environment=$2
    shift 2
    for side in old new; do
        local build=${!side}
        mkdir -p "$work/$side/$name"
        (cd "$work/$side/$name" &&
            env $environment FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$faketime_library" \
                FAKETIME='2026-06-01 12:00:00' "$build/varn" --video headless "$@" >stdout \
                2>stderr; echo $? >exit-code) || true
    done
    runs=$((runs + 1))
    if ! diff -r "$work/old/$name" "$work/new/$name" >/dev/null; then
        different=$((different + 1))
        echo "differs: $name: $*"
        # diff says 1 for files that differ, and head may close the pipe: the runs go on.
        { diff -rq "$work/old/$name" "$work/new/$name" || true; } | sed 's/^/    /' | head -5 || true
    fi
}

# Both ways of keeping video memory: the band kept column by column, and the plain plane alone
# (the variable's old and new spellings, so that both builds take it).
engines=("" "CHARTREC_PLAIN_VIDEO=1 CHARTREC_NO_BAND_COLUMNS=1 CHARTREC_NO_LINE_REPLAY=1")
n=0
for i in "${!inputs[@]}"; do
    for k in "${!keys[@]}"; do
        n=$((n + 1))
        range=${ranges[$(((i + k) % ${#ranges[@]}))]}
        output_options $(((i * 3 + k) % outputs_count))
        engine=${engines[$((n % 2))]}
        samples=$((3000 + (n * 977) % 9000))
        run "run$n" "$engine" --input "${inputs[$i]}" --range "$range" --samples "$samples" \
            ${keys[$k]:+--keys "${keys[$k]}"} --screenshot screen.png "${output[@]}"
    done
done

# Replays of the WAV logs just written, as strips and pages, at their own rate and at another.
for side in old new; do
    for log in "$work/$side"/run*/log.wav; do
        mkdir -p "$work/$side/replays"
        cp "$log" "$work/$side/replays/$(basename "$(dirname "$log")")-$(basename "$log")"
    done
done
for log in "$work/old/replays"/*; do
    name=$(basename "$log")
    run "replay-$name" "" --input "file:../replays/$name" --roll strip.pbm --roll-layout strip \
        --screenshot screen.png
    run "replay-rate-$name" "" --input "file:../replays/$name" --rate 12.5 --samples 2000 \
        --roll page.png --roll-row 4
done

# Adapters, start screens, no card, fast rates and a one-sample run.
for adapter in vga ega mcga cga mono; do
    for screen in text suite; do
        run "adapter-$adapter-$screen" "" --adapter "$adapter" --screen "$screen" --input sine:2 \
            --samples 1500 --keys "1000:B 1400:ESC" --screenshot screen.png --record log.csv
    done
done
run "no-card" "" --card none --samples 1200 --screenshot screen.png --roll strip.pbm \
    --roll-layout strip
run "one-sample" "" --input noise --samples 1 --screenshot screen.ppm --record log.wav
run "suite-esc" "" --screen suite --input dc:0.5 --samples 900 --keys "600:ESC" \
    --screenshot screen.png
run "marks-dense" "" --input sine:4 --samples 6000 --marks "3000:a 3001:b 3002:c 5000:d" \
    --roll pages.pdf --roll-row 2 --record log.wav --screenshot screen.png

echo "compared $runs runs: $different differ"
[ "$different" -eq 0 ]
