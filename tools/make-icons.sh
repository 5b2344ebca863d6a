#!/bin/sh
# Draws the module's pictures (managercenter/res/*.png) and writes res.qrc.
# Flat icons in the client's accent blue rgb(12,147,237) and greys, drawn at
# four times their size and scaled down for smooth edges. Re-run after
# changing a drawing and commit the PNGs with it.
set -e
cd "$(dirname "$0")/.."
OUT=managercenter/res
CONVERT=/usr/bin/convert
BLUE="rgb(12,147,237)"
GREY="rgb(140,140,140)"
LIGHT="rgb(200,200,200)"

# icon NAME W H MVG: MVG coordinates are in the icon's own pixels.
icon() {
  name=$1 w=$2 h=$3
  shift 3
  $CONVERT -size $((w * 4))x$((h * 4)) xc:none -draw "scale 4,4 $*" \
    -filter Lanczos -resize "${w}x${h}!" -strip "PNG32:$OUT/$name"
}

# A white glyph on a rounded blue tile, for the home page shortcuts.
tile() {
  name=$1
  shift
  icon "$name" 48 48 "fill $BLUE stroke none roundrectangle 2,2 46,46 10,10 $*"
}
W="fill none stroke white stroke-width 2.6 stroke-linecap round stroke-linejoin round"
WF="fill white stroke none"

