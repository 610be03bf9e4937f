#!/bin/sh
# Fetches and unpacks one Debian source package with a private apt setup
# inside the build tree, so the machine's own apt sources stay untouched.
#   fetch-debian-source.sh PACKAGE APTDIR DESTDIR
set -eu
pkg=$1 aptdir=$2 dest=$3
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$aptdir/download"
if [ ! -f "$aptdir/sources.list" ]; then
    echo "deb-src http://deb.debian.org/debian $suite main" > "$aptdir/sources.list.new"
    mv "$aptdir/sources.list.new" "$aptdir/sources.list"
fi
apt() {
    apt-get -q -o Dir::Etc::SourceList="$aptdir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
        -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache" \
        -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}
ls "$aptdir/lists/"*Sources* >/dev/null 2>&1 || apt update
cd "$aptdir/download"
ls ${pkg}_*.dsc >/dev/null 2>&1 || apt source --download-only "$pkg"
rm -rf "$dest"
dpkg-source -x --no-check ${pkg}_*.dsc "$dest.tmp" >/dev/null
mv "$dest.tmp" "$dest"
