#!/bin/bash
# The install of a build tree, checked as a user and a packager would.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
#   install into a temporary DESTDIR, exactly the expected files; run the
#   installed programs (k2chr --version and a headless script, the desktop
#   helper, the example configuration, celtrim, chrconv when built); the
#   manual pages render without warnings; the desktop entry and the MIME
#   file validate; uninstall removes exactly what install put; the Debian
#   package's control data, dependencies and file list, and dpkg installs
#   and removes it in a scratch root.
# Exit 0 passed, 1 failed.
set -u
build=$(cd "${1:?build dir}" && pwd)
src=$(cd "${2:?source dir}" && pwd)

work=$(mktemp -d)
failures=0
# The test's installs replace the build tree's manifest: the user's own
# (from make install) comes back at the end.
manifest=$build/install_manifest.txt
[ -e "$manifest" ] && cp -p "$manifest" "$work/manifest.saved"
cleanup() {
    if [ -e "$work/manifest.saved" ]; then cp -p "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "install test: FAILED: $*" >&2; failures=$((failures + 1)); }
note() { echo "install test: $*"; }
# The 16-bit little-endian number at offset $2 of file $1.
u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || { echo "install test: no CMAKE_INSTALL_PREFIX in $build" >&2; exit 1; }
programs="k2chr celtrim"
[ -x "$build/chrconv" ] && programs="$programs chrconv"

expected() {
    for p in $programs; do
        echo "bin/$p"
        echo "share/man/man1/$p.1"
    done
    cat <<EOF
share/man/man5/k2chr.cfg.5
libexec/k2chr/k2chr-open
share/applications/k2chr.desktop
share/mime/packages/k2chr.xml
share/icons/hicolor/64x64/apps/k2chr.png
share/icons/hicolor/256x256/apps/k2chr.png
share/doc/k2chr/examples/walker.chr
share/doc/k2chr/examples/k2chr.cfg
EOF
}
expected | sed "s|^|$prefix/|" | sort > "$work/expected"

install_into() {
    DESTDIR=$1 cmake --install "$build" > "$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install into $1"; return 1; }
}
uninstall_from() {
    DESTDIR=$1 cmake --build "$build" --target uninstall > "$work/uninstall.log" 2>&1 ||
        { cat "$work/uninstall.log" >&2; fail "uninstall from $1"; return 1; }
}

# --- install: the files, and nothing else ------------------------------
dest=$work/dest
install_into "$dest" || exit 1
(cd "$dest" && find . -type f -o -type l) | sed 's|^\.||' | sort > "$work/installed"
diff -u "$work/expected" "$work/installed" > "$work/diff" || { cat "$work/diff" >&2; fail "installed files are not the expected ones"; }
sort "$manifest" | diff -u "$work/expected" - > "$work/diff" || { cat "$work/diff" >&2; fail "install_manifest.txt differs from the install"; }
cp "$manifest" "$work/manifest.install"
root=$dest$prefix
for p in $programs libexec/k2chr/k2chr-open; do
    f=$root/bin/$p
    [ "${p#libexec}" = "$p" ] || f=$root/$p
    [ -x "$f" ] || fail "$f is not executable"
done

# --- the installed programs ---------------------------------------------
quit='move 250 160
key esc
key y
'
version=$("$root/bin/k2chr" --version) || fail "k2chr --version failed"
[ "$version" = "k2chr 0.1" ] || fail "k2chr --version printed '$version'"

# The sample loads, and a quick save writes it back byte for byte: it is
# in the editor's own layout.
mkdir "$work/run" && cp "$root/share/doc/k2chr/examples/walker.chr" "$work/run/"
printf 'key f5\n%s' "$quit" > "$work/save.k2s"
(cd "$work/run" && "$root/bin/k2chr" --headless "$work/save.k2s" walker.chr > out.txt 2>&1) ||
    fail "headless run on the sample: status $? ($(cat "$work/run/out.txt"))"
cmp -s "$work/run/walker.chr" "$src/examples/walker.chr" || fail "a quick save of the sample changed it"

# The example configuration changes nothing: the same screen and the same
# new character as without it.
for d in with without; do
    mkdir "$work/cfg-$d"
    printf 'shot screen.png\nkey f5\n%s' "$quit" > "$work/cfg-$d/run.k2s"
done
cp "$root/share/doc/k2chr/examples/k2chr.cfg" "$work/cfg-with/"
for d in with without; do
    (cd "$work/cfg-$d" && "$root/bin/k2chr" --headless run.k2s > out.txt 2>&1) ||
        fail "headless run $d the example k2chr.cfg: status $?"