# Refresh strip: circular arrow, grey and hovered blue.
for pair in "sx1.png:$GREY" "sx2.png:$BLUE"; do
  n=${pair%%:*} c=${pair#*:}
  icon "$n" 20 20 "fill none stroke $c stroke-width 1.8 stroke-linecap round
    path 'M 16.2,7 A 6.8,6.8 0 1 0 16.8,11.5'
    fill $c stroke none polygon 17.8,2.8 17.6,8.4 12.2,7.2"
done

# Close buttons: grey cross; hovered: white cross on red.
icon icon_close.png 20 20 "fill none stroke $GREY stroke-width 1.8 stroke-linecap round
  line 5,5 15,15 line 15,5 5,15"
icon icon_main_window_close_pressed.png 20 20 "fill rgb(232,72,72) stroke none circle 10,10 10,0.5
  fill none stroke white stroke-width 1.8 stroke-linecap round line 6.5,6.5 13.5,13.5 line 13.5,6.5 6.5,13.5"
icon max_show.png 20 20 "fill none stroke $GREY stroke-width 1.6 roundrectangle 4,4 16,16 1.5,1.5
  line 4,7 16,7"
icon icon_deleteTag.png 14 14 "fill rgb(170,170,170) stroke none circle 7,7 7,0.5
  fill none stroke white stroke-width 1.5 stroke-linecap round line 4.6,4.6 9.4,9.4 line 9.4,4.6 4.6,9.4"

# Alert icons (40 x 40): warning, error, tip.
icon icon_alert_warn.png 40 40 "fill rgb(245,166,35) stroke none circle 20,20 20,1.5
  fill white roundrectangle 18,9 22,25 2,2 circle 20,30.5 20,28.3"
icon icon_alert_error.png 40 40 "fill rgb(232,72,72) stroke none circle 20,20 20,1.5
  fill none stroke white stroke-width 3.6 stroke-linecap round line 13.5,13.5 26.5,26.5 line 26.5,13.5 13.5,26.5"
icon icon_alert_club.png 40 40 "fill $BLUE stroke none circle 20,20 20,1.5
  fill white circle 20,11.5 20,9.3 roundrectangle 18,16 22,31 2,2"

# The client's logo: a house on a blue tile.
icon icon_logo.png 18 18 "fill $BLUE stroke none roundrectangle 0.5,0.5 17.5,17.5 4,4
  fill white polygon 9,3.5 14.5,8.5 13,8.5 13,14 5,14 5,8.5 3.5,8.5
  fill $BLUE rectangle 7.8,10.5 10.2,14"

# Empty list ("暂无数据"): an open tray with a few lines above it.
icon jqqd.png 120 100 "fill rgb(240,242,245) stroke none ellipse 60,86 46,7 0,360
  fill white stroke $LIGHT stroke-width 2 stroke-linejoin round
  polygon 24,52 40,30 80,30 96,52 96,78 24,78
  fill rgb(246,247,249) polygon 24,52 46,52 50,60 70,60 74,52 96,52 96,78 24,78
  fill none stroke $LIGHT stroke-width 2 stroke-linecap round line 60,8 60,20 line 36,14 42,22 line 84,14 78,22"

# Default picture: a landscape in a frame.
icon moren.png 100 100 "fill rgb(240,242,245) stroke none rectangle 0,0 100,100
  fill rgb(205,210,218) polygon 14,78 40,46 56,64 66,54 86,78 circle 68,30 68,22"

# Default head: a person on a grey disc.
icon icon_img_header.png 80 80 "fill rgb(222,226,232) stroke none circle 40,40 40,0.5
  fill white circle 40,31 40,17 path 'M 16,68 C 18,50 62,50 64,68 A 36,36 0 0 1 16,68 Z'"

# Home page shortcuts.
tile storema.png "$W rectangle 19,9 29,17 line 24,17 24,24 line 13,24 35,24 line 13,24 13,29 line 35,24 35,29
  rectangle 8,29 18,37 rectangle 30,29 40,37"
tile icon_computerAuthorize.png "$W roundrectangle 9,11 39,31 2,2 line 24,31 24,37 line 16,37 32,37
  polyline 18,21 22,25 30,17"
tile icon_quanXianSet.png "$W path 'M 24,8 L 37,13 L 37,23 C 37,31 31,37 24,40 C 17,37 11,31 11,23 L 11,13 Z'
  polyline 18,24 22,28 30,20"
tile companyma.png "$W rectangle 12,14 28,38 line 28,22 36,22 line 36,22 36,38 line 8,38 40,38
  $WF rectangle 16,19 19,22 rectangle 21,19 24,22 rectangle 16,26 19,29 rectangle 21,26 24,29"
tile jobma.png "$W roundrectangle 9,17 39,36 3,3 path 'M 19,17 L 19,12 L 29,12 L 29,17' line 9,25 39,25
  $WF rectangle 21.5,23 26.5,28"
tile dasj.png "$W path 'M 9,14 L 19,14 L 22,17 L 39,17 L 39,36 L 9,36 Z' line 15,25 33,25 line 15,30 27,30"
tile icon_log.png "$W path 'M 13,9 L 29,9 L 35,15 L 35,39 L 13,39 Z' polyline 29,9 29,15 35,15
  line 18,21 30,21 line 18,27 30,27 line 18,33 25,33"

# Banner arrows: white chevrons on a dark translucent disc.
icon icon_left.png 30 30 "fill rgba(0,0,0,0.28) stroke none circle 15,15 15,1
  fill none stroke white stroke-width 2.4 stroke-linecap round stroke-linejoin round polyline 17.5,9 11.5,15 17.5,21"
icon icon_right.png 30 30 "fill rgba(0,0,0,0.28) stroke none circle 15,15 15,1
  fill none stroke white stroke-width 2.4 stroke-linecap round stroke-linejoin round polyline 12.5,9 18.5,15 12.5,21"
icon icon_house_right.png 8 14 "fill none stroke rgb(170,170,170) stroke-width 1.5 stroke-linecap round
  stroke-linejoin round polyline 2,2 6.5,7 2,12"

# Organization tree: the company and a department.
icon icon_company_blue.png 16 16 "fill $BLUE stroke none rectangle 2,3 10,15 rectangle 10,7 14,15
  fill white rectangle 4,5 5.6,6.6 rectangle 6.6,5 8.2,6.6 rectangle 4,8.4 5.6,10 rectangle 6.6,8.4 8.2,10
  rectangle 5.2,12 6.8,15 rectangle 11.2,9 12.8,10.6"
icon jiagou_file.png 16 16 "fill rgb(110,185,245) stroke none path 'M 1.5,3 L 6,3 L 7.5,4.5 L 14.5,4.5 L 14.5,13.5 L 1.5,13.5 Z'
  fill $BLUE rectangle 1.5,6 14.5,13.5"

# Archive field manager title: a list with a pen.
icon glzx.png 18 18 "fill none stroke $BLUE stroke-width 1.6 stroke-linecap round
  line 2.5,4 10,4 line 2.5,8.5 8,8.5 line 2.5,13 6,13
  stroke-width 2.2 line 9.5,15 15,9.5 fill $BLUE stroke none polygon 8,16.5 8.6,13.4 10.6,15.4"

# Add-photo tile: dashed frame with a plus.
icon icon_add_photo.png 80 80 "fill rgb(250,250,251) stroke $LIGHT stroke-width 1.5 stroke-dasharray 5,3
  roundrectangle 1,1 79,79 4,4
  fill none stroke rgb(170,170,170) stroke-width 2.4 push graphic-context stroke-dasharray none stroke-linecap round line 40,26 40,54 line 26,40 54,40 pop graphic-context"

# Fishing log button: a hook under a list.
icon diaoYuLogs.png 28 28 "fill none stroke $BLUE stroke-width 2 stroke-linecap round stroke-linejoin round
  line 14,3 14,17 path 'M 14,17 C 14,25 5,25 5,18' polyline 5,18 3,21 line 5,18 8,20
  circle 14,3 14,1.8"

# Date buttons of the log pages: a small calendar.
icon icon_calendar.png 16 16 "fill none stroke $GREY stroke-width 1.3 stroke-linejoin round
  roundrectangle 2,3.5 14,14 1.5,1.5 line 2,6.8 14,6.8 stroke-linecap round line 5,2 5,4.8 line 11,2 11,4.8
  fill $GREY stroke none rectangle 4.6,8.8 6.4,10.4 rectangle 7.2,8.8 9,10.4 rectangle 9.8,8.8 11.6,10.4"

# The resource list: every PNG here, under the prefix "/res".
{
  echo '<RCC>'
  echo '    <qresource prefix="/res">'
  for f in $(cd "$OUT" && ls *.png | sort); do
    echo "        <file>$f</file>"
  done
  echo '    </qresource>'
  echo '</RCC>'
} > "$OUT/res.qrc"
echo "wrote $(ls $OUT/*.png | wc -l) pictures to $OUT"
