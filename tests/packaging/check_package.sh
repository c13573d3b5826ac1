#!/usr/bin/env bash
# Builds the two .deb packages from this build folder into a temporary folder
# and checks them the way a distribution and a desktop would: their file
# lists and control fields, quarvo-list's dependencies against what it
# links, the launcher entry, metainfo and file-manager actions through their
# validators, lintian, the programs and manual pages run from the unpacked
# packages, and that installing them leaves what opens folders as it was.
#
#   check_package.sh BUILD_DIR VERSION APP_ID
# Exits 77 (skipped) when a tool is missing outside CI; in CI a missing tool
# is a failure, since ./build.sh installs them all.
set -uo pipefail

build=$1
version=$2
app_id=$3

tools=(cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian man objdump
    update-desktop-database xdg-mime gio)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (./build.sh installs it)" >&2
        [[ ${CI:-} == true ]] && exit 1
        exit 77
    fi
done
# A real file manager, whose launcher entry opens folders before Quarvo is
# installed and must still open them after.
file_manager=
for candidate in pcmanfm.desktop thunar.desktop; do
    [[ -f /usr/share/applications/$candidate ]] && file_manager=$candidate && break
done
if [[ -z $file_manager ]]; then
    echo "no file manager (pcmanfm or thunar) is installed (./build.sh installs pcmanfm)" >&2
    [[ ${CI:-} == true ]] && exit 1
    exit 77
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the packages" >&2
    exit 1
fi
list_deb=$work/out/quarvo-list_${version}_$(dpkg --print-architecture).deb
app_deb=$work/out/quarvo_${version}_$(dpkg --print-architecture).deb
for deb in "$list_deb" "$app_deb"; do
    [[ -f $deb ]] || { echo "FAIL: cpack made no $(basename "$deb"): $(ls "$work/out")" >&2; exit 1; }
    echo "package: $(basename "$deb")"
done

# The file lists: each program with what belongs to it, nothing in both.
files_of() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./|/|' | grep -v '/$'; }
list_files=$(files_of "$list_deb")
app_files=$(files_of "$app_deb")
list_expected=(
    /usr/bin/quarvo-list
    /usr/share/man/man1/quarvo-list.1.gz
    /usr/share/bash-completion/completions/quarvo-list
    /usr/share/zsh/vendor-completions/_quarvo-list
    /usr/share/fish/vendor_completions.d/quarvo-list.fish
    /usr/share/doc/quarvo-list/copyright
    /usr/share/doc/quarvo-list/changelog.gz
)
app_expected=(
    /usr/bin/quarvo
    "/usr/share/applications/$app_id.desktop"
    "/usr/share/metainfo/$app_id.metainfo.xml"
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "/usr/share/icons/hicolor/48x48/apps/$app_id.png"
    "/usr/share/icons/hicolor/128x128/apps/$app_id.png"
    "/usr/share/icons/hicolor/256x256/apps/$app_id.png"
    /usr/share/man/man1/quarvo.1.gz
    "/usr/share/kio/servicemenus/$app_id.desktop"
    "/usr/share/nemo/actions/$app_id.nemo_action"
    /usr/share/doc/quarvo/copyright
    /usr/share/doc/quarvo/changelog.gz
)
for path in "${list_expected[@]}"; do
    grep -qxF -- "$path" <<<"$list_files" || fail "quarvo-list lacks $path"
done
for path in "${app_expected[@]}"; do
    grep -qxF -- "$path" <<<"$app_files" || fail "quarvo lacks $path"
done
both=$(comm -12 <(sort <<<"$list_files") <(sort <<<"$app_files"))
[[ -z $both ]] && true || fail "files in both packages: $both"
extra=$(comm -23 <(sort <<<"$list_files") <(printf '%s\n' "${list_expected[@]}" | sort))
[[ -z $extra ]] || fail "quarvo-list holds more than the command needs: $extra"
grep -q '^/usr/local' <<<"$list_files$app_files" && fail "a package installs under /usr/local"

# Control fields: real library dependencies, not a hand-made list.
for deb in "$list_deb" "$app_deb"; do
    control=$(dpkg-deb -f "$deb")
    for field in Package Version Maintainer Section Description Depends; do
        grep -q "^$field: ." <<<"$control" || fail "$(basename "$deb"): the control file has no $field"
    done
    grep -qx "Version: $version" <<<"$control" ||
        fail "$(basename "$deb"): the version is not $version: $(grep ^Version <<<"$control")"
