#!/usr/bin/env bash
# Builds the benchmarks (optimised) and prints every figure with its target beside it.
# Runs on one core so that figures from machines with more cores compare.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null
# Start-up and memory: `varn --video headless --input noise --samples 1` as a user starts it, the
# median wall time of 200 runs (each a launcher and a module process), and the peak resident memory
# of one run's larger process as /usr/bin/time sees it (a child of Python would count Python's own
# pages, which it shares until it starts the program), each with its target.
taskset -c 0 python3 - build/bench/varn <<'EOF'
import os, statistics, subprocess, sys, time
command = [sys.argv[1], "--video", "headless", "--input", "noise", "--samples", "1"]
quiet = os.open(os.devnull, os.O_WRONLY)
times = []
for _ in range(200):
    start = time.perf_counter()
    child = os.posix_spawn(command[0], command, os.environ,
                           file_actions=[(os.POSIX_SPAWN_DUP2, quiet, 1)])
    _, status = os.waitpid(child, 0)
    times.append(time.perf_counter() - start)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench: {' '.join(command)} failed")
milliseconds = statistics.median(times) * 1000
timed = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, check=True)
megabytes = int(timed.stderr.split()[-1]) / 1024
for figure, measured, target, met in (
        ("varn --samples 1, headless noise, start to end", f"{milliseconds:.1f} ms (median of 200)",
         "< 8 ms", milliseconds < 8),
        ("peak memory of such a run", f"{megabytes:.1f} MB", "< 6 MB", megabytes < 6)):
    print(f"  {figure:<48} {measured:<40} {target:<34} {'met' if met else 'MISSED'}")
EOF

exec taskset -c 0 build/bench/bench/chartrec_bench "$@"
