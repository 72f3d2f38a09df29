#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a user gets from `cmake --install` and from the Debian package, checked with the tools the
# desktop and Debian use themselves.
#   check_install.sh layout|man-pages|package
# Environment: BUILD (the build tree), SOURCE (the source tree), APP_ID, VERSION, LICENCE (SPDX), MIME_TYPE,
# PROGRAMS and MAN_PAGES (blank-separated).
set -euo pipefail
mode=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The same capture decoded by the build tree's keldar-decode and by the given one.
decodes_like_the_build() {
    local program=$1
    "$BUILD/bin/keldar-decode" "$SOURCE/samples/pass1.kss" > "$work/expected.csv"
    if ! "$program" "$SOURCE/samples/pass1.kss" > "$work/actual.csv"; then
        fail "$program could not decode samples/pass1.kss"
    elif [ ! -s "$work/actual.csv" ] || ! cmp -s "$work/expected.csv" "$work/actual.csv"; then
        fail "$program decodes samples/pass1.kss differently from the build tree"
    fi
}

case "$mode" in
layout)
    prefix=$work/prefix
    cmake --install "$BUILD" --prefix "$prefix" > /dev/null
    for file in $(printf 'bin/%s ' $PROGRAMS) libexec/keldar/nconvert; do
        [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
    done
    for file in applications/$APP_ID.desktop metainfo/$APP_ID.metainfo.xml \
        mime/packages/$APP_ID.xml man/man1/keldar.1.gz man/man1/keldar-decode.1.gz \
        man/man1/keldar-receive.1.gz man/man1/keldar-dashboard.1.gz doc/keldar/README.md doc/keldar/LICENSE doc/keldar/copyright; do
        [ -f "$prefix/share/$file" ] || fail "share/$file is not installed"
    done
    # Development tools and the converter stay off PATH.
    for file in bin/nconvert bin/keldar-sample-generator; do
        [ ! -e "$prefix/$file" ] || fail "$file must not be installed"
    done
    for size in 48 64 128 256; do
        icon=$prefix/share/icons/hicolor/${size}x$size/apps/$APP_ID.png
        file -b "$icon" 2> /dev/null | grep -q "PNG image data, $size x $size," ||
            fail "no ${size}x$size PNG icon at $icon"
    done

    desktop-file-validate "$prefix/share/applications/$APP_ID.desktop" > "$work/desktop.txt" ||
        { cat "$work/desktop.txt" >&2; fail "desktop-file-validate rejects the desktop entry"; }
    appstreamcli validate --no-net "$prefix/share/metainfo/$APP_ID.metainfo.xml" > "$work/as.txt" ||
        { cat "$work/as.txt" >&2; fail "appstreamcli rejects the metainfo"; }
    grep -q "<release version=\"$VERSION\"" "$prefix/share/metainfo/$APP_ID.metainfo.xml" ||
        fail "the metainfo has no release $VERSION"
    grep -q "<project_license>$LICENCE</project_license>" "$prefix/share/metainfo/$APP_ID.metainfo.xml" ||
        fail "the metainfo does not name the licence $LICENCE"
    grep -q "GNU GENERAL PUBLIC LICENSE" "$prefix/share/doc/keldar/LICENSE" ||
        fail "the installed LICENSE is not the licence's text"
    grep -qx "License: $LICENCE" "$prefix/share/doc/keldar/copyright" ||
        fail "the copyright file does not name the licence $LICENCE"

    # The file type as the desktop's MIME database sees it.
    update-mime-database "$prefix/share/mime" 2> "$work/mime.txt" ||
        { cat "$work/mime.txt" >&2; fail "update-mime-database rejects the capture type"; }
    grep -qx "50:$MIME_TYPE:\*.kss" "$prefix/share/mime/globs2" ||
        fail "*.kss is not $MIME_TYPE in the MIME database"

    # Bounded in time: a program that ignored --version would start receiving or open a window.
    for program in $PROGRAMS; do
        said=$(QT_QPA_PLATFORM=offscreen timeout 20 "$prefix/bin/$program" --version 2> /dev/null) || true
        [ "$(printf '%s\n' "$said" | head -n 1)" = "$program $VERSION" ] ||
            fail "the installed $program says \"$said\" for --version, not \"$program $VERSION\""
        printf '%s\n' "$said" | grep -qx "License: $LICENCE" ||
            fail "the installed $program's --version does not name the licence $LICENCE"
    done
    decodes_like_the_build "$prefix/bin/keldar-decode"
    ;;
man-pages)
    for page in $MAN_PAGES; do
        # Both report every problem on standard error and keep going.
        warnings=$( { groff -ww -man -Tutf8 -z "$page"; } 2>&1)
        warnings+=$( { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" > /dev/null; } 2>&1)
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
        for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
            grep -q "^\.SH $section\$" "$page" || fail "$(basename "$page") has no $section"
        done
    done
    ;;
package)
    # A package of its own in the work folder, so build/ keeps what scripts/package made.
    (cd "$BUILD" && cpack -B "$work/package" > "$work/cpack.txt" 2>&1) ||
        { cat "$work/cpack.txt" >&2; fail "cpack failed"; exit 1; }
    deb=$(find "$work/package" -maxdepth 1 -name "keldar_${VERSION}_*.deb")
    [ -f "$deb" ] || { fail "no keldar_${VERSION}_<arch>.deb"; exit 1; }
    [ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "package version is not $VERSION"
    dpkg-deb -f "$deb" Depends | grep -q libqt6core6 ||
        fail "the dependencies were not taken from the binaries"
    lintian --fail-on error "$deb" > "$work/lintian.txt" 2>&1 ||
        { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }
    dpkg -x "$deb" "$work/root"
    decodes_like_the_build "$work/root/usr/bin/keldar-decode"
    ;;
*)
    echo "usage: check_install.sh layout|man-pages|package" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "$mode: all checks passed"