done
depends_of() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sed '/^$/d'; }
app_depends=$(dpkg-deb -f "$app_deb" Depends)
grep -qE "(^|, )quarvo-list \(= $version\)(,|$)" <<<"$app_depends" ||
    fail "quarvo does not depend on quarvo-list (= $version): $app_depends"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libc6 qt6-qpa-plugins libqt6svg6; do
    depends_of "$app_deb" | grep -qx "$dep" || fail "quarvo's Depends does not name $dep: $app_depends"
done

# quarvo-list depends on exactly the packages of the libraries it links
# (Qt Core, Qt Gui for its PDF pages, and the C and C++ runtimes), so a
# server without a display installs no window system for it.
dpkg -x "$list_deb" "$work/list-only"
needed=$(objdump -p "$work/list-only/usr/bin/quarvo-list" | awk '$1 == "NEEDED" { print $2 }')
# Each library where the loader finds it: a name alone may also match a
# copy for another architecture (libc6-i386's /lib32/libm.so.6).
resolved=$(ldd "$work/list-only/usr/bin/quarvo-list")
linked_packages=$(for soname in $needed; do
    path=$(awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }' <<<"$resolved")
    [[ -z $path ]] && path=$(awk -v so="$soname" 'index($1, "/") && $1 ~ ("/" so "$") { print $1 }' <<<"$resolved")
    dpkg -S "$(realpath -s "$path")" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null
done | sed 's/:.*//; s/,.*//' | sort -u)
list_depends=$(depends_of "$list_deb" | sort -u)
[[ -n $linked_packages ]] || fail "no package found for the libraries quarvo-list links: $needed"
[[ $list_depends == "$linked_packages" ]] ||
    fail "quarvo-list's Depends ($(tr '\n' ' ' <<<"$list_depends")) are not the packages of what it links ($(tr '\n' ' ' <<<"$linked_packages"))"

# Unpacked together, as the package manager would lay them out.
root=$work/root
dpkg -x "$list_deb" "$root" || fail "dpkg -x quarvo-list failed"
dpkg -x "$app_deb" "$root" || fail "dpkg -x quarvo failed"

desktop=$root/usr/share/applications/$app_id.desktop
out=$(desktop-file-validate "$desktop" 2>&1)
[[ -z $out ]] || fail "desktop-file-validate: $out"
for line in "Icon=$app_id" 'Exec=quarvo %f' 'Categories=Utility;FileTools;Qt;'; do
    grep -qxF -- "$line" "$desktop" || fail "the launcher entry lacks '$line'"
done
# Offered in every file manager's Open With chooser, which lists the
# applications that take a file or folder and are not hidden...
grep -qE '^(NoDisplay|Hidden)=true' "$desktop" && fail "the launcher entry is hidden from Open With"
# ...but never the first application that takes folders, which is what
# opens them wherever no default is set.
grep -q '^MimeType=.*inode/directory' "$desktop" &&
    fail "the launcher entry takes inode/directory: where no default is set, it would open every folder"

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

# Dolphin's service menu: a desktop entry of KDE's type Service. The
# validator knows the type but not the two keys KDE's format gives it, and
# says so; anything else it says is a fault. KIO reads MimeType and Actions.
menu=$root/usr/share/kio/servicemenus/$app_id.desktop
out=$(desktop-file-validate "$menu" 2>&1 |
    grep -vE 'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"')
[[ -z $out ]] || fail "desktop-file-validate on the service menu: $out"
grep -qx 'Type=Service' "$menu" || fail "the service menu is not Type=Service"
grep -qE '^MimeType=(.*;)?inode/directory;' "$menu" || fail "the service menu is not offered on folders"
for action in $(sed -n 's/^Actions=//p' "$menu" | tr ';' ' '); do
    group=$(sed -n "/^\[Desktop Action $action\]/,/^\[/p" "$menu")
    [[ -n $group ]] || fail "the service menu names action $action but has no [Desktop Action $action]"
    grep -qx 'Name=Open in Quarvo' <<<"$group" || fail "service menu action $action is not named 'Open in Quarvo'"
    grep -qE '^Exec=quarvo %[fFuU]$' <<<"$group" || fail "service menu action $action does not run quarvo on the folder"
done

