#!/usr/bin/env bash
# Installs what is missing, builds, and runs the test suites. Needs no display: the
# suites that draw start X servers of their own.
#
#   scripts/test.sh           every suite: the host's unit tests, the page tests in
#                             WebKitGTK, the Python client library's tests, the
#                             end-to-end tests against the real binary, the demo's own
#                             tests, and the Debian package installed in a throw-away
#                             copy of the machine (CI runs this)
#   scripts/test.sh --quick   before a commit: the unit tests, the client library's tests
#                             and a smoke test of the real binary
#
# The page tests run in a lane of their own beside the other suites, which take turns
# in the second lane. Each suite's output is shown whole when it ends, with its time.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
case "${1:-}" in
  "") ;;
  --quick) quick=true ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2

logs=$(mktemp -d)
lanes=()
# An interrupted run ends the suites it started: each lane runs as a process group of
# its own (job control on while they start) and is ended with SIGTERM as a whole.
trap 'trap - INT TERM; for lane in "${lanes[@]}"; do kill -TERM -- "-$lane" 2>/dev/null || true; done; wait; rm -rf "$logs"; exit 130' INT TERM

# Runs one suite with its output into a log of its own, then shows the log whole (one
# lane at a time) with the suite's time; the outcome goes to the summary.
run_suite() {
  local name=$1; shift
  local log="$logs/$name.log" started=$SECONDS outcome=passed
  "$@" >"$log" 2>&1 </dev/null || outcome=FAILED
  local summary="${outcome} in $((SECONDS - started)) s: ${name}"
  flock "$logs" sh -c 'echo "=== $1 ==="; cat "$2"; echo "=== $3 ==="' sh "$name" "$log" "$summary"
  echo "$summary" >"$logs/$name.outcome"
}

# The library is for Debian's python3; where another python3 comes first on PATH, it is
# tested under Debian's as well, which has pandas (the DataFrame path) and can build
# the package.
client_suites() {
  run_suite "client library tests" python3 -m unittest discover -s python/tests -t python -v
  if [ -x /usr/bin/python3 ] && [ "$(command -v python3)" != /usr/bin/python3 ]; then
    run_suite "client library tests, Debian's python3" \
      /usr/bin/python3 -m unittest discover -s python/tests -t python -v
  fi
}

started=$SECONDS
if $quick; then
  run_suite "host unit tests" ctest --test-dir build --output-on-failure -j2
  client_suites
  run_suite "smoke test of the real binary" python3 -m unittest -v tests.e2e.test_client \
    tests.e2e.test_page.PageTest.test_screenshot_has_up_candles_left_and_down_candles_right
else
  set -m
  run_suite "page tests" npm run --silent test:page &
  lanes+=($!)
  {
    run_suite "host unit tests" ctest --test-dir build --output-on-failure -j2
    client_suites
    run_suite "end-to-end tests" python3 -m unittest discover -s tests/e2e -t . -v
    run_suite "demo tests" python3 -m unittest discover -s demo/tests -t . -v
    run_suite "package tests" python3 -m unittest discover -s tests/package -t . -v
  } &
  lanes+=($!)
  set +m
  wait "${lanes[@]}"
fi

echo "--- $((SECONDS - started)) s after the build ---"
cat "$logs"/*.outcome
failed=$(cat "$logs"/*.outcome | grep -c '^FAILED' || true)
rm -rf "$logs"
if [ "$failed" -gt 0 ]; then
  echo "${failed} suite(s) failed"
  exit 1
fi
echo "every suite passed"
