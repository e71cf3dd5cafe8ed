#!/usr/bin/env bash
# Builds whatever is missing and starts the demo controller, which opens the
# Lumora window with four live synthetic markets. Extra arguments go to the
# demo (for example --duration 20 or --rate 8).
#
# Without a display (DISPLAY unset, e.g. over ssh or in CI) the demo runs on a
# private Xvfb as a smoke test, for 30 s unless --duration says otherwise;
# nothing is visible then, and the demo's own log on stderr is the output to read.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j2

exec python3 demo/controller.py "$@"
