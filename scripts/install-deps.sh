#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.
# Skips everything that is already present and refreshes the package lists
# only when something is missing, so a warm machine pays nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config mold
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libqt5svg5-dev qtmultimedia5-dev libqt5multimedia5-plugins libqt5opengl5-dev
    zlib1g-dev
    librtmidi-dev libjack-jackd2-dev jackd2
    libaubio-dev aubio-tools pulseaudio pulseaudio-utils
    ableton-link-dev libasio-dev python3-rtmidi
    liblo-tools iproute2
    libbenchmark-dev
    xvfb xauth libgl1-mesa-dri openbox xdotool x11-utils
    libqt-advanced-docking-system-dev
    python3 python3-fontforge locales
    ffmpeg python3-sysv-ipc sox
    libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev
    ola curl
    libxml2-utils xmlstarlet stress-ng gdb
    fonts-open-sans librsvg2-bin
    clang clang-format codespell
    libassimp-dev assimp-testmodels assimp-utils mesa-utils qt5-image-formats-plugins glslang-tools
    gstreamer1.0-plugins-good gstreamer1.0-libav
    openssl xdg-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
