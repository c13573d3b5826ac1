#!/usr/bin/env bash
# One entry point for a fresh Debian 12 / Ubuntu machine:
#   ./build.sh run [FOLDER]   install what is missing, build, start the Quarvo window
#   ./build.sh test           install what is missing, build, run every test, then the
#                             engine, model, scanner, CLI and state tests again under
#                             AddressSanitizer + UBSan, then each fuzz target briefly
#   ./build.sh quick-test     the ordinary test run only (arguments go to ctest)
#   ./build.sh sanitize       the sanitized build and its tests only (arguments go to ctest)
#   ./build.sh fuzz [SECONDS] build the fuzz targets with clang and run each (default 30 s)
#   ./build.sh build          install what is missing and build only
#   ./build.sh package        install what building needs, build the programs only, make the
#                             two .deb packages (quarvo-list, quarvo); prints their paths last
# Idempotent: packages already present are not touched, and an existing build
# directory is reused, so a second call only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${QUARVO_BUILD_DIR:-build}
PACKAGE_BUILD_DIR=${QUARVO_PACKAGE_BUILD_DIR:-build-package}
# What building the two programs and making their packages needs: compilers,
# Qt's development files and tools (lrelease for the translations), the
# icon drawing, and dpkg-shlibdeps and file for cpack.
BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev libgl-dev
    librsvg2-bin dpkg-dev file
)
# What running the window from the build folder and the tests need besides.
# libqt6svg6 is not linked: it brings the plugins that draw the bundled SVG
# window icon at run time. pcmanfm is the file manager whose hold on folders
# the package test checks installing Quarvo leaves alone. Xvfb, at-spi2-core
# and python3-pyatspi run the window for a screen reader's view of it.
# poppler-utils reads the printed PDFs back; the CJK font and Symbola
# (outline emoji, which a PDF can hold where a colour emoji font's cannot)
# let the pages draw such names.
TEST_PACKAGES=(
    libqt6svg6 fonts-dejavu-core dbus qt6-translations-l10n
    appstream desktop-file-utils lintian man-db zsh fish bash-completion
    pcmanfm xdg-utils libglib2.0-bin
    xvfb at-spi2-core python3-pyatspi
    git
    tree jq chromium python3
    poppler-utils fonts-noto-cjk fonts-symbola
    cmark-gfm
    clang libclang-rt-14-dev
)

# Installs the packages given that are not installed yet. Waits for another
# install that holds the package manager's lock rather than failing.
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    # apt-get install waits for the lock itself; update does not, so it is
    # tried again while another one holds the package lists.
    local tries=0 said="${TMPDIR:-/tmp}/quarvo-apt-update.$$"
    until "${sudo[@]}" apt-get update -qq 2>"$said"; do
        if ! grep -q 'Could not get lock' "$said" || [ $((tries += 1)) -ge 180 ]; then
            cat "$said" >&2
            rm -f "$said"
            return 1
        fi
        [ $tries -eq 1 ] && echo "Waiting for another package manager to finish..." >&2
        sleep 5
    done
    rm -f "$said"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}"
}

