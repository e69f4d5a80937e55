#!/usr/bin/env bash
# Makes the help document's pictures of the My sites dialog under a virtual X
# display, from a build in build/, and writes them into help/.
#   scripts/help-screenshots.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$root/build" --target tst_mysitescommands default_catalogue -j2
cd "$root/build"
BW_SCREENSHOTS="$root/help" BW_SOURCE_DIR="$root" BW_BINARY_DIR="$root/build" QTWEBENGINE_DISABLE_SANDBOX=1 \
  QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  tests/tst_mysitescommands screenshotForTheHelp
