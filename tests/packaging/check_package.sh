#!/usr/bin/env bash
# Builds the .deb from this build folder into a temporary folder and checks
# it the way a distribution and a desktop would: its file list, its control
# fields, the launcher entry and metainfo through their validators, lintian,
# and the programs and manual pages run from the unpacked package.
#
#   check_package.sh BUILD_DIR VERSION APP_ID
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool
# is a failure, since ./build.sh installs them all.
set -uo pipefail

build=$1
version=$2
app_id=$3

tools=(cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian man)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (./build.sh installs it)" >&2
        [[ ${CI:-} == true ]] && exit 1
        exit 77
    fi
done

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# The file list.
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|')
expected=(
    /usr/bin/quarvo
    /usr/bin/quarvo-list
    "/usr/share/applications/$app_id.desktop"
    "/usr/share/metainfo/$app_id.metainfo.xml"
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "/usr/share/icons/hicolor/48x48/apps/$app_id.png"
    "/usr/share/icons/hicolor/128x128/apps/$app_id.png"
    "/usr/share/icons/hicolor/256x256/apps/$app_id.png"
    /usr/share/man/man1/quarvo.1.gz
    /usr/share/man/man1/quarvo-list.1.gz
    /usr/share/bash-completion/completions/quarvo-list
    /usr/share/zsh/vendor-completions/_quarvo-list
    /usr/share/fish/vendor_completions.d/quarvo-list.fish
    /usr/share/doc/quarvo/copyright
    /usr/share/doc/quarvo/changelog.gz
)
for path in "${expected[@]}"; do
    grep -qxF -- "$path" <<<"$files" || fail "the package lacks $path"
done
grep -q '^/usr/local' <<<"$files" && fail "the package installs under /usr/local"

# Control fields: real library dependencies, not a hand-made list.
control=$(dpkg-deb -f "$deb")
for field in Package Version Maintainer Section Description Depends; do
    grep -q "^$field: ." <<<"$control" || fail "the control file has no $field"
done
grep -qx "Version: $version" <<<"$control" || fail "the package version is not $version: $(grep ^Version <<<"$control")"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
    grep -q "^Depends:.*\b$dep\b" <<<"$control" || fail "Depends does not name $dep: $(grep ^Depends <<<"$control")"
done

# Unpacked, as the package manager would lay it out.
root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"

out=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop" 2>&1)
[[ -z $out ]] || fail "desktop-file-validate: $out"
desktop=$root/usr/share/applications/$app_id.desktop
for line in "Icon=$app_id" 'Exec=quarvo %f' 'MimeType=inode/directory;' 'Categories=Utility;FileTools;Qt;'; do
    grep -qxF -- "$line" "$desktop" || fail "the launcher entry lacks '$line'"
done

metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
    fail "appstreamcli validate: $out"
fi
grep -qE '^(E|W):' <<<"$out" && fail "appstreamcli validate reports errors or warnings: $out"
grep -qF "<id>$app_id</id>" "$metainfo" || fail "the metainfo id is not $app_id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -qF "<release version=\"$version\"" "$metainfo" ||
    fail "the metainfo has no release entry for $version: add one to data/quarvo.metainfo.xml.in"

# lintian: errors fail; warnings must be the ones the README explains.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
if grep -q '^E:' <<<"$lintian_out"; then
    fail "lintian reports errors: $lintian_out"
fi
if grep -q '^W:' <<<"$lintian_out"; then
    fail "lintian reports warnings (fix them, or list them with the reason in the README's Install section and allow them here): $lintian_out"
fi

# The programs and manual pages from the package itself.
got=$("$root/usr/bin/quarvo-list" --version 2>&1)
[[ $got == "quarvo-list $version" ]] || fail "quarvo-list --version from the package prints '$got'"
got=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/quarvo" --version 2>&1)
[[ $got == "quarvo $version" ]] || fail "quarvo --version from the package prints '$got'"

for page in quarvo quarvo-list; do
    file=$root/usr/share/man/man1/$page.1.gz
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>"$work/man.err")
    [[ $? -eq 0 ]] || fail "man -l $page.1.gz failed: $(cat "$work/man.err")"
    grep -q 'EXIT STATUS' <<<"$rendered" || fail "man -l $page.1.gz shows no EXIT STATUS section"
    grep -qF "Quarvo $version" <<<"$rendered" || fail "man -l $page.1.gz does not show version $version"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "groff warns about $page.1: $warnings"
done

if ((failures > 0)); then
    echo "$failures problem(s) with the package" >&2
    exit 1
fi
echo "package checks passed"
