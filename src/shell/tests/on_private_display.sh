#!/bin/sh
# Runs a command on an X server of its own: Xvfb picks a free display number itself
# (-displayfd) and says which, so that test runs side by side on one machine never
# take the same one, as picking the first number without a lock file can.
#
# Usage: on_private_display.sh COMMAND [ARGUMENT...]
set -eu
dir=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$dir/display" || true
if [ -z "$number" ]; then
	echo "on_private_display.sh: Xvfb did not start" >&2
	exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
