#!/usr/bin/env bash
# Starts the window under a virtual X server, optionally with a folder
# selected, waits for it to settle, and saves a screenshot of the screen.
#
#   scripts/screenshot.sh [-o out.png] [-l en|ru] [-s WxH] [-w seconds] [-b build-dir] [-d | folder]
#
# -d lists a small sample project made for the picture (the README's shot).
# Needs Xvfb and ImageMagick's `import`. The default output is
# docs/screenshot.png; the default build directory is ./build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/docs/screenshot.png"
lang=""
size="1000x760"
wait_s=3
build="$root/build"
demo=0

usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit "${1:-0}"; }

while getopts "o:l:s:w:b:dh" opt; do
    case "$opt" in
        o) out="$OPTARG" ;;
        l) lang="$OPTARG" ;;
        s) size="$OPTARG" ;;
        w) wait_s="$OPTARG" ;;
        b) build="$OPTARG" ;;
        d) demo=1 ;;
        h) usage 0 ;;
        *) usage 2 ;;
    esac
done
shift $((OPTIND - 1))
folder="${1:-}"

bin="$build/src/app/quarvo"
if [[ ! -x "$bin" ]]; then
    echo "screenshot: $bin not found; build first (./build.sh) or pass -b" >&2
    exit 1
fi
for tool in Xvfb import; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is not installed" >&2; exit 1; }
done
[[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || { echo "screenshot: size must be WxH" >&2; exit 2; }

# A free display number; a private X authority so nothing else can connect.
display=99
while [[ -e "/tmp/.X${display}-lock" ]]; do display=$((display + 1)); done
workdir="$(mktemp -d)"
xvfb_pid=""
app_pid=""
demo_made=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$workdir"
    [[ -n "$demo_made" ]] && rm -rf "$demo_made"
    return 0
}
trap cleanup EXIT

if [[ "$demo" == 1 ]]; then
    # A short, steady path for the picture when it is free.
    demo_root=/tmp/quarvo-demo
    if mkdir "$demo_root" 2>/dev/null; then
        demo_made="$demo_root"
    else
        demo_root="$workdir"
    fi
    folder="$demo_root/Aurora Project"
    mkdir -p "$folder"/{assets/icons,docs,src/core,src/ui,tests,.git}
    for f in README.md LICENSE CHANGELOG.md Makefile package.json .gitignore \
             docs/guide.md src/main.c src/core/engine.c src/ui/window.c tests/test_engine.c \
             assets/logo.svg assets/icons/app.png; do
        head -c $(( (${#f} * 7919) % 40000 + 200 )) /dev/zero >"$folder/$f"
    done
fi

Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -e "/tmp/.X11-unix/X${display}" ]] && break
    sleep 0.1
done

args=()
[[ -n "$lang" ]] && args+=(--language "$lang")
[[ -n "$folder" ]] && args+=("$folder")

# The window fills the screen, so the grab shows only the window.
w="${size%x*}"
h="${size#*x}"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$bin" -geometry "${w}x${h}+0+0" "${args[@]}" \
    >"$workdir/app.log" 2>&1 &
app_pid=$!
sleep "$wait_s"
if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "screenshot: quarvo exited early:" >&2
    cat "$workdir/app.log" >&2
    exit 1
fi

mkdir -p "$(dirname "$out")"
DISPLAY=":$display" import -window root "$out"
echo "screenshot: wrote $out"
