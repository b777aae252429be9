#!/usr/bin/env bash
# Builds everything and runs every test: the toolkit-free and widget tests, the end-to-end run of the
# real program under Xvfb, and the Windows build under Wine. Installs what it needs first (as root).
# Each step is named as it starts; a failure names its step and line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source tests/e2e/bounded.sh

step "the packages the build needs"
bash scripts/install-deps.sh

step "build: ci"
cmake --preset ci
cmake --build --preset ci -j2
step "the tests: ci"
ctest --preset ci

if [ -f scripts/test-windows.sh ]; then
  step "the Windows build and its tests under Wine"
  bash scripts/test-windows.sh
fi
