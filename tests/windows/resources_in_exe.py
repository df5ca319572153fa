#!/usr/bin/env python3
"""The executable's resources read back with wrestool: which ones there are, under which ids and
language, and their bytes: the icons as the icon file holds them, group 129, every fixed field of
the version block and its strings in order, the manifest byte for byte.

usage: resources_in_exe.py EXE ICON_FILE
"""
import struct
import subprocess
import sys

CHINESE_PRC = 2052
MANIFEST = (
    b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    b'<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">'
    b'<assemblyIdentity name="Qel.App" processorArchitecture="x86" version="5.2.0.0" type="win32"/>'
    b"<dependency><dependentAssembly>"
    b'<assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" '
    b'processorArchitecture="x86" publicKeyToken="6595b64144ccf1df" language="*"/>'
    b"</dependentAssembly></dependency></assembly>"
)
STRING_KEYS = ["FileVersion", "FileDescription", "ProductName", "ProductVersion", "LegalCopyright", "Comments"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def listed(exe):
    """(type, name, language) -> size for every resource."""
    out = subprocess.run(["wrestool", "-l", exe], check=True, capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        # --type=3 --name=1 --language=2052 [type=icon offset=0xa190 size=1128]
        ids, _, details = line.partition("[")
        fields = dict(f.split("=", 1) for f in ids.replace("--", "").split())
        size = dict(f.split("=", 1) for f in details.rstrip("]").split())["size"]
        found[(fields["type"], fields["name"], int(fields["language"]))] = int(size)
    return found


def raw(exe, rtype, name):
    return subprocess.run(["wrestool", "-x", "--raw", f"-t{rtype}", f"-n{name}", f"-L{CHINESE_PRC}", exe],
                          check=True, capture_output=True).stdout


def icon_file_images(path):
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for i in range(count):
        width, height, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images.append(data[offset:offset + size])
    return images


def check_icon(icon_id, image, width):
    if not check(len(image) >= 40, f"icon {icon_id}: {len(image)} bytes hold no bitmap header"):
        return
    header = struct.unpack_from("<IiiHHIIiiII", image, 0)
    want = (40, width, 2 * width, 1, 32, 0, 4 * width * width, 2835, 2835, 0, 0)
    check(header == want, f"icon {icon_id}: bitmap header {header}, want {want}")
    colours = image[40:40 + 4 * width * width]
    stride = (width + 31) // 32 * 4
    mask = image[40 + 4 * width * width:]
    check(len(mask) == stride * width, f"icon {icon_id}: mask of {len(mask)} bytes")
    for row in range(width):
        for x in range(width):
            alpha = colours[(row * width + x) * 4 + 3]
            bit = mask[row * stride + x // 8] >> (7 - x % 8) & 1
            if bit and (alpha != 0 or width == 16):
                check(False, f"icon {icon_id}: mask bit set at row {row}, column {x} (alpha {alpha})")
                return


def check_group(group, sizes):
    if not check(len(group) == 6 + 3 * 14, f"group 129 is {len(group)} bytes"):
        return
    check(struct.unpack_from("<HHH", group, 0) == (0, 1, 3), f"group 129 header {group[:6].hex()}")
    for i, (width, size) in enumerate(sizes):
        entry = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        want = (width, width, 0, 0, 1, 32, size, i + 1)
        check(entry == want, f"group 129 entry {i}: {entry}, want {want}")


def node(data, at):
    """One version-block node: (key, value bytes, value length word, type, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    check(end <= len(data), f"version node at {at:#x} runs past the block")
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + value_bytes]
    pos = (pos + value_bytes + 3) & ~3
    children = []
    while pos < end:
        child = node(data, pos)
        children.append(child)
        pos = (child[5] + 3) & ~3
    return key, value, value_length, kind, children, end


def check_version(block):
    if not check(len(block) >= 6 + 32 + 52, f"version block of {len(block)} bytes"):
        return
    key, fixed, value_length, kind, children, end = node(block, 0)
    check((key, value_length, kind, end) == ("VS_VERSION_INFO", 52, 0, len(block)),
          f"version block root: {key!r}, value length {value_length}, type {kind}, ends at {end} of {len(block)}")
    fields = struct.unpack("<13I", fixed)
    names = ["signature", "structure version", "file version MS", "file version LS", "product version MS",
             "product version LS", "flags mask", "flags", "operating system", "file type", "file subtype",
             "file date MS", "file date LS"]
    want = [0xFEEF04BD, 0, 0x10000, 0, 0x10000, 0, 0, 0, 4, 1, 0, 0, 0]
    for name, got, expected in zip(names, fields, want):
        check(got == expected, f"version block {name}: {got:#x}, want {expected:#x}")
    check([c[0] for c in children] == ["StringFileInfo", "VarFileInfo"],
          f"version block children {[c[0] for c in children]}")
    if len(children) != 2:
        return
    tables = children[0][4]
    check([t[0] for t in tables] == ["080404B0"], f"string tables {[t[0] for t in tables]}")
    if tables:
        strings = tables[0][4]
        check([s[0] for s in strings] == STRING_KEYS, f"strings in the order {[s[0] for s in strings]}")
        texts = {}
        for s_key, s_value, s_length, s_kind, _, _ in strings:
            text = s_value.decode("utf-16-le")
            check(s_kind == 1 and text.endswith("\0") and len(text) == s_length and "\0" not in text[:-1],
                  f"string {s_key}: type {s_kind}, length {s_length}, value {text!r}")
            texts[s_key] = text.rstrip("\0")
        for s_key in ("FileVersion", "ProductVersion"):
            check(texts.get(s_key) == "1.0.0.0", f"{s_key} is {texts.get(s_key)!r}")
        for s_key in ("FileDescription", "ProductName", "LegalCopyright", "Comments"):
            check(bool(texts.get(s_key)), f"{s_key} is empty")
    variables = children[1][4]
    check([(v[0], v[1], v[2], v[3]) for v in variables] == [("Translation", bytes.fromhex("0408b004"), 4, 0)],
          f"VarFileInfo holds {[(v[0], v[1].hex(), v[2], v[3]) for v in variables]}")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    exe, icon_file = sys.argv[1:]
    images = icon_file_images(icon_file)
    sizes = [(16, 1128), (32, 4264), (64, 16936)]
    want = {("14", "129", CHINESE_PRC): 6 + 3 * 14}
    for icon_id, (width, size) in enumerate(sizes, 1):
        want[("3", str(icon_id), CHINESE_PRC)] = size
    found = listed(exe)
    version_key = ("16", "1", CHINESE_PRC)
    manifest_key = ("24", "1", CHINESE_PRC)
    check(version_key in found and manifest_key in found, f"no version block or manifest: {found}")
    found_rest = {k: v for k, v in found.items() if k not in (version_key, manifest_key)}
    check(found_rest == want, f"icons and groups {found_rest}, want {want}")

    for icon_id, (width, size) in enumerate(sizes, 1):
        image = raw(exe, 3, icon_id)
        check(len(image) == size, f"icon {icon_id} is {len(image)} bytes, want {size}")
        check(icon_id <= len(images) and image == images[icon_id - 1],
              f"icon {icon_id} differs from image {icon_id} of {icon_file}")
        check_icon(icon_id, image, width)
    check_group(raw(exe, 14, 129), sizes)
    check_version(raw(exe, 16, 1))
    manifest = raw(exe, 24, 1)
    check(manifest == MANIFEST, f"manifest is\n{manifest!r}\nwant\n{MANIFEST!r}")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
