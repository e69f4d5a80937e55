#!/bin/bash
# Memory of 60 search tabs: the program's whole process tree (the window and the
# engine's renderer, GPU and utility processes) after one batch over 60 result pages,
# each on a loopback address of its own, against Chromium's process tree showing the
# same 60 pages as tabs. PSS is summed from /proc/<pid>/smaps_rollup over each tree.
# Three runs each; every run also measures the program with every tab kept live
# (--live-tabs), as it was before tabs in the back were frozen and discarded.
#
#   bench/bench_memory.sh [BUILD_DIR]        (default: build)
#
# Needs the benchmarks built (cmake --build BUILD_DIR), xvfb-run, and Debian's
# chromium, which it installs with apt-get when it is missing. Not part of ctest or CI.
set -euo pipefail

build=$(realpath "${1:-build}")
sites=60
port=47231
runs=3
settle=15   # seconds Chromium gets after the last page was asked for

for tool in bench_memory_pages bench_memory_driver; do
    [ -x "$build/bench/$tool" ] || { echo "build $build/bench/$tool first" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (package xvfb)" >&2; exit 1; }
if ! command -v chromium >/dev/null; then
    echo "installing Debian's chromium for the comparison" >&2
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y --no-install-recommends chromium >&2
fi

work=$(mktemp -d)
pages_pid=""
cleanup() {
    [ -n "$pages_pid" ] && kill "$pages_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The process and all its descendants.
tree_pids() {
    local pids="$1" frontier="$1" next
    while [ -n "$frontier" ]; do
        next=$(ps -o pid= --ppid "$(echo $frontier | tr ' ' ',')" 2>/dev/null | tr -s ' \n' ' ' || true)
        next=$(echo $next)
        pids="$pids $next"
        frontier="$next"
    done
    echo $pids
}

# PSS of the tree in MiB, and how many processes it holds.
tree_pss() {
    local pids total=0 count=0 pss pid
    pids=$(tree_pids "$1")
    for pid in $pids; do
        pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null) || continue
        [ -n "$pss" ] || continue
        total=$((total + pss))
        count=$((count + 1))
    done
    echo "$((total / 1024)) $count"
}

asked_sites() { sort -u "$1" | grep -c . || true; }

"$build/bench/bench_memory_pages" "$port" "$sites" >> "$work/pages.log" &
pages_pid=$!
sleep 1
kill -0 "$pages_pid" || { echo "the page server did not start" >&2; exit 1; }

# The program after one batch; prints "MiB processes".
measure_program() {
    local stop="$work/stop" out="$work/driver.out" pid
    rm -f "$stop" "$out"
    xvfb-run --auto-servernum "$build/bench/bench_memory_driver" "$port" "$sites" "$stop" "$@" > "$out" 2> "$work/driver.err" &
    local runner=$!
    while ! grep -q '^READY' "$out" 2>/dev/null; do
        if ! kill -0 "$runner" 2>/dev/null; then
            echo "the program ended before it was ready:" >&2
            tail -5 "$work/driver.err" >&2
            echo "0 0"
            return
        fi
        sleep 1
    done
    pid=$(awk '/^READY/ {print $2}' "$out")
    tree_pss "$pid"
    touch "$stop"
    wait "$runner" || true
}

# Chromium with the same pages as tabs, under the same virtual X server; prints
# "MiB processes". Its crash handlers leave the tree, so they are ended by id.
measure_chromium() {
    local profile="$work/chromium-profile" urls=() pid="" handlers_before
    rm -rf "$profile"
    : > "$work/pages.log"
    for i in $(seq 2 $((sites + 1))); do urls+=("http://127.0.0.$i:$port/find?q=Editor"); done
    local root_flags=()
    [ "$(id -u)" -ne 0 ] || root_flags=(--no-sandbox)
    handlers_before=$(pgrep -f chrome_crashpad_handler || true)
    xvfb-run --auto-servernum chromium "${root_flags[@]}" --user-data-dir="$profile" --no-first-run \
        --no-default-browser-check --disable-background-networking --disable-component-update \
        --window-size=1280,900 "${urls[@]}" > "$work/chromium.log" 2>&1 &
    local runner=$!
    local waited=0
    while [ "$(asked_sites "$work/pages.log")" -lt "$sites" ]; do
        sleep 1
        waited=$((waited + 1))
        [ "$waited" -lt 180 ] || { echo "chromium asked for $(asked_sites "$work/pages.log") pages only" >&2; break; }
    done
    sleep "$settle"
    # The browser process: the chromium xvfb-run started (the wrapper script execs it).
    pid=$(pgrep -P "$runner" -x chromium || true)
    if [ -n "$pid" ]; then
        tree_pss "$pid"
        kill "$pid" || true
    else
        echo "0 0"
    fi
    wait "$runner" || true
    for handler in $(pgrep -f chrome_crashpad_handler || true); do
        grep -qx "$handler" <<< "$handlers_before" || kill "$handler" 2>/dev/null || true
    done
}

echo "memory of $sites search tabs, PSS of the whole process tree; three runs"
for run in $(seq 1 "$runs"); do
    # Each measurement ends its processes before the next starts.
    read -r live live_procs <<< "$(measure_program --live-tabs)"
    read -r program program_procs <<< "$(measure_program)"
    read -r chromium chromium_procs <<< "$(measure_chromium)"
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    awk -v r="$run" -v p="$program" -v pp="$program_procs" -v l="$live" -v lp="$live_procs" \
        -v c="$chromium" -v cp="$chromium_procs" -v load="$load" 'BEGIN {
        printf "run %d: program %d MiB (%d processes), ratio %.2f; every tab live %d MiB (%d processes), ratio %.2f; chromium %d MiB (%d processes); load %s\n",
            r, p, pp, (c ? p / c : 0), l, lp, (c ? l / c : 0), c, cp, load }'
done
