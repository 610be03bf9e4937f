#!/bin/sh
# Regenerates every embedded picture and voice clip from the drawing and
# voice sources, redraws the contact sheets, then checks the result.
# The generated files are committed, so building the program needs none
# of this; see assets/README.md for the Debian packages it needs.
set -eu
tools=$(cd "$(dirname "$0")" && pwd)
assets=$(dirname "$tools")
# Debian's interpreter: the one python3-numpy and python3-pil install into.
py=/usr/bin/python3

for tool in rsvg-convert festival oggenc oggdec cc; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make_assets: $tool is missing (see assets/README.md)" >&2; exit 1; }
done
"$py" -c "import numpy, scipy, PIL" 2>/dev/null || { echo "make_assets: $py lacks numpy, scipy or PIL" >&2; exit 1; }
[ -f /usr/include/HTS_engine.h ] || { echo "make_assets: libhtsengine-dev is missing" >&2; exit 1; }
# rsvg would quietly fall back to another face for the About name.
fc-list | grep -q DejaVuSerif-BoldItalic || { echo "make_assets: DejaVu Serif Bold Italic is missing" >&2; exit 1; }

"$py" "$tools/make_pictures.py" "$assets"
"$py" "$tools/make_voice.py" "$assets/voice"
"$py" "$tools/sheets.py" "$assets" "$assets/../docs/art"
"$py" "$tools/voice_sheets.py" "$assets" "$assets/../docs/art"
"$py" "$tools/check_assets.py" "$assets"
