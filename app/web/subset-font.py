#!/usr/bin/python3
# The page's font: the game's font cut down to the characters the game can show, so the
# content package does not carry some 700 KB of glyphs no screen draws.
#   subset-font.py FONT OUT DIR...
# Kept: printable ASCII, Latin-1, and every other character that occurs in the text files
# under the DIRs (the content and the code that writes on-screen text), with their outlines,
# metrics and kerning (the legacy 'kern' table the renderer reads, and GPOS) unchanged. Dropped:
# hinting (the renderer rasterises outlines without it) and every other glyph. A character
# outside the set draws as the renderer's missing-glyph fallback, as on the desktop for a
# character the full font lacks.
import os
import sys

try:
    from fontTools import subset
except ImportError:
    sys.exit("subset-font.py: Python's fontTools is missing (scripts/setup --web installs python3-fonttools)")

if len(sys.argv) < 4:
    sys.exit("usage: subset-font.py FONT OUT DIR...")
font_file, out, dirs = sys.argv[1], sys.argv[2], sys.argv[3:]

chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
for d in dirs:
    for here, _, names in os.walk(d):
        for name in names:
            if not name.endswith(('.json', '.cpp', '.h')):
                continue
            with open(os.path.join(here, name), encoding='utf-8', errors='ignore') as f:
                chars.update(ord(c) for c in f.read() if ord(c) >= 0x80)

options = subset.Options()
options.hinting = False
options.legacy_kern = True
options.notdef_outline = True
options.name_IDs = ['*']
options.drop_tables += ['FFTM']   # a font editor's time stamps
font = subset.load_font(font_file, options)
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=sorted(chars))
subsetter.subset(font)
subset.save_font(font, out + '.tmp', options)
os.replace(out + '.tmp', out)
