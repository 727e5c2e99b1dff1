#!/usr/bin/env bash
# CPU use of the program online and idle: connects headless, then measures
# user+system time over 30 seconds.
#   demo: the built-in demo service (default)
#   isdn: the ISDN access through the software CAPI and its TCP bridge to a
#         local service that sends one line and then stays silent
# Usage: bench/idle_cpu.sh [BUILD_DIR] [demo|isdn]   (default: build demo)
set -euo pipefail
build=${1:-build}
mode=${2:-demo}
exe=$(cd "$build" && pwd)/zozizozu
run=$(mktemp -d)
pid=""
service=""
trap 'kill $pid $service 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$run"' EXIT
cp -r "$build"/run/. "$run"/
args=()
case "$mode" in
demo)
    printf '\xf7 ZOZIZOZU \xf7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n' > "$run/ZOZIZOZU.INI"
    expect=Demo-Dienst
    ;;
isdn)
    python3 - "$run/port" <<'PY' &
import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0)); s.listen(1)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
c, _ = s.accept()
c.sendall(b"\x0c\x1f\x41\x41Leitung steht\r\n")
time.sleep(120)
PY
    service=$!
    for _ in $(seq 50); do [ -s "$run/port" ] && break; sleep 0.1; done
    printf '\xf7 ZOZIZOZU \xf7\r\n[Decoder]\r\nDriver=ISDN.DRV\r\nDecoderno=50\r\nIndex=5\r\nIsdn=19306\r\n' > "$run/ZOZIZOZU.INI"
    args=("--isdn-map=19306=127.0.0.1:$(cat "$run/port")")
    expect="Leitung steht"
    ;;
*) echo "unknown mode $mode (demo or isdn)" >&2; exit 2 ;;
esac
# Connect, wait for the first page, then stay online and idle for 40 seconds.
printf 'key Shift+F1\nwaitfor %s 10\nwait 730\n' "$expect" > "$run/idle.script"
cd "$run"
"$exe" --headless --script=idle.script "${args[@]}" > /dev/null 2> "$run/stderr" &
pid=$!
sleep 5
ticks=$(getconf CLK_TCK)
read_cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start=$(read_cpu)
sleep 30
end=$(read_cpu)
if grep -q 'timed out' "$run/stderr"; then echo "not online: $(cat "$run/stderr")" >&2; exit 1; fi
awk -v s="$start" -v e="$end" -v t="$ticks" -v m="$mode" \
    'BEGIN { printf "idle online (%s): %.2f s CPU in 30 s = %.2f%% of a core\n", m, (e - s) / t, 100 * (e - s) / t / 30 }'