install_all() { install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"; }

configure_and_build() {
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVO_WERROR="$werror"
    fi
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}

# Any report ends the test with a failure, leaks included: Qt's own caches
# stay reachable to the end, so no suppressions are needed.
export_sanitizer_env() {
    export ASAN_OPTIONS="halt_on_error=1:print_stacktrace=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
}

sanitized_tests() {
    local dir=${QUARVO_SANITIZE_BUILD_DIR:-build-asan}
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        # Unoptimised: quicker to build, and the reports point at the right line.
        # The instrumentation makes warnings of its own: no -Werror here.
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARVO_WERROR=OFF \
            -DQUARVO_SANITIZE=address,undefined
    fi
    cmake --build "$dir" --parallel "$(nproc)"
    export_sanitizer_env
    # The packaging checks test files, not code: nothing for a sanitizer to see.
    (cd "$dir" && ctest --output-on-failure --timeout 900 -LE packaging "$@")
}

fuzz_targets() {
    local seconds=${1:-30}
    local dir=${QUARVO_FUZZ_BUILD_DIR:-build-fuzz}
    if ! command -v clang++ >/dev/null; then
        if [ "${CI:-}" = "true" ]; then
            echo "fuzz: clang++ is missing, and CI must run the fuzz targets" >&2
            return 1
        fi
        echo "fuzz: clang++ not found; fuzz targets skipped (install clang and libclang-rt-14-dev)" >&2
        return 0
    fi
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        # Another compiler's warnings are no reason to lose a fuzz run: no -Werror here.
        CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DQUARVO_WERROR=OFF -DQUARVO_BUILD_GUI=OFF -DQUARVO_BUILD_TESTS=OFF -DQUARVO_FUZZ=ON
    fi
    cmake --build "$dir" --parallel "$(nproc)" --target quarvo_fuzz
    export_sanitizer_env
    local work
    work=$(mktemp -d)
    local status=0
    for target in "$dir"/fuzz/fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] || continue
        local name
        name=$(basename "$target")
        echo "fuzz: $name for ${seconds}s"
        # New inputs go to a scratch folder, so the kept corpus stays small and reviewed.
        mkdir -p "$work/$name"
        if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
                -artifact_prefix="$work/$name-" -print_final_stats=1 \
                "$work/$name" "fuzz/corpus/${name#fuzz_}" 2>"$work/$name.log"; then
            tail -n 60 "$work/$name.log" >&2
            echo "fuzz: $name failed; the input is under $work" >&2
            status=1
        else
            grep -E '^(stat::number_of_executed_units|Done)' "$work/$name.log" || true
        fi
    done
    [ $status -eq 0 ] && rm -rf "$work"
    return $status
}

cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
    build)
        install_all
        configure_and_build
        ;;
    test)
        install_all
        configure_and_build
        (cd "$BUILD_DIR" && ctest --output-on-failure --timeout 600 "$@")
        sanitized_tests "$@"
        fuzz_targets
        ;;
    quick-test)
        install_all
        configure_and_build
        cd "$BUILD_DIR"
        ctest --output-on-failure --timeout 600 "$@"
        ;;
    sanitize)
        install_all
        sanitized_tests "$@"
        ;;
    fuzz)
        install_all
        fuzz_targets "$@"
        ;;
    run)
        install_all
        configure_and_build
        if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "$(uname)" = Linux ]; then
            echo "No display found (DISPLAY/WAYLAND_DISPLAY unset). Start Quarvo inside a desktop session," >&2
            echo "or list a folder without one: $BUILD_DIR/src/cli/quarvo-list FOLDER" >&2
            exit 1
        fi
        exec "$BUILD_DIR/src/app/quarvo" "$@"
        ;;
    package)
        # Only what the packages hold: no tests, benchmarks or fuzz targets,
        # in a build folder of its own.
        install_missing "${BUILD_PACKAGES[@]}"
        if [ ! -f "$PACKAGE_BUILD_DIR/CMakeCache.txt" ]; then
            cmake -S . -B "$PACKAGE_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DQUARVO_BUILD_TESTS=OFF -DQUARVO_BUILD_BENCH=OFF
        fi
        cmake --build "$PACKAGE_BUILD_DIR" --parallel "$(nproc)"
        out="$PACKAGE_BUILD_DIR/package"
        rm -f "$out"/*.deb
        # cpack talks on standard output; the packages' paths must be the last lines.
        cpack --config "$PACKAGE_BUILD_DIR/CPackConfig.cmake" -B "$out" >&2
        rm -rf "$out/_CPack_Packages"
        realpath "$out"/quarvo-list_*.deb "$out"/quarvo_*.deb
        ;;
    *)
        echo "usage: $0 run [FOLDER] | test | quick-test | sanitize | fuzz [SECONDS] | build | package" >&2
        exit 2
        ;;
esac
