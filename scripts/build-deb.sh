#!/usr/bin/env bash
# Builds the Debian package into ./build-deb (or $DEB_OUT_DIR) and checks it with
# lintian. Installs the packaging tools and the build dependencies that are missing.
# The source tree stays clean: the package is built from a copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
out_dir=${DEB_OUT_DIR:-$source_dir/build-deb}

tools=(
    build-essential dpkg-dev debhelper fakeroot
    lintian desktop-file-utils appstream
)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
apt_updated=false
apt_install() {
    if ! $apt_updated; then
        "${sudo[@]}" apt-get update
        apt_updated=true
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "$@"
}

missing=()
for p in "${tools[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    apt_install "${missing[@]}"
fi

# The Build-Depends of debian/control, whatever they are at the moment.
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
    echo "Installing the build dependencies of debian/control"
    if ! $apt_updated; then
        "${sudo[@]}" apt-get update
        apt_updated=true
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y --no-install-recommends "$source_dir"
fi

package=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
work_dir=$out_dir/$package-$version
rm -rf "$work_dir"
mkdir -p "$work_dir"

# Copy what belongs to the source: in a git checkout the tracked and the new files
# (local changes included, build trees and other ignored files left out).
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar -C "$source_dir" --null -T - -cf - | tar -C "$work_dir" -xf -
else
    tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$work_dir" -xf -
fi

(cd "$work_dir" && dpkg-buildpackage -us -uc -b)

arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes=$out_dir/${package}_${version}_${arch}.changes
deb=$out_dir/${package}_${version}_${arch}.deb
lintian --fail-on error --info "$changes"

echo
echo "Built $deb"
echo "Install it with: sudo apt-get install $deb"