# Nemo's action: the keys its format requires, and values it takes.
nemo=$root/usr/share/nemo/actions/$app_id.nemo_action
[[ $(head -n 1 "$nemo") == '[Nemo Action]' ]] || fail "the Nemo action does not start with [Nemo Action]"
for key in Name Exec Selection; do
    grep -qE "^$key=." "$nemo" || fail "the Nemo action lacks $key"
done
grep -qE '^(Extensions|Mimetypes)=.' "$nemo" || fail "the Nemo action has neither Extensions nor Mimetypes"
grep -qx 'Name=Open in Quarvo' "$nemo" || fail "the Nemo action is not named 'Open in Quarvo'"
grep -qxE 'Selection=([sS]|[mM]|any|none|notnone|[0-9]+)' "$nemo" || fail "the Nemo action's Selection is not one Nemo knows"
grep -qE '^Extensions=(.*;)?dir;' "$nemo" || fail "the Nemo action is not offered on folders"
grep -qE '^Exec=quarvo %[FU]$' "$nemo" || fail "the Nemo action does not run quarvo on the folder"
# Unquoted, a folder with a space in its name would reach quarvo as two.
grep -qx 'Quote=double' "$nemo" || fail "the Nemo action does not quote the folder it passes"
grep -vE '^(\[Nemo Action\]|#.*|$|[A-Za-z-]+(\[[A-Za-z_@]+\])?=.*)$' "$nemo" &&
    fail "the Nemo action holds lines that are no key file entries"

# Installing never changes what opens folders. A scratch copy of this
# machine's applications folder (the file manager's entry among them) with
# no mimeapps.list anywhere, asked before and after the packages' files are
# laid into it and its cache rebuilt, as dpkg's trigger does. Asked as the
# desktop-neutral xdg-open does (xdg-mime) and as GLib's file managers do
# (gio), with the programs on PATH, since GLib passes over an entry whose
# program it cannot find.
xdg=$work/xdg
mkdir -p "$xdg/home" "$xdg/config" "$xdg/share"
cp -r /usr/share/applications "$xdg/share/"
rm -f "$xdg/share/applications/"*mimeapps.list "$xdg/share/applications/defaults.list"
in_scratch() {
    env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$xdg/home" XDG_CONFIG_HOME="$xdg/home/.config" \
        XDG_CONFIG_DIRS="$xdg/config" XDG_DATA_HOME="$xdg/home/.local/share" XDG_DATA_DIRS="$xdg/share" \
        LC_ALL=C.UTF-8 "$@"
}
what_opens_folders() {
    update-desktop-database "$xdg/share/applications"
    echo "xdg-mime: $(in_scratch xdg-mime query default inode/directory)"
    echo "gio: $(in_scratch gio mime inode/directory | sed -n '1s/.*: *//p' | tr -d "'\342\200\230\231")"
}
before=$(what_opens_folders)
cp -r "$root/usr/share/." "$xdg/share/"
after=$(what_opens_folders)
echo "folders open with $file_manager: $(tr '\n' ' ' <<<"$before")"
grep -q "xdg-mime: $file_manager" <<<"$before" || fail "before installing, $file_manager does not open folders: $before"
[[ $before == "$after" ]] || fail "installing changes what opens folders: before '$before', after '$after'"

# lintian: errors fail; warnings must be the ones the README explains.
for deb in "$list_deb" "$app_deb"; do
    lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
    if grep -q '^E:' <<<"$lintian_out"; then
        fail "lintian reports errors: $lintian_out"
    fi
    if grep -q '^W:' <<<"$lintian_out"; then
        fail "lintian reports warnings (fix them, or list them with the reason in the README's Install section and allow them here): $lintian_out"
    fi
done

# The programs and manual pages from the packages themselves; quarvo-list
# from its own package alone, as a server without the window installs it.
got=$("$work/list-only/usr/bin/quarvo-list" --version 2>&1)
[[ $got == "quarvo-list $version" ]] || fail "quarvo-list --version from its package prints '$got'"
# Its pages without a display: the offscreen platform comes with what it
# depends on.
got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/list-only/usr/bin/quarvo-list" \
    --format pdf --output "$work/pages.pdf" "$work/list-only/usr" 2>&1)
[[ $? -eq 0 && -z $got ]] || fail "quarvo-list --format pdf from its package: $got"
[[ $(head -c 5 "$work/pages.pdf" 2>/dev/null) == %PDF- ]] || fail "quarvo-list --format pdf from its package wrote no PDF"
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
    echo "$failures problem(s) with the packages" >&2
    exit 1
fi
echo "package checks passed"