done
for f in screen.png DEFAULT.CHR; do
    [ -s "$work/cfg-with/$f" ] || fail "no $f written with the example k2chr.cfg"
    cmp -s "$work/cfg-with/$f" "$work/cfg-without/$f" || fail "the example k2chr.cfg changes $f"
done

# The desktop helper starts the editor in the file's folder under the bare
# name: a frame inserted and quick-saved lands in the opened file, also
# for a name with a blank or one that begins with '-'.
printf 'key a\nkey f5\n%s' "$quit" > "$work/insert.k2s"
mkdir -p "$work/open/my folder" "$work/elsewhere"
for name in "my folder/walker.chr" "my folder/-dash.chr"; do
    cp "$src/examples/walker.chr" "$work/open/$name"
    (cd "$work/elsewhere" && "$root/libexec/k2chr/k2chr-open" --headless "$work/insert.k2s" "$work/open/$name" \
        > "$work/open.log" 2>&1) || fail "k2chr-open '$name': status $? ($(cat "$work/open.log"))"
    [ "$(u16 "$work/open/$name" 13)" = 13 ] || fail "k2chr-open '$name': the save did not reach the opened file"
done
[ -z "$(ls -A "$work/elsewhere")" ] || fail "k2chr-open wrote into the folder it was started from: $(ls -A "$work/elsewhere")"

# celtrim on the sample.
(cd "$work/run" && "$root/bin/celtrim" walker.chr wide.chr +l2 -t1 > celtrim.txt) || fail "celtrim: status $?"
[ "$(u16 "$work/run/wide.chr" 1)x$(u16 "$work/run/wide.chr" 3)" = 26x31 ] ||
    fail "celtrim +l2 -t1 of 24 x 32 frames did not give 26 x 31"
tail -n 1 "$work/run/celtrim.txt" | grep -qx 'Done.' || fail "celtrim did not say Done."

# chrconv: the sample to a sheet and back, unchanged.
if [ -x "$root/bin/chrconv" ]; then
    "$root/bin/chrconv" --version > /dev/null || fail "chrconv --version: status $?"
    (cd "$work/run" && "$root/bin/chrconv" png walker.chr walker.png && "$root/bin/chrconv" chr walker.png back.chr) \
        > "$work/chrconv.log" 2>&1 || fail "chrconv png / chr: $(cat "$work/chrconv.log")"
    cmp -s "$work/run/back.chr" "$src/examples/walker.chr" || fail "chrconv png then chr changed the sample"
    "$root/bin/chrconv" info "$work/run/walker.chr" > /dev/null || fail "chrconv info: status $?"
fi

# --- manual pages -------------------------------------------------------
for page in $(grep '/share/man/' "$work/expected"); do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$dest$page" 2>&1 > "$work/page.txt")
    [ -z "$out" ] || fail "man warns about ${page##*/}: $out"
    grep -q '^NAME' "$work/page.txt" || fail "${page##*/} has no NAME section"
done

# --- desktop entry, icons, MIME type ------------------------------------
desktop=$root/share/applications/k2chr.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "$prefix/libexec/k2chr/k2chr-open %f" ] || fail "desktop Exec is '$exec_line'"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 64 256; do
    png=$root/share/icons/hicolor/${size}x$size/apps/$icon.png
    [ -f "$png" ] || { fail "no $size-pixel icon named $icon"; continue; }
    wh=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$wh" = "${size}x$size" ] || fail "the $size-pixel icon is $wh"
done

mimexml=$root/share/mime/packages/k2chr.xml
schema=$src/tests/install/shared-mime-info.rng
xmllint --noout --relaxng "$schema" "$mimexml" 2> "$work/xmllint.log" || fail "xmllint: $(cat "$work/xmllint.log")"
# The schema is no rubber stamp: a misspelt attribute fails it.
sed 's/pattern=/patern=/' "$mimexml" > "$work/bad.xml"
xmllint --noout --relaxng "$schema" "$work/bad.xml" 2> /dev/null && fail "the MIME schema accepts a misspelt attribute"
mimetype=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mimexml")
grep -qx "MimeType=$mimetype;" "$desktop" || fail "the desktop entry does not open $mimetype"
# The database built from it: *.chr in any case (no case-sensitive flag).
mkdir -p "$work/mime/packages" && cp "$mimexml" "$work/mime/packages/"
update-mime-database "$work/mime" > "$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
grep -qx "50:$mimetype:\*\.chr" "$work/mime/globs2" || fail "globs2 lacks *.chr for $mimetype: $(grep -i chr "$work/mime/globs2")"

