#!/usr/bin/python3
"""Checks the built Tavrix.exe as a file: a 32-bit x86 console program that imports only system
DLLs, with the icon group APPICON (one 32 by 32, 16-colour image) and the version record.

Usage: pe_check.py Tavrix.exe --version 1.0.1.2 --web-address http://.../
"""
import argparse
import os
import struct
import sys

import pefile

SYSTEM_DLLS = {"kernel32.dll", "version.dll", "ole32.dll", "msvcrt.dll"}
NEEDED_DLLS = {"kernel32.dll", "version.dll", "ole32.dll"}
RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
US_ENGLISH = 0x0409


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, what, got, expected):
        ok = got == expected
        self.failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {what}: {got!r}" + ("" if ok else f", expected {expected!r}"))


def resources(pe, type_id):
    """{name or id: (language, bytes)} of one resource type."""
    found = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for entry in kind.directory.entries:
            key = str(entry.name) if entry.name is not None else entry.id
            for lang in entry.directory.entries:
                data = lang.data.struct
                found[key] = (lang.id, pe.get_data(data.OffsetToData, data.Size))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--version", required=True)
    parser.add_argument("--web-address", required=True)
    args = parser.parse_args()

    check = Checks()
    print(f"     file size: {os.path.getsize(args.exe)} bytes")
    pe = pefile.PE(args.exe)
    check.expect("machine", hex(pe.FILE_HEADER.Machine), hex(pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]))
    check.expect("optional header", hex(pe.OPTIONAL_HEADER.Magic), hex(pefile.OPTIONAL_HEADER_MAGIC_PE))
    check.expect("subsystem", pe.OPTIONAL_HEADER.Subsystem,
                 pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"])

    dlls = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    check.expect("imports outside the system DLLs", sorted(dlls - SYSTEM_DLLS), [])
    check.expect("system DLLs it must import", sorted(NEEDED_DLLS - dlls), [])

    groups = resources(pe, RT_GROUP_ICON)
    check.expect("icon groups", sorted(groups), ["APPICON"])
    if "APPICON" in groups:
        _, group = groups["APPICON"]
        reserved, kind, count = struct.unpack_from("<HHH", group)
        check.expect("images in APPICON", (reserved, kind, count), (0, 1, 1))
        width, height, colours, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
        check.expect("APPICON entry: width, height, colours, bits per pixel", (width, height, colours, bits),
                     (32, 32, 16, 4))
        icons = resources(pe, RT_ICON)
        _, image = icons.get(icon_id, (None, b""))
        check.expect("icon image size", len(image), size)
        if len(image) >= 40:
            header = struct.unpack_from("<IiiHH", image)
            check.expect("icon bitmap: header, width, height (image and mask), planes, bits", header,
                         (40, 32, 64, 1, 4))

    versions = resources(pe, RT_VERSION)
    check.expect("version records", sorted(versions), [1])
    if 1 in versions:
        check.expect("version record language", hex(versions[1][0]), hex(US_ENGLISH))
    major, minor, build, revision = (int(part) for part in args.version.split("."))
    fixed = pe.VS_FIXEDFILEINFO[0]
    ms, ls = (major << 16) | minor, (build << 16) | revision
    check.expect("file version", (hex(fixed.FileVersionMS), hex(fixed.FileVersionLS)), (hex(ms), hex(ls)))
    check.expect("product version", (hex(fixed.ProductVersionMS), hex(fixed.ProductVersionLS)),
                 (hex(ms), hex(ls)))
    check.expect("operating system (VOS__WINDOWS32)", fixed.FileOS, 4)
    check.expect("file type (VFT_APP)", fixed.FileType, 1)

    tables, translations = {}, []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables[table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                translations.append(var.entry.get(b"Translation"))
    check.expect("string tables", sorted(tables), ["040904E4"])
    expected_strings = {
        "FileDescription": "Dotted IP address to integer converter",
        "FileVersion": args.version,
        "ProductVersion": args.version,
        "InternalName": "TAVRIX",
        "OriginalFilename": "TAVRIX.exe",
        "ProductName": "IP address converter TAVRIX",
        "CompanyName": "The Tavrix developers",
        "LegalCopyright": "Copyright (C) 2026 The Tavrix developers",
        "Comments": f"See {args.web_address}",
    }
    strings = tables.get("040904E4", {})
    for key, value in expected_strings.items():
        check.expect(f"string {key}", strings.get(key), value)
    check.expect("other strings", sorted(set(strings) - set(expected_strings)), [])
    check.expect("translation (US English, code page 1252)", translations, ["0x0409 0x04e4"])

    sys.exit(1 if check.failures else 0)


if __name__ == "__main__":
    main()
