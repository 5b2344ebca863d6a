#!/bin/sh
# Installs what is missing, builds, and runs every test suite.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j2
