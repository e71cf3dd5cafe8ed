#!/usr/bin/env bash
# Builds the Debian package of Lumora (the executable, its desktop entry and icons, and
# the Python client for Debian's python3) from ./build, and prints the package's path.
# Install it with: sudo apt install ./build/package/lumora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh >&2
cmake -S . -B build >/dev/null
cmake --build build -j2 >&2
rm -rf build/package
(cd build && cpack -G DEB >&2)
ls "$PWD"/build/package/lumora_*.deb
