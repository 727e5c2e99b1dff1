#!/usr/bin/env bash
# CPU use of the program online and idle: connects to the built-in demo
# service headless, then measures user+system time over 30 seconds.
# Usage: bench/idle_cpu.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
exe=$(cd "$build" && pwd)/zozizozu
run=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$run"' EXIT
cp -r "$build"/run/. "$run"/
printf '\xf7 ZOZIZOZU \xf7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n' > "$run/ZOZIZOZU.INI"
# Connect, wait for the start page, then stay online and idle for 40 seconds.
printf 'key Shift+F1\nwaitfor Demo-Dienst 10\nwait 730\n' > "$run/idle.script"
cd "$run"
"$exe" --headless --script=idle.script > /dev/null &
pid=$!
sleep 5
ticks=$(getconf CLK_TCK)
read_cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start=$(read_cpu)
sleep 30
end=$(read_cpu)
awk -v s="$start" -v e="$end" -v t="$ticks" \
    'BEGIN { printf "idle online: %.2f s CPU in 30 s = %.2f%% of a core\n", (e - s) / t, 100 * (e - s) / t / 30 }'
