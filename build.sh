#!/usr/bin/env bash
# One entry point for a fresh Debian 12 / Ubuntu machine:
#   ./build.sh run [FOLDER]   install what is missing, build, start the Quarvo window
#   ./build.sh test           install what is missing, build, run every test
#   ./build.sh build          install what is missing and build only
#   ./build.sh package        install what is missing, build, make the .deb; prints its path last
# Idempotent: packages already present are not touched, and an existing build
# directory is reused, so a second call only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${QUARVO_BUILD_DIR:-build}
PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libgl-dev
    fonts-dejavu-core dbus
    librsvg2-bin dpkg-dev file appstream desktop-file-utils lintian man-db zsh fish
    qt6-translations-l10n
    git
    tree jq chromium python3
)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVO_WERROR="$werror"
    fi
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}

cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
    build)
        install_missing
        configure_and_build
        ;;
    test)
        install_missing
        configure_and_build
        cd "$BUILD_DIR"
        ctest --output-on-failure --timeout 600 "$@"
        ;;
    run)
        install_missing
        configure_and_build
        if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "$(uname)" = Linux ]; then
            echo "No display found (DISPLAY/WAYLAND_DISPLAY unset). Start Quarvo inside a desktop session," >&2
            echo "or list a folder without one: $BUILD_DIR/src/cli/quarvo-list FOLDER" >&2
            exit 1
        fi
        exec "$BUILD_DIR/src/app/quarvo" "$@"
        ;;
    package)
        install_missing
        configure_and_build
        out="$BUILD_DIR/package"
        rm -f "$out"/*.deb
        # cpack talks on standard output; the package's path must be the last line.
        cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$out" >&2
        rm -rf "$out/_CPack_Packages"
        deb=$(ls "$out"/*.deb)
        realpath "$deb"
        ;;
    *)
        echo "usage: $0 run [FOLDER] | test | build | package" >&2
        exit 2
        ;;
esac
