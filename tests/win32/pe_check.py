#!/usr/bin/python3
"""Checks the built Tavrix.exe as a file: a 32-bit x86 console program that imports kernel32 and
the C run-time only (ole32 and version.dll are loaded at run time from the system folder), with
the icon group APPICON (one 32 by 32, 16-colour image), the version record and the application
manifest (asInvoker, the supported Windows versions, nothing else).

Usage: pe_check.py Tavrix.exe --version 1.0.1.2 --web-address http://.../
"""
import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

# Imported statically: the loader finds these before any code of the tool runs. Every other DLL
# would be searched for beside Tavrix.exe first.
STATIC_DLLS = {"kernel32.dll", "msvcrt.dll"}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1
US_ENGLISH = 0x0409

# The namespaces in which Windows reads the manifest's parts.
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY_V1 = "urn:schemas-microsoft-com:compatibility.v1"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
# Every element of the manifest, by its namespace-qualified path: anything more (a code page, DPI
# awareness, a dependency) would change how the system runs the program.
MANIFEST_ELEMENTS = [
    f"{{{ASM_V1}}}assembly",
    f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo",
    f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security",
    f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/{{{ASM_V3}}}requestedPrivileges",
    f"{{{ASM_V1}}}assembly/{{{ASM_V3}}}trustInfo/{{{ASM_V3}}}security/{{{ASM_V3}}}requestedPrivileges/"
    f"{{{ASM_V3}}}requestedExecutionLevel",
    f"{{{ASM_V1}}}assembly/{{{COMPATIBILITY_V1}}}compatibility",
    f"{{{ASM_V1}}}assembly/{{{COMPATIBILITY_V1}}}compatibility/{{{COMPATIBILITY_V1}}}application",
] + [f"{{{ASM_V1}}}assembly/{{{COMPATIBILITY_V1}}}compatibility/{{{COMPATIBILITY_V1}}}application/"
     f"{{{COMPATIBILITY_V1}}}supportedOS"] * len(SUPPORTED_OS)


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


def element_paths(element, parent=""):
    """The namespace-qualified path of the element and of each element inside it, in order."""
    path = f"{parent}/{element.tag}" if parent else element.tag
    yield path, element
    for child in element:
        yield from element_paths(child, path)


def check_manifest(check, pe):
    manifests = resources(pe, RT_MANIFEST)
    check.expect("manifests", sorted(manifests), [CREATEPROCESS_MANIFEST_RESOURCE_ID])
    if CREATEPROCESS_MANIFEST_RESOURCE_ID not in manifests:
        return
    root = ElementTree.fromstring(manifests[CREATEPROCESS_MANIFEST_RESOURCE_ID][1])
    elements = list(element_paths(root))
    check.expect("manifest elements", [path for path, _ in elements], MANIFEST_ELEMENTS)
    check.expect("manifest version", root.get("manifestVersion"), "1.0")
    levels = [(e.get("level"), e.get("uiAccess")) for path, e in elements
              if path.endswith("requestedExecutionLevel")]
    check.expect("requested execution level in trustInfo (asm.v3)", levels, [("asInvoker", "false")])
    supported = [SUPPORTED_OS.get(e.get("Id"), e.get("Id")) for path, e in elements
                 if path.endswith("supportedOS")]
    check.expect("supported OS in compatibility.v1", sorted(supported), sorted(SUPPORTED_OS.values()))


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

    no_seh = pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NO_SEH"]
    check.expect("NO_SEH (no structured exception handlers)",
                 bool(pe.OPTIONAL_HEADER.DllCharacteristics & no_seh), True)

    dlls = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    check.expect("DLLs imported statically", sorted(dlls), sorted(STATIC_DLLS))
    delayed = getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
    check.expect("DLLs imported with delayed loading", [entry.dll for entry in delayed], [])
    check_manifest(check, pe)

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
