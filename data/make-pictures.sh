#!/usr/bin/env bash
# Draws the default catalogue's two pictures. Run it again after changing a design
# and commit the results; the build only reads the GIF files.
set -euo pipefail
cd "$(dirname "$0")"

font=DejaVu-Sans-Bold

# The banner over the site list: 468 x 60.
convert -size 468x60 gradient:'#2e5d34'-'#7fb069' \
  -fill '#f4f1de' -font "$font" -pointsize 26 -gravity west -annotate +18+0 'Brambleworx' \
  -fill '#f4f1de' -font DejaVu-Sans -pointsize 13 -gravity east -annotate +18+0 'One title. Every download site.' \
  -colors 32 Banner.gif

# The splash picture shown while the program starts: 500 x 300.
convert -size 500x300 gradient:'#1d3b22'-'#6a994e' \
  -fill '#a7c957' -draw 'circle 250,120 250,60' \
  -fill '#6a1b35' -draw 'circle 232,112 232,96' -draw 'circle 262,104 262,88' -draw 'circle 252,136 252,120' \
  -fill '#f4f1de' -font "$font" -pointsize 40 -gravity south -annotate +0+62 'Brambleworx' \
  -font DejaVu-Sans -pointsize 15 -annotate +0+36 'Searching software download sites' \
  -colors 64 Splash.gif
