#!/usr/bin/env python3
"""Writes the executable's version block (type 16) as raw bytes.

The resource compiler stores the fixed part's structure version as 0x10000 and cannot be told
otherwise; this block stores 0, so the build writes the bytes itself and the resource script
includes them as they are.
"""
import struct
import sys

FILE_VERSION = (1, 0, 0, 0)
PRODUCT_VERSION = (1, 0, 0, 0)
STRING_TABLE = "080404B0"  # Chinese (PRC), Unicode
TRANSLATION = (0x0804, 0x04B0)
# Stored in this order.
STRINGS = [
    ("FileVersion", "1.0.0.0"),
    ("FileDescription", "Korvane篮球计时器模拟工具"),
    ("ProductName", "Korvane篮球计时器"),
    ("ProductVersion", "1.0.0.0"),
    ("LegalCopyright", "Copyright © 2026 The korvane-timer developers"),
    ("Comments", "篮球比赛计时台：比赛计时、24秒计时，经串口送往记分牌"),
]


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def utf16z(text):
    return (text + "\0").encode("utf-16-le")


def block(key, value=b"", value_length=0, text=False, children=()):
    """One node: length, value length, type (1 text, 0 binary), key, value, children, each
    starting on a 32-bit boundary from the node's start; the length leaves out the node's own
    trailing padding."""
    body = b"\0" * 6 + utf16z(key)
    if value:
        body = pad4(body) + value
    for child in children:
        body = pad4(body) + child
    return struct.pack("<HHH", len(body), value_length, 1 if text else 0) + body[6:]


def version_words(version):
    a, b, c, d = version
    return (a << 16 | b, c << 16 | d)


def version_block():
    fixed = struct.pack(
        "<13I",
        0xFEEF04BD,  # signature
        0,  # structure version
        *version_words(FILE_VERSION),
        *version_words(PRODUCT_VERSION),
        0,  # flags mask
        0,  # flags
        4,  # 32-bit Windows
        1,  # application
        0,  # subtype
        0,  # file date, high
        0,  # file date, low
    )
    strings = [block(k, utf16z(v), len(v) + 1, text=True) for k, v in STRINGS]
    string_info = block("StringFileInfo", text=True, children=[block(STRING_TABLE, text=True, children=strings)])
    translation = block("Translation", struct.pack("<HH", *TRANSLATION), 4)
    var_info = block("VarFileInfo", text=True, children=[translation])
    return block("VS_VERSION_INFO", fixed, len(fixed), children=[string_info, var_info])


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print("usage: version_block.py OUTPUT\nWrites the executable's version block as raw bytes.")
        return 0
    if len(sys.argv) != 2:
        print("usage: version_block.py OUTPUT", file=sys.stderr)
        return 2
    with open(sys.argv[1], "wb") as out:
        out.write(version_block())
    return 0


if __name__ == "__main__":
    sys.exit(main())
