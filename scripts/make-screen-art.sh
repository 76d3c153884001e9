#!/usr/bin/env bash
# Draws the status icons of the lathe screen into data/defaults/. The files are
# committed; run this again only to change the art. Needs ImageMagick 6 and the DejaVu fonts.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/data/defaults"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# A 32 x 32 output button face: a rounded plate, lit green when on, grey when off, with a label.
button() { # name label on|off
  local fill="#7f7f7f" text="#e0e0e0"
  if [ "$3" = on ]; then fill="#00c000"; text="#ffffff"; fi
  convert -size 32x32 xc:none -fill "$fill" -stroke "#303030" -strokewidth 1 \
    -draw "roundrectangle 1,1 30,30 6,6" \
    -font "$font" -pointsize 11 -fill "$text" -stroke none -gravity center -annotate +0+0 "$2" \
    +set date:create +set date:modify "$out/$1-$3.ico"
}
for state in on off; do
  button out1 SP "$state"   # spindle
  button out2 CH "$state"   # chuck
  button out3 CO "$state"   # coolant
  button out4 VA "$state"   # vacuum
  button aux1 A1 "$state"
  button aux2 A2 "$state"
  button aux3 A3 "$state"
  button aux4 A4 "$state"
done

# Status bar: Graphic mode (a path on a grid), Machine mode on and off.
convert -size 16x16 xc:white -stroke "#808080" -draw "line 0,8 15,8" -draw "line 8,0 8,15" \
  -stroke "#ff00ff" -strokewidth 2 -draw "polyline 1,13 5,5 10,5 14,2" \
  +set date:create +set date:modify "$out/graph.ico"
convert -size 16x16 xc:none -fill "#00a000" -draw "circle 8,8 8,1" \
  -font "$font" -pointsize 9 -fill white -gravity center -annotate +0+0 M \
  +set date:create +set date:modify "$out/mach.ico"
convert -size 16x16 xc:none -fill "#a0a0a0" -draw "circle 8,8 8,1" \
  -font "$font" -pointsize 9 -fill white -gravity center -annotate +0+0 M \
  -stroke "#e00000" -strokewidth 2 -draw "line 2,14 14,2" \
  +set date:create +set date:modify "$out/nomach.ico"
# Pan pointer: a four-way arrow.
convert -size 32x32 xc:none -fill black -stroke white -strokewidth 1 \
  -draw "polygon 16,1 21,7 18,7 18,14 25,14 25,11 31,16 25,21 25,18 18,18 18,25 21,25 16,31 11,25 14,25 14,18 7,18 7,21 1,16 7,11 7,14 14,14 14,7 11,7" \
  +set date:create +set date:modify "$out/pansmall.ico"

# The tool pictures are drawn by tools/toolpictures (corvane_tool_pictures data/defaults).
