#!/usr/bin/env bash
# Builds the program and starts it on its bundled catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
# The browser engine refuses to run as root with its sandbox on; root is the usual
# user in a container, so there the sandbox goes off, and the script says so.
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX+set}" ]; then
  echo "Running as root: the browser engine's sandbox is off (QTWEBENGINE_DISABLE_SANDBOX=1)."
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec build/brambleworx "$@"
