#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR and checks the installed tree.
#   layout:   the files are where the desktop expects them, and the program finds the
#             integration stand-in in its private directory through its RUNPATH,
#             never under the system name of the real library.
#   validate: the desktop entry and the AppStream file pass the desktop's own
#             validators; skipped (exit 77) where those tools are not installed.
# Usage: installcheck.sh BUILD_DIR layout|validate VERSION PRIVATE_LIBDIR BINDIR DATADIR
set -euo pipefail

build_dir=$1 mode=$2 version=$3 private_libdir=$4 bindir=$5 datadir=$6
app_id=org.vutra.EnvEditor
skip=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "$mode" = validate ]; then
    for tool in desktop-file-validate appstreamcli; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit $skip
        fi
    done
fi

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir cmake --install "$build_dir" --prefix /usr >/dev/null

root=$destdir/usr
exe=$root/$bindir/vutra-env-editor
desktop=$root/$datadir/applications/$app_id.desktop
metainfo=$root/$datadir/metainfo/$app_id.metainfo.xml

case $mode in
layout)
    for f in "$exe" "$desktop" "$metainfo"; do
        [ -f "$f" ] || fail "not installed: ${f#"$destdir"}"
    done
    [ -x "$exe" ] || fail "not executable: ${exe#"$destdir"}"

    private_dir=$root/$private_libdir
    [ -f "$private_dir/libvutraintegration.so.1" ] ||
        fail "stand-in library missing from ${private_dir#"$destdir"}"
    # Only the runtime files belong there; a development symlink or any copy outside
    # the private directory could shadow the real library of the desktop.
    while IFS= read -r lib; do
        case $lib in
        "$private_dir"/libvutraintegration.so.*) ;;
        *) fail "library installed outside the private directory: ${lib#"$destdir"}" ;;
        esac
    done < <(find "$destdir" -name 'libvutraintegration*')

    # The loader must resolve the library through the executable's own RUNPATH.
    resolved=$(env -u LD_LIBRARY_PATH ldd "$exe" | awk '$1 == "libvutraintegration.so.1" { print $3 }')
    if [ -z "$resolved" ] || [ "$resolved" = "not" ]; then
        fail "libvutraintegration.so.1 is not found"
    fi
    [ "$(readlink -f "$resolved")" = "$(readlink -f "$private_dir/libvutraintegration.so.1")" ] ||
        fail "libvutraintegration.so.1 resolves to $resolved, not to the private directory"

    grep -qx 'Exec=vutra-env-editor' "$desktop" || fail "desktop entry does not start vutra-env-editor"
    # A version bump must reach the release notes of both the metainfo and the package.
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "metainfo has no release entry for version $version"
    changelog=$(dirname "$0")/../debian/changelog
    head -n1 "$changelog" | grep -q "^vutra-env-editor ($version)" ||
        fail "debian/changelog does not start with version $version"
    manpage=$(dirname "$0")/../data/vutra-env-editor.1
    grep -q "^\.TH .* \"vutra-env-editor $version\"" "$manpage" ||
        fail "the manual page does not name version $version"
    ;;
validate)
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects ${desktop#"$destdir"}"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects ${metainfo#"$destdir"}"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: $mode"
