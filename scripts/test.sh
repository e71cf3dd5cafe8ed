#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite: the host's unit tests, the
# page tests in WebKitGTK, the Python client library's tests, the end-to-end tests
# against the real binary, the demo's own tests, and the Debian package installed in a
# throw-away copy of the machine. Needs no display: the suites that draw start their own
# X servers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2

failed=()
passed=0
run_suite() {
  local name=$1; shift
  echo "=== ${name} ==="
  if "$@"; then
    echo "=== ${name}: passed ==="
    passed=$((passed + 1))
  else
    echo "=== ${name}: FAILED ==="
    failed+=("${name}")
  fi
}

run_suite "host unit tests" ctest --test-dir build --output-on-failure -j2
run_suite "page tests" npm run --silent test:page
run_suite "client library tests" python3 -m unittest discover -s python/tests -t python -v
# The library is for Debian's python3; where another python3 comes first on PATH, test it
# under Debian's as well, which has pandas (the DataFrame path) and can build the package.
if [ -x /usr/bin/python3 ] && [ "$(command -v python3)" != /usr/bin/python3 ]; then
  run_suite "client library tests, Debian's python3" /usr/bin/python3 -m unittest discover -s python/tests -t python -v
fi
run_suite "end-to-end tests" python3 -m unittest discover -s tests/e2e -t . -v
run_suite "demo tests" python3 -m unittest discover -s demo/tests -t . -v
run_suite "package tests" python3 -m unittest discover -s tests/package -t . -v

echo "suites: ${passed} passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
