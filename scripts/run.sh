#!/usr/bin/env bash
# Builds the program and starts it on its bundled catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/brambleworx "$@"
