#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run need.
# Idempotent: when every package is installed it does nothing (no apt-get update, no root needed).
# Only real package names belong in the list: a virtual name is never "installed", so it would send every
# run to apt-get.
# When another apt or dpkg process holds the lock, it waits for it (at most APT_LOCK_WAIT seconds, 300 by
# default) instead of failing at once.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git lld
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-translations-l10n
    qt6-webengine-dev qt6-webchannel-dev
    zlib1g-dev libjsoncpp-dev libcurl4-openssl-dev libssl-dev openssl
    libsqlite3-dev libasio-dev libcpp-httplib-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    fonts-wqy-zenhei fonts-dejavu-core
    xvfb xauth xdotool libxcb1-dev locales python3
    golang-github-mozillazg-go-pinyin-dev rime-data-pinyin-simp
)

# One query for the whole list; a name dpkg does not know at all is missing too.
declare -A installed=()
while read -r name status; do
    [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
LOCK_WAIT="${APT_LOCK_WAIT:-300}"

# Runs apt-get, trying again while another process holds apt's lock, until LOCK_WAIT seconds have passed.
apt_get() {
    local deadline=$((SECONDS + LOCK_WAIT)) err
    err="$(mktemp)"
    while true; do
        if DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" "$@" 2>"$err"; then
            rm -f "$err"
            return 0
        fi
        if grep -q "Could not get lock\|Unable to lock" "$err" && [ $SECONDS -lt $deadline ]; then
            echo "apt is busy in another process; waiting" >&2
            sleep 5
            continue
        fi
        cat "$err" >&2
        rm -f "$err"
        return 1
    done
}

echo "installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
