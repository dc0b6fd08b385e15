#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run need.
# Idempotent: apt-get update runs only when a package is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-multimedia-dev
    zlib1g-dev libjsoncpp-dev libcurl4-openssl-dev libssl-dev openssl
    libsqlite3-dev libasio-dev libcpp-httplib-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    fonts-wqy-zenhei fonts-dejavu-core
    xvfb xauth locales python3
    golang-github-mozillazg-go-pinyin-dev rime-data-pinyin-simp
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
