#!/usr/bin/env python3
"""Write data/fonts/accented.txt: the Unicode code point of every Latin letter
with one of the thirteen diacritical marks the composed font knows, so that the
font generator can pick precomposed glyph shapes by letter and mark.

    tools/fonts/accented_letters.py > data/fonts/accented.txt
"""
import unicodedata

MARKS = [
    ('grave', 'GRAVE'), ('acute', 'ACUTE'), ('circumflex', 'CIRCUMFLEX'),
    ('tilde', 'TILDE'), ('macron', 'MACRON'), ('breve', 'BREVE'),
    ('dot', 'DOT ABOVE'), ('diaeresis', 'DIAERESIS'), ('ring', 'RING ABOVE'),
    ('cedilla', 'CEDILLA'), ('doubleacute', 'DOUBLE ACUTE'), ('ogonek', 'OGONEK'),
    ('caron', 'CARON'),
]

print('# letter mark code point (from the Unicode character names)')
for case, letters in (('SMALL', 'abcdefghijklmnopqrstuvwxyz'), ('CAPITAL', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')):
    for letter in letters:
        for short, long_name in MARKS:
            try:
                ch = unicodedata.lookup('LATIN %s LETTER %s WITH %s' % (case, letter.upper(), long_name))
            except KeyError:
                continue
            if len(ch) != 1:
                continue
            print('%s %s U+%04X' % (letter, short, ord(ch)))
