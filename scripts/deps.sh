#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
# Refreshes the package index first; uses sudo when not root. Needs the network only when something
# is missing.
set -euo pipefail

PACKAGES=(
    cmake g++ clang-14 ninja-build pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libasound2-dev
    nlohmann-json3-dev libsimdjson-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
    zlib1g-dev libzip-dev libxxhash-dev
    libcurl4-openssl-dev
    libboost1.81-dev libsqlite3-dev libssl-dev
    postgresql libpq-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-cjk fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
        echo "These packages are missing and there is no sudo to install them: ${missing[*]}" >&2
        exit 1
    fi
fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
