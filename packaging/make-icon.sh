#!/usr/bin/env bash
# Draws the program's icon: a bramble berry on a green leaf. Run it again after
# changing the design and commit the result; the build only reads the PNG.
set -euo pipefail
cd "$(dirname "$0")"

convert -size 256x256 xc:none \
  -fill '#2e5d34' -draw 'roundrectangle 8,8 247,247 48,48' \
  -fill '#7fb069' -draw 'ellipse 128,150 84,40 200,340' \
  -fill '#6a1b35' \
  -draw 'circle 104,104 104,76' -draw 'circle 152,104 152,76' \
  -draw 'circle 80,144 80,116' -draw 'circle 128,144 128,116' -draw 'circle 176,144 176,116' \
  -draw 'circle 104,184 104,156' -draw 'circle 152,184 152,156' \
  -fill '#a33a5c' \
  -draw 'circle 96,96 96,88' -draw 'circle 144,96 144,88' -draw 'circle 72,136 72,128' \
  -draw 'circle 120,136 120,128' -draw 'circle 168,136 168,128' -draw 'circle 96,176 96,168' \
  -draw 'circle 144,176 144,168' \
  -fill '#a7c957' -draw 'polygon 128,30 116,66 140,66' \
  -define png:exclude-chunks=date,time \
  brambleworx.png
