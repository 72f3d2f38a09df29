#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end through a real modem: keldar-sample-generator's 9600 baud G3RUH audio goes into
# Dire Wolf's standard input, and keldar-receive --once records what Dire Wolf's KISS TCP
# server sends. Every generated frame must arrive once, in order and byte-exact in the
# capture, and the CSV must hold the generated beacons' values. With a SiDS server program
# given, keldar-receive also shares every frame with it, and every frame must arrive there once
# with the station's fields.
#
# Dire Wolf listens on every address, so it runs in a private network namespace of its own
# (unshare -n) where nothing outside can reach it and every port is free.
#   direwolf_end_to_end.sh BIN_DIR [SIDS_SERVER]
# Exit status: 0 passed, 1 failed, 77 skipped (no network namespace allowed here).
set -u

readonly beacons=60 other_every=7
readonly port=8001         # free: the namespace is new and holds nothing else
readonly sids_port=8080    # the SiDS server's, in the same namespace
readonly station=(--callsign KLD-TEST --latitude 52.5 --longitude -13.4 --norad 99999)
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
    local bin=$1 work=$2 sids_server=$3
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
    server=""
    trap 'exec 4>&-; [ -n "$receiver" ] && stop "$receiver"; stop "$direwolf"
          [ -n "$server" ] && stop "$server"' EXIT
    sharing=()
    if [ -n "$sids_server" ]; then
        "$sids_server" "$sids_port" shared.bodies 2>sids_server.log &
        server=$!
        wait_until "$wait_start" eval "exec 5<>/dev/tcp/127.0.0.1/$sids_port" ||
            { cat sids_server.log >&2; fail "the SiDS server did not listen on $sids_port"; }
        exec 5>&-
        sharing=(--share "http://127.0.0.1:$sids_port/api/telemetry/" "${station[@]}")
    fi

    wait_until "$wait_start" grep -q "Ready to accept KISS TCP client" direwolf.log ||
        { tail -20 direwolf.log >&2; fail "Dire Wolf did not open its KISS port $port"; }
    mkdir rx
    "$bin/keldar-receive" --once "127.0.0.1:$port" -d rx "${sharing[@]}" >received.csv \
        2>receive.log &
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
    inside "$2" "$3" "${4:-}"
    exit 0
fi

bin=$(cd "${1:?usage: direwolf_end_to_end.sh BIN_DIR [SIDS_SERVER]}" && pwd) || fail "no folder $1"
sids_server=${2:+$(cd "$(dirname "$2")" && pwd)/$(basename "$2")}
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

"${namespace[@]}" "$0" --inside "$bin" "$work" "$sids_server" || exit 1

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
shared=""
if [ -n "$sids_server" ]; then
    # Every frame once, with its bytes as upper-case hex and the station's fields; the order
    # is the frames' reception times, which may tie, so the frames are compared sorted.
    cut -c3- received.frames | tr a-f A-F | sort >expected.shared
    sed -n 's/.*&frame=\([0-9A-F]*\)&.*/\1/p' shared.bodies | sort >received.shared
    if ! cmp -s expected.shared received.shared; then
        echo "frames received: $(wc -l <expected.shared), requests: $(wc -l <shared.bodies)" >&2
        diff expected.shared received.shared | cut -c1-120 | head -10 >&2
        grep -v ": frame " receive.log | tail -10 >&2
        fail "the SiDS server did not get every received frame exactly once"
    fi
    version=$("$bin/keldar-receive" --version | cut -d' ' -f2)
    stamp="[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}%3A[0-9]{2}%3A[0-9]{2}\\.[0-9]{3}Z"
    fields="^noradID=99999&source=KLD-TEST&timestamp=$stamp&frame=[0-9A-F]+&locator=longLat"
    fields+="&longitude=13\\.4W&latitude=52\\.5N&version=${version//./\\.}\$"
    if grep -Evq "$fields" shared.bodies; then
        grep -Ev "$fields" shared.bodies | head -3 | cut -c1-200 >&2
        fail "a request to the SiDS server lacks the station's fields or their form"
    fi
    [ -z "$(ls rx/sids-spool/*.sids 2>/dev/null)" ] || fail "frames were left in the spool"
    shared=", each shared once"
fi
echo "passed: $(wc -l <received.frames) frames ($beacons beacons) through Dire Wolf, byte-exact$shared"
