#!/usr/bin/env bash
# Puts what the rules window shows for each fixture beside what LibreOffice shows for it:
#   rtf/tools/compare.sh [build folder, default build] [output folder]
# For every *.rtf in rtf/tests/fixtures/ LibreOffice prints the first page to PDF and poppler
# turns it into a PNG at 96 dpi; rtf_render lays the text out as the rules window does, at the
# width of the page's text, once with the window's bold blue default and once with a plain black
# default (to compare the layout alone), and grabs the rules window as it opens. Needs soffice (LibreOffice),
# pdftoppm (poppler-utils) and ImageMagick.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$(cd "$here/../tests/fixtures" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
out=${2:-$build/rtf-compare}
mkdir -p "$out"
render=$build/rtf/tests/rtf_render
export QT_QPA_PLATFORM=offscreen

# A page's width between its margins, in pixels at 96 dpi, from the file's \paperw, \margl and
# \margr (when the file names none, what LibreOffice takes: a 12240-twip page, 1440-twip margins).
text_width() {
  local paper margl margr
  paper=$(grep -ao '\\paperw[0-9]\+' "$1" | head -1 | tr -dc 0-9)
  margl=$(grep -ao '\\margl[0-9]\+' "$1" | head -1 | tr -dc 0-9)
  margr=$(grep -ao '\\margr[0-9]\+' "$1" | head -1 | tr -dc 0-9)
  echo $(( (${paper:-12240} - ${margl:-1440} - ${margr:-1440}) / 15 ))
}

for rtf in "$fixtures"/*.rtf; do
  name=$(basename "$rtf" .rtf)
  width=$(text_width "$rtf")
  soffice --headless --convert-to pdf --outdir "$out" "$rtf" >/dev/null 2>&1
  pdftoppm -png -r 96 -f 1 -l 1 -singlefile "$out/$name.pdf" "$out/$name-libreoffice-page"
  "$render" page "$width" "$rtf" "$out/$name-viewer.png" 2>/dev/null
  "$render" plain "$width" "$rtf" "$out/$name-viewer-plain.png" 2>/dev/null
  "$render" window "$rtf" "$out/$name-window.png" 2>/dev/null
  # LibreOffice's page cut to what is printed on it, with a border of 8 pixels, at least as wide
  # as the text between the margins.
  read -r box_w box_h box_x box_y < <(/usr/bin/convert "$out/$name-libreoffice-page.png" -fuzz 5% \
    -format '%@\n' info: | tr 'x+' '  ')
  (( box_w < width )) && box_w=$width
  /usr/bin/convert "$out/$name-libreoffice-page.png" \
    -crop "$((box_w + 16))x$((box_h + 16))+$((box_x - 8))+$((box_y > 8 ? box_y - 8 : 0))" +repage \
    "$out/$name-libreoffice.png"
  /usr/bin/montage -font DejaVu-Sans -pointsize 14 \
    -label 'LibreOffice 7.4' "$out/$name-libreoffice.png" \
    -label 'rules viewer (bold blue default)' "$out/$name-viewer.png" \
    -label 'rules viewer (plain default)' "$out/$name-viewer-plain.png" \
    -tile 3x1 -geometry +6+6 -background '#e0e0e0' "$out/$name-side-by-side.png"
  echo "$out/$name-side-by-side.png"
done
