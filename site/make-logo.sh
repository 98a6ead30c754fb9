#!/bin/sh
# Draws bitmaps/TLogo.bmp, the logo the demo ticket scripts print: a truck on a
# weighbridge, in black and white (1 bit a pixel), 280 x 180 pixels, 1.4 x 0.9 inch at
# the 200 dots per inch of the ticket page. Needs ImageMagick.
set -e
cd "$(dirname "$0")"
/usr/bin/convert -size 280x180 xc:white -fill black -stroke black \
  -draw "roundrectangle 4,4 275,175 14,14" \
  -fill white -draw "roundrectangle 10,10 269,169 10,10" \
  -fill black -stroke none \
  -draw "rectangle 22,128 258,140" \
  -draw "rectangle 34,140 50,152" -draw "rectangle 230,140 246,152" \
  -draw "rectangle 22,152 258,156" \
  -draw "rectangle 40,44 170,104" \
  -fill white -draw "rectangle 48,52 162,96" -fill black \
  -draw "line 48,74 162,74" -draw "line 86,52 86,96" -draw "line 124,52 124,96" \
  -draw "polygon 176,62 222,62 244,86 244,104 176,104" \
  -fill white -draw "polygon 184,68 218,68 234,86 184,86" -fill black \
  -draw "rectangle 36,104 248,110" \
  -draw "circle 72,116 72,98" -draw "circle 112,116 112,98" -draw "circle 214,116 214,98" \
  -fill white -draw "circle 72,116 72,108" -draw "circle 112,116 112,108" -draw "circle 214,116 214,108" \
  -fill black -font DejaVu-Sans-Bold -pointsize 22 -draw "text 56,37 'WEIGHBRIDGE'" \
  -monochrome BMP3:bitmaps/TLogo.bmp
