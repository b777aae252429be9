#!/usr/bin/env bash
# Builds everything and runs every test: the toolkit-free and widget tests, the end-to-end run of the
# real program under Xvfb, and the Windows build under Wine. Installs what it needs first (as root).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh

cmake --preset ci
cmake --build --preset ci -j2
ctest --preset ci

if [ -f scripts/test-windows.sh ]; then
  bash scripts/test-windows.sh
fi
