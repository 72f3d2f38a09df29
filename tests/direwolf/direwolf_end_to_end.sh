#!/usr/bin/env bash
# End to end through a real modem: keldar-sample-generator's 9600 baud G3RUH audio goes into
# Dire Wolf's standard input, and keldar-receive --once records what Dire Wolf's KISS TCP
# server sends. Every generated frame must arrive once, in order and byte-exact in the
# capture, and the CSV must hold the generated beacons' values.
#
# Dire Wolf listens on every address, so it runs in a private network namespace of its own
# (unshare -n) where nothing outside can reach it and every port is free.
#   direwolf_end_to_end.sh BIN_DIR
# Exit status: 0 passed, 1 failed, 77 skipped (no network namespace allowed here).
set -u

readonly beacons=60 other_every=7
readonly port=8001         # free: the namespace is new and holds nothing else
readonly wait_start=10     # seconds for Dire Wolf to listen and take the client
readonly wait_frames=30    # seconds for all frames to arrive
readonly wait_exit=10      # seconds for keldar-receive to end once the modem is gone

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# One line per data record of a capture (command byte low nibble 0): its bytes in hex,
# command byte first, KISS escapes undone.
data_records() {
    od -An -v -tx1 "$1" | awk '
        { for (i = 1; i <= NF; i++) {
            b = $i
            if (b == "c0") {
                if (rec != "" && substr(rec, 2, 1) == "0") print rec
                rec = ""; esc = 0
            } else if (b == "db") {
                esc = 1
            } else {
                if (esc && b == "dc") b = "c0"; else if (esc && b == "dd") b = "db"
                esc = 0; rec = rec b
            }
        } }'
}

# Waits up to $1 seconds until the command "$2 ..." succeeds.
wait_until() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

stop() {  # stops a process this script started, by its id; forced after 5 s
    kill "$1" 2>/dev/null
    wait_until 5 eval "! kill -0 $1 2>/dev/null" || kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

inside() {
    local bin=$1 work=$2
    cd "$work" || fail "cannot enter $work"
    ip link set lo up || fail "cannot bring up the loopback interface in the namespace"

    cat >direwolf.conf <<CONF
ADEVICE stdin null
ARATE 48000
ACHANNELS 1
CHANNEL 0
MODEM 9600
KISSPORT $port
AGWPORT 0
CONF
    mkfifo audio || fail "cannot make a FIFO in $work"
    direwolf -c direwolf.conf -t 0 - <audio >direwolf.log 2>&1 &
    direwolf=$!
    exec 4>audio  # Dire Wolf reads the audio from here; held open until the end
    receiver=""
    trap 'exec 4>&-; [ -n "$receiver" ] && stop "$receiver"; stop "$direwolf"' EXIT

    wait_until "$wait_start" grep -q "Ready to accept KISS TCP client" direwolf.log ||
        { tail -20 direwolf.log >&2; fail "Dire Wolf did not open its KISS port $port"; }
    mkdir rx
    "$bin/keldar-receive" --once "127.0.0.1:$port" -d rx >received.csv 2>receive.log &
    receiver=$!
    wait_until "$wait_start" grep -q "Attached to KISS TCP client" direwolf.log ||
        { cat receive.log >&2; fail "keldar-receive did not connect to Dire Wolf"; }

    cat pass.s16 >&4 || fail "cannot feed the audio to Dire Wolf"
    local expected
    expected=$(wc -l <expected.frames)
    received_count() {
        [ "$(cat rx/*.kss 2>/dev/null | data_records /dev/stdin | wc -l)" -ge "$expected" ]
    }
    wait_until "$wait_frames" received_count ||
        echo "not all $expected frames arrived within $wait_frames s" >&2

    # Dire Wolf does not end at the end of its input: stop it, which closes the connection.
    exec 4>&-
    stop "$direwolf"
    if ! wait_until "$wait_exit" eval '! kill -0 "$receiver" 2>/dev/null'; then
        stop "$receiver"
        fail "keldar-receive --once did not end when the modem closed the connection"
    fi
    wait "$receiver"
    echo $? >receive.status
    receiver=""
}

if [ "${1:-}" = "--inside" ]; then
    inside "$2" "$3"
    exit 0
fi

bin=$(cd "${1:?usage: direwolf_end_to_end.sh BIN_DIR}" && pwd) || fail "no folder $1"
command -v direwolf >/dev/null || fail "direwolf is not installed (scripts/setup installs it)"
command -v ip >/dev/null || fail "ip is not installed (iproute2; scripts/setup installs it)"
if unshare -n true 2>/dev/null; then
    namespace=(unshare -n)
elif unshare -rn true 2>/dev/null; then
    namespace=(unshare -rn)  # an unprivileged user namespace gives the same
else
    echo "SKIPPED: this machine does not permit a private network namespace (unshare -n)," \
        "which the test needs so that Dire Wolf listens where nothing else can reach it" >&2
    exit 77
fi

work=$(mktemp -d -t keldar-direwolf.XXXXXX) || fail "cannot make a work folder"
trap 'rm -rf "$work"' EXIT
"$bin/keldar-sample-generator" --beacons $beacons --timestamps none --other-every $other_every \
    --audio "$work/pass.s16" "$work/pass.kss" || fail "keldar-sample-generator failed"
data_records "$work/pass.kss" >"$work/expected.frames"
"$bin/keldar-decode" --csv "$work/pass.kss" >"$work/expected.csv" ||
    fail "keldar-decode failed on the generated capture"

"${namespace[@]}" "$0" --inside "$bin" "$work" || exit 1

cd "$work" || fail "cannot enter $work"
status=$(cat receive.status)
[ "$status" = 0 ] || { cat receive.log >&2; fail "keldar-receive --once exited with $status"; }
# A run across UTC midnight starts a second capture; their names sort in time order.
captures=(rx/keldar-*.kss)
[ -f "${captures[0]}" ] || fail "keldar-receive wrote no capture into its folder"
cat "${captures[@]}" | data_records /dev/stdin >received.frames
if ! cmp -s expected.frames received.frames; then
    echo "generated frames: $(wc -l <expected.frames), frames in the capture: $(wc -l <received.frames)" >&2
    diff expected.frames received.frames | cut -c1-120 | head -20 >&2
    tail -20 direwolf.log | cut -c1-160 >&2
    fail "the capture does not hold every generated frame once, in order, byte-exact"
fi
# The capture dates each frame by its reception: compare every column but the timestamp.
if ! cmp -s <(cut -d, -f1,3- expected.csv) <(cut -d, -f1,3- received.csv); then
    diff <(cut -d, -f1,3- expected.csv) <(cut -d, -f1,3- received.csv) | cut -c1-160 | head -10 >&2
    fail "keldar-receive's CSV does not hold the generated beacons' values"
fi
echo "passed: $(wc -l <received.frames) frames ($beacons beacons) through Dire Wolf, byte-exact"
