#!/usr/bin/env bash
# Makes the help document's pictures of the My sites dialog and of the results
# report under a virtual X display, from a build in build/, and writes them into help/.
#   scripts/help-screenshots.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$root/build" --target tst_mysitescommands tst_resultscommands default_catalogue -j2
cd "$root/build"
# shoot SCREEN TEST FUNCTION
shoot() {
  BW_SCREENSHOTS="$root/help" BW_SOURCE_DIR="$root" BW_BINARY_DIR="$root/build" QTWEBENGINE_DISABLE_SANDBOX=1 \
    QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 $1x24" "${@:2}"
}
shoot 1280x800 tests/tst_mysitescommands screenshotForTheHelp
# Tall enough for the report's chart and the changes at each run.
shoot 1280x1024 tests/tst_resultscommands reportShowsHowTheAnswerMoved
