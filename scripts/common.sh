# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# shellcheck shell=bash
set -euo pipefail

PIPORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PIPORA_BUILD=${PIPORA_BUILD:-$PIPORA_ROOT/build/default}

pipora_sudo() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Installs every package of scripts/packages.txt that is not installed yet.
pipora_install_packages() {
    local wanted missing=()
    wanted=$(grep -v -E '^[[:space:]]*(#|$)' "$PIPORA_ROOT/scripts/packages.txt")
    for p in $wanted; do
        # npm also comes inside other Node.js packages (NodeSource's nodejs bundles it and conflicts with
        # Debian's npm): any npm on the PATH will do for `npm pack`.
        if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then
            continue
        fi
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        pipora_sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        pipora_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

pipora_build() {
    cmake -S "$PIPORA_ROOT" -B "$PIPORA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$PIPORA_BUILD" --parallel "$(nproc)"
}
