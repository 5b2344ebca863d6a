#!/bin/sh
# Installs the Debian 12 packages the build, tests and demo need.
set -e
PKGS="build-essential cmake pkg-config qtbase5-dev libqt5sql5-sqlite libqt5webkit5-dev libqt5svg5-dev
  libcpp-httplib-dev libsodium-dev libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool libsqlite3-dev sqlite3 libsimdjson-dev
  fonts-noto-cjk fonts-wqy-microhei xvfb xauth x11-apps xcompmgr imagemagick ccache ninja-build unzip zip curl"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