# --- uninstall ----------------------------------------------------------
uninstall_from "$dest"
[ -z "$(ls -A "$dest")" ] || fail "uninstall left: $(cd "$dest" && find . -mindepth 1 | head)"

# Into a tree that already holds something: that stays, and so do the
# folders it needs.
dest2=$work/dest2
mkdir -p "$dest2$prefix/bin" "$dest2$prefix/share/man/man1"
echo other > "$dest2$prefix/bin/other"
(cd "$dest2" && find . -mindepth 1 | sort) > "$work/before"
install_into "$dest2" && uninstall_from "$dest2"
(cd "$dest2" && find . -mindepth 1 | sort) | diff -u "$work/before" - > "$work/diff" ||
    { cat "$work/diff" >&2; fail "uninstall did not give back the tree as it was"; }

# --- the Debian package -------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    fail "cpack made no .deb"
else
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = k2chr ] || fail "package name '$(field Package)'"
    [ "$(field Version)" = "${version#k2chr }" ] || fail "package version '$(field Version)', program '$version'"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture '$(field Architecture)'"
    [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
    depends=$(field Depends)
    # Every library a program links to directly comes from a package that
    # Depends names.
    for p in $programs; do
        for lib in $(readelf -d "$build/$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
            path=$(ldd "$build/$p" | awk -v l="$lib" '$1 == l { print $3 }')
            [ -n "$path" ] || { fail "$p: $lib not found by ldd"; continue; }
            owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null ||
                    dpkg -S "${path#/usr}" 2>/dev/null)
            pkg=${owner%%:*}
            [ -n "$pkg" ] || { fail "$p: no package owns $path"; continue; }
            echo "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$pkg" ||
                fail "$p links to $lib of $pkg, not in Depends: $depends"
        done
    done
    dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print $6 }' | sed 's|^\./|/|' | sort > "$work/debfiles"
    diff -u "$work/expected" "$work/debfiles" > "$work/diff" || { cat "$work/diff" >&2; fail "the package's files are not the install's"; }

    # dpkg installs and removes it cleanly in a root of its own.
    r=$work/root
    mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/lib/dpkg/triggers"
    : > "$r/var/lib/dpkg/status"
    : > "$r/var/lib/dpkg/available"
    dpkgr() { dpkg --root="$r" --force-depends --force-not-root --force-script-chrootless "$@"; }
    (cd "$r" && find . | sort) > "$work/root.before"
    dpkgr -i "$deb" > "$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
    for f in $(cat "$work/expected"); do [ -f "$r$f" ] || fail "dpkg -i did not put $f"; done
    dpkgr --purge k2chr > "$work/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$work/dpkg.log")"
    (cd "$r" && find . | sort | grep -v '^\./var/lib/dpkg') > "$work/root.after"
    grep -v '^\./var/lib/dpkg' "$work/root.before" | diff -u - "$work/root.after" > "$work/diff" ||
        { cat "$work/diff" >&2; fail "dpkg --purge left files behind"; }
fi

# --- install, package, uninstall ------------------------------------------
# A package made from this same tree between an install and its uninstall,
# for /usr as make package makes it, changes nothing of what uninstall
# removes: exactly the install's files.
dest3=$work/dest3
if install_into "$dest3"; then
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg2" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr \
        > "$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack after install"; }
    uninstall_from "$dest3"
    [ -z "$(ls -A "$dest3")" ] || fail "uninstall after a package left: $(cd "$dest3" && find . -mindepth 1 | head)"
    grep -q "Removing $dest3$prefix/bin/k2chr" "$work/uninstall.log" || fail "uninstall after a package: $(cat "$work/uninstall.log")"
    grep -q "Removing [^ ]*/_CPack_Packages/\|Removing /usr/" "$work/uninstall.log" &&
        fail "uninstall after a package removed other files: $(cat "$work/uninstall.log")"
fi

# Neither the uninstalled trees nor the package's staging are remembered.
grep -qF "$work" "$build/install_dirs.txt" 2>/dev/null && fail "install_dirs.txt still names the test's trees"
grep -qF "$work" "$build/install_files.txt" 2>/dev/null && fail "install_files.txt still names the test's trees"
grep -q "_CPack_Packages" "$build/install_files.txt" 2>/dev/null && fail "install_files.txt names the package's staging"

if [ "$failures" -gt 0 ]; then
    echo "install test: $failures failure(s)" >&2
    exit 1
fi
note "passed (prefix $prefix, programs: $programs)"
