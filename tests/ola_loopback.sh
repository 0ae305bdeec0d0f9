# Starts OLA's daemon on loopback with its Art-Net plugin alone and input
# port 0 patched to OLA universe 1; sourced by every check that needs OLA as
# a real peer and by the timing script under bench/. Needs $T (a scratch
# folder); sets olad_pid and defines stop_olad and fail.

olad_pid=""

stop_olad() {
    if [ -n "$olad_pid" ] && kill -0 "$olad_pid" 2>/dev/null; then
        kill "$olad_pid"
        for _ in $(seq 1 100); do
            kill -0 "$olad_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$olad_pid" 2>/dev/null; then
            kill -9 "$olad_pid"
        fi
        wait "$olad_pid" 2>/dev/null || true
    fi
    olad_pid=""
}

fail() {
    echo "FAIL: $*"
    if [ -f "$T/olad.log" ]; then
        echo "--- last lines of olad's log"
        tail -n 40 "$T/olad.log"
    fi
    exit 1
}

start_olad() {
    for tool in olad ola_dev_info ola_patch curl python3 setpriv; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs ola and curl)"
    done
    # olad refuses to run as root; it runs as an unprivileged user of its own.
    local run_as=()
    if [ "$(id -u)" -eq 0 ]; then
        if ! id olauser >/dev/null 2>&1; then
            useradd -r -M -s /usr/sbin/nologin olauser || id olauser >/dev/null 2>&1 || fail "cannot create olauser"
        fi
        run_as=(setpriv --reuid="$(id -u olauser)" --regid="$(id -g olauser)" --init-groups --)
    fi
    chmod 755 "$T"
    mkdir -p "$T/ola"
    printf 'enabled = true\nip = 127.0.0.1\nuse_loopback = true\n' > "$T/ola/ola-artnet.conf"
    # Nothing else of OLA may touch real devices or send to the network.
    local plugins=(dummy e131 espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc
                   pathport renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial)
    local p
    for p in "${plugins[@]}"; do
        echo "enabled = false" > "$T/ola/ola-$p.conf"
    done
    if [ "$(id -u)" -eq 0 ]; then
        chown -R olauser "$T/ola"
    fi
    # Without --no-register-with-dns-sd olad spins and fills its log when no
    # Avahi daemon runs; with standard input open it can stop at a terminal.
    "${run_as[@]}" olad -c "$T/ola" --no-register-with-dns-sd --no-http-quit -l 3 \
        < /dev/null > "$T/olad.log" 2>&1 &
    olad_pid=$!

    local up=""
    for _ in $(seq 1 300); do
        kill -0 "$olad_pid" 2>/dev/null || fail "olad ended at start-up"
        if curl -s -o /dev/null --max-time 1 http://127.0.0.1:9090/; then
            up=yes
            break
        fi
        sleep 0.1
    done
    [ -n "$up" ] || fail "olad's web server did not answer on port 9090"

    # A plugin the list above does not know would have written its default
    # file (enabled) at start-up.
    local f name
    for f in "$T"/ola/ola-*.conf; do
        name="$(basename "$f" .conf)"
        name="${name#ola-}"
        case " artnet server universe port ${plugins[*]} " in
            *" $name "*) ;;
            *) fail "OLA has a plugin this check does not switch off: $name" ;;
        esac
    done

    local devices device patched
    devices="$(ola_dev_info)" || fail "ola_dev_info failed"
    [ "$(grep -c '^Device ' <<< "$devices")" -eq 1 ] || fail "expected OLA's Art-Net device alone"
    device="$(sed -n 's/^Device \([0-9]*\): ArtNet.*/\1/p' <<< "$devices")"
    [ -n "$device" ] || fail "no Art-Net device in OLA"
    ola_patch -d "$device" -p 0 -i -u 1 || fail "ola_patch failed"
    patched="$(ola_dev_info)" || fail "ola_dev_info failed"
    grep -q 'patched to universe 1' <<< "$patched" || fail "OLA's Art-Net input port 0 is not patched"
}

# OLA universe 1's first channels, as "c1 c7" (channel 1 and channel 7), or
# nothing while it has none.
ola_channels() {
    curl -s --max-time 2 "http://127.0.0.1:9090/get_dmx?u=1" | python3 -c '
import json, sys
try:
    dmx = json.loads(sys.stdin.read() or "{}").get("dmx", [])
except ValueError:
    dmx = []
if len(dmx) >= 7:
    print(dmx[0], dmx[6])
' || true
}
