#!/usr/bin/env bash
# Builds whatever is missing and starts the demo controller, which opens the
# Lumora window with four live synthetic markets. Extra arguments go to the
# demo (for example --duration 20 or --rate 8).
#
# Without a display (DISPLAY unset, e.g. over ssh or in CI) it starts a
# private Xvfb so that the demo can still run as a smoke test, for 30 s
# unless --duration says otherwise; nothing is visible then, and the demo's
# own log on stderr is the output to read.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j2

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 139); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
  echo "No DISPLAY: a smoke run (30 s unless --duration is given) on a private Xvfb at $DISPLAY; nothing will be visible." >&2
  case " $* " in *" --duration"*) ;; *) set -- "$@" --duration 30 ;; esac
fi

# Not exec: the trap must still stop the Xvfb when the demo ends.
python3 demo/controller.py "$@"
