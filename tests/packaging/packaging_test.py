#!/usr/bin/python3
"""Checks what users get: the man page, `cmake --install`, the .deb and the Windows .zip.

  packaging_test.py man --page doc/tavrix.1 --version 1.0.1.2
  packaging_test.py install --build BUILD --scratch DIR
  packaging_test.py deb --build BUILD --scratch DIR --version 1.0.1.2 [--hardened]
  packaging_test.py zip --build BUILD --scratch DIR --source SRC --wine-run tests/win32/wine-run
"""

import argparse
import gzip
import os
import re
import shutil
import stat
import subprocess
import sys
import zipfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def pack(build, generator, scratch):
    """Runs cpack under a strict umask: what it packs must not depend on the packer's."""
    return run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", generator,
                "-B", scratch], preexec_fn=lambda: os.umask(0o077))


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    return directory


# The man page's own macros: anything else is a typo or needs a package we do not assume.
MAN_MACROS = {"TH", "SH", "SS", "PP", "TP", "IP", "RS", "RE", "B", "I", "BR", "RB", "BI", "IB",
              "IR", "RI", "nf", "fi", "br", "sp"}
MAN_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ADDRESSES", "NUMBERS", "BLOCKS",
                "DIALECT CHECK", "OUTPUT", "LIST", "TERMINAL", "EXIT STATUS", "ENVIRONMENT",
                "EXAMPLES", "NOTES"]
# The files that a native install and the .deb hold, below the prefix; the .deb of a static tool
# comes with the lintian override that says its static link is deliberate, which is Debian's
# alone and so never installed by a plain install.
INSTALLED = ["bin/tavrix", "share/doc/tavrix/changelog.gz", "share/doc/tavrix/copyright",
             "share/man/man1/tavrix.1.gz"]
STATIC_OVERRIDE = "share/lintian/overrides/tavrix"


def installed_files(tool, deb=False):
    """The files that the install of this tool, or its .deb, must hold."""
    dynamic = "(NEEDED)" in run(["readelf", "-d", tool]).stdout
    return sorted(INSTALLED + ([] if dynamic or not deb else [STATIC_OVERRIDE]))


def check_elf(tool):
    """The installed tool: stripped, without the compilers' .comment, and position-independent;
    a tool that names no shared library is a static PIE (no interpreter), which the kernel loads
    at a random address."""
    header = run(["readelf", "-h", tool]).stdout
    sections = run(["readelf", "-S", "-W", tool]).stdout
    segments = run(["readelf", "-l", "-W", tool]).stdout
    dynamic = run(["readelf", "-d", tool]).stdout
    check(re.search(r"Type:\s+DYN ", header), f"{tool} is not position-independent:\n{header}")
    for section in (".symtab", ".comment", ".debug_info"):
        check(f" {section} " not in sections, f"{tool} holds {section}")
    if "(NEEDED)" not in dynamic:
        check("INTERP" not in segments, f"{tool} names no library but has an interpreter")


def unroff(text):
    """The plain text of a roff line's escapes, as they appear in the examples."""
    for escape, plain in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\&", ""),
                          ("\\e", "\\"), ("\\~", " ")):
        text = text.replace(escape, plain)
    return text


# What a display shows on the terminal only: the tool draws it there, and it never reaches
# standard output.
TERMINAL_ONLY = {"Invalid IP address!"}


def examples(page):
    """The (command, expected standard output) pairs of the EXAMPLES section's displays; a line
    that the terminal alone shows is left out of the expected output."""
    pairs = []
    section = None
    in_display = False
    for line in page.splitlines():
        if line.startswith(".SH "):
            section = line[4:].strip('"')
        elif section == "EXAMPLES" and line == ".nf":
            in_display = True
        elif line == ".fi":
            in_display = False
        elif in_display and line.startswith("$ "):
            pairs.append([unroff(line[2:]), ""])
        elif in_display and pairs:
            pairs[-1].append(unroff(line))
    return [(command, "".join(shown + "\n" for shown in lines if shown not in TERMINAL_ONLY),
             lines) for command, _, *lines in pairs]


def check_man(args):
    with open(args.page, encoding="ascii") as f:
        page = f.read()
    lines = page.splitlines()
    check(re.fullmatch(r'\.TH TAVRIX 1 \S+ "Tavrix ' + re.escape(args.version) + r'" .*',
                       lines[0]), f"title line without version {args.version}: {lines[0]}")
    for number, line in enumerate(lines, 1):
        if line.startswith((".", "'")):
            macro = line[1:].split(" ", 1)[0]
            check(macro in MAN_MACROS, f"line {number}: unexpected request {line!r}")
        check(line == line.rstrip(), f"line {number}: trailing blanks")
        check(line != "", f"line {number}: an empty line (use .PP)")
    sections = [line[4:].strip('"') for line in lines if line.startswith(".SH ")]
    check(sections[:len(MAN_SECTIONS)] == MAN_SECTIONS, f"sections {sections}")
    check(len(examples(page)) >= 4, "fewer than four examples")
    # man's own check, as a user would run it.
    if shutil.which("man"):
        warned = run(["man", "--warnings", "-l", args.page], env=dict(os.environ, MANWIDTH="80"),
                     stdin=subprocess.DEVNULL)
        check(warned.returncode == 0 and warned.stderr == "",
              f"man --warnings -l: status {warned.returncode}\n{warned.stderr}")
    groff = shutil.which("groff")
    if groff:
        rendered = run([groff, "-man", "-Tutf8", "-ww", "-z", args.page])
        check(rendered.returncode == 0 and rendered.stderr == "",
              f"groff warns:\n{rendered.stderr}")
    else:
        print("groff is not installed: the page's rendering was not checked")


def read_gzip(path):
    """The text of a gzip file made for a package: compressed the most, with no file name and no
    time stamp in its header, so that it has the same bytes in every build."""
    with open(path, "rb") as f:
        header = f.read(10)
    check(header[3] & 0x08 == 0, f"{path}: a file name in the gzip header")
    check(header[4:8] == b"\0\0\0\0", f"{path}: a time stamp in the gzip header")
    check(header[8] == 2, f"{path}: not compressed with -9")
    with gzip.open(path, "rt", encoding="ascii") as f:
        return f.read()


def run_examples(page_path, bin_dir):
    """Runs each example of the gzip'd page through the shell with bin_dir first on PATH;
    standard output is a pipe and standard error a file, so nothing reaches a terminal."""
    pairs = examples(read_gzip(page_path))
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    for command, expected, shown in pairs:
        result = run(["/bin/sh", "-c", command], env=env, stdin=subprocess.DEVNULL)
        check(result.returncode == 0 and result.stdout == expected,
              f"example {command!r}: status {result.returncode}, output {result.stdout!r}, "
              f"expected {expected!r}")
        # A run with nothing on standard output shows something on the terminal all the same.
        check(shown, f"example {command!r} shows nothing, not what a terminal shows")
    check(pairs, "the page has no examples")


def check_install(args):
    root = fresh(os.path.join(args.scratch, "root"))
    env = dict(os.environ, DESTDIR=root)
    result = run(["cmake", "--install", args.build, "--prefix", "/opt/tavrix", "--strip"],
                 env=env)
    if not check(result.returncode == 0, f"cmake --install failed:\n{result.stdout}{result.stderr}"):
        return
    prefix = os.path.join(root, "opt", "tavrix")
    installed = sorted(os.path.relpath(os.path.join(d, f), prefix)
                       for d, _, files in os.walk(root) for f in files)
    check(installed == installed_files(os.path.join(args.build, "tavrix")),
          f"installed {installed}")
    tool = os.path.join(prefix, "bin", "tavrix")
    if check(os.path.isfile(tool), "no bin/tavrix"):
        check(os.stat(tool).st_mode & 0o111 == 0o111, "bin/tavrix is not executable by all")
        check_elf(tool)
        page = os.path.join(prefix, "share", "man", "man1", "tavrix.1.gz")
        if check(os.path.isfile(page), "no share/man/man1/tavrix.1.gz"):
            check(os.stat(page).st_mode & 0o777 == 0o644, "the man page is not mode 644")
            run_examples(page, os.path.dirname(tool))


def deb_field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).stdout.strip()


def check_deb(args):
    scratch = fresh(args.scratch)
    result = pack(args.build, "DEB", scratch)
    if not check(result.returncode == 0, f"cpack failed:\n{result.stdout}{result.stderr}"):
        return
    debs = [f for f in os.listdir(scratch) if f.endswith(".deb")]
    if not check(len(debs) == 1, f"packages made: {debs}"):
        return
    deb = os.path.join(scratch, debs[0])
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    check(debs[0] == f"tavrix_{args.version}_{arch}.deb", f"package file {debs[0]}")

    info = run(["dpkg-deb", "-I", deb])
    check(info.returncode == 0, f"dpkg-deb -I failed:\n{info.stderr}")
    expected = {"Package": "tavrix", "Version": args.version, "Architecture": arch,
                "Maintainer": "The Tavrix developers <developers@tavrix.invalid>",
                "Section": "utils"}
    for name, value in expected.items():
        check(deb_field(deb, name) == value, f"{name}: {deb_field(deb, name)!r}, not {value!r}")
    description = deb_field(deb, "Description").splitlines()
    check(description and description[0] == "Dotted IP address to integer converter"
          and len(description) > 1, f"description {description}")

    # Regular files of the data archive, with their modes and owners.
    listing = run(["dpkg-deb", "-c", deb])
    check(listing.returncode == 0, f"dpkg-deb -c failed:\n{listing.stderr}")
    files = {}
    for line in listing.stdout.splitlines():
        fields = line.split()
        if fields and fields[0].startswith("-"):
            files[fields[-1]] = (fields[0], fields[1])
        elif fields:
            check(fields[0] == "drwxr-xr-x" and fields[1] == "root/root",
                  f"package folder {fields[-1]}: {fields[0]} {fields[1]}")
    unpacked = fresh(os.path.join(scratch, "unpacked"))
    check(run(["dpkg-deb", "-x", deb, unpacked]).returncode == 0, "dpkg-deb -x failed")
    tool = os.path.join(unpacked, "usr/bin/tavrix")
    check(files == {"./usr/" + f: ("-rwxr-xr-x" if f.startswith("bin/") else "-rw-r--r--",
                                   "root/root") for f in installed_files(tool, deb=True)},
          f"package files {files}")

    # The ar archive's members: rw-r--r--, owned by root, whatever the packer's umask and user.
    with open(deb, "rb") as f:
        archive = f.read()
    offset = 8
    while offset < len(archive):
        header = archive[offset:offset + 60]
        name, owner, group, mode = (header[0:16].strip(), header[28:34].strip(),
                                    header[34:40].strip(), header[40:48].strip())
        check((owner, group, mode) == (b"0", b"0", b"100644"),
              f"ar member {name}: user {owner}, group {group}, mode {mode}")
        size = int(header[48:58])
        offset += 60 + size + size % 2

    # Debian's own check: no errors and no warnings; for the hardened tool that ships, nothing at
    # all, every hint included (a sanitizer build lacks the hardening, and lintian says so). Each
    # override says why.
    if check(shutil.which("lintian"), "lintian is not installed (tools/setup installs it)"):
        linted = run(["lintian", "--display-info", "--pedantic", deb])
        complaints = [line for line in linted.stdout.splitlines()
                      if args.hardened or line.startswith(("E:", "W:"))]
        check(linted.returncode == 0 and complaints == [],
              f"lintian:\n{linted.stdout}{linted.stderr}")
        shown = run(["lintian", "--display-info", "--pedantic", "--show-overrides", deb])
        lines = shown.stdout.splitlines()
        for number, line in enumerate(lines):
            if line.startswith("O:"):
                check(number and lines[number - 1].startswith("N:"),
                      f"lintian: an override without a comment: {line}")

    # A dynamic tool names the C library's package; a static one depends on nothing.
    needed = run(["readelf", "-d", tool]).stdout
    depends = deb_field(deb, "Depends")
    if "(NEEDED)" in needed:
        check("libc6" in depends, f"a dynamic tool with the dependencies {depends!r}")
    else:
        check(depends == "", f"a static tool with the dependencies {depends!r}")
        # It names what it holds: the C library's source package and its version.
        libc = run(["dpkg-query", "-W", "-f=${source:Package} (= ${source:Version})",
                    "libc6-dev"]).stdout
        built_using = deb_field(deb, "Static-Built-Using")
        check(libc and libc in built_using.split(", "),
              f"a static tool with Static-Built-Using {built_using!r}, not naming {libc!r}")
    check_elf(tool)
    run_examples(os.path.join(unpacked, "usr/share/man/man1/tavrix.1.gz"),
                 os.path.join(unpacked, "usr/bin"))
    # The changelog's latest entry is this version; the copyright file is machine-readable.
    changelog = read_gzip(os.path.join(unpacked, "usr/share/doc/tavrix/changelog.gz"))
    check(changelog.startswith(f"tavrix ({args.version}) "),
          f"the changelog starts {changelog.splitlines()[:1]}")
    with open(os.path.join(unpacked, "usr/share/doc/tavrix/copyright"), encoding="ascii") as f:
        copyright_file = f.read()
    for line in ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                 "Copyright: 2026 the Tavrix developers", "License: Expat",
                 " Permission is hereby granted, free of charge, to any person obtaining a copy",
                 " ."):
        check(line in copyright_file.splitlines(), f"the copyright file lacks {line!r}")
    # A static tool's copyright file names the run-times that it holds and their licences.
    if "(NEEDED)" not in needed:
        words = " ".join(copyright_file.split())
        for name in ("GNU C Library", "Lesser General Public License 2.1", "libstdc++", "libgcc",
                     "GCC Runtime Library Exception"):
            check(name in words, f"the copyright file of a static tool does not name {name!r}")


# The Windows versions that a manifest can name, by their supportedOS IDs.
WINDOWS_VERSIONS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": (6, 1),   # Windows 7
                    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": (6, 2),   # Windows 8
                    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": (6, 3),   # Windows 8.1
                    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": (10, 0)}  # Windows 10 and 11
TERMINAL_SERVER_AWARE = 0x8000


def check_pe(exe, manifest):
    """The packed Tavrix.exe: of a release build's size (under 512 KiB: a debug or unstripped build
    is several times that), terminal-server aware, and declaring the subsystem version of the
    oldest Windows that its manifest names."""
    import pefile  # Debian's python3-pefile, as the Windows tests use.
    check(os.path.getsize(exe) < 512 * 1024, f"Tavrix.exe is {os.path.getsize(exe)} bytes")
    with open(manifest, encoding="utf-8") as f:
        named = re.findall(r'<supportedOS Id="([^"]+)"', f.read())
    oldest = min(WINDOWS_VERSIONS[i] for i in named)
    header = pefile.PE(exe, fast_load=True).OPTIONAL_HEADER
    check(header.DllCharacteristics & TERMINAL_SERVER_AWARE,
          f"Tavrix.exe is not terminal-server aware ({header.DllCharacteristics:#x})")
    subsystem = (header.MajorSubsystemVersion, header.MinorSubsystemVersion)
    check(subsystem == oldest, f"Tavrix.exe's subsystem version {subsystem}, not {oldest}")


def check_zip(args):
    scratch = fresh(args.scratch)
    result = pack(args.build, "ZIP", scratch)
    if not check(result.returncode == 0, f"cpack failed:\n{result.stdout}{result.stderr}"):
        return
    name = "Tavrix-" + args.version + "-win32"
    archive = os.path.join(scratch, name + ".zip")
    if not check(os.path.isfile(archive), f"no {name}.zip in {os.listdir(scratch)}"):
        return
    with zipfile.ZipFile(archive) as z:
        members = sorted(m for m in z.namelist() if not m.endswith("/"))
        for info in z.infolist():
            mode = stat.filemode(info.external_attr >> 16)
            check(mode == ("drwxr-xr-x" if info.is_dir() else
                           "-rwxr-xr-x" if info.filename.endswith(".exe") else "-rw-r--r--"),
                  f"zip member {info.filename}: {mode}")
        check(members == [name + "/LICENSE.txt", name + "/NOTICE.txt", name + "/README.txt",
                          name + "/Tavrix.exe"],
              f"zip members {members}")
        # The Unix extra fields name user and group 0, whoever packed the .zip.
        for info in z.infolist():
            extra = info.extra
            while len(extra) >= 4:
                kind = int.from_bytes(extra[0:2], "little")
                size = int.from_bytes(extra[2:4], "little")
                if kind == 0x7875:
                    check(extra[4:15] == bytes([1, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0]),
                          f"zip member {info.filename}: the Unix IDs {extra[4:4 + size].hex()}")
                extra = extra[4 + size:]
        z.extractall(os.path.join(scratch, "unpacked"))
    # The texts for Windows users: CR LF line ends throughout, the licence word for word.
    texts = {}
    for text in ("README.txt", "LICENSE.txt", "NOTICE.txt"):
        path = os.path.join(scratch, "unpacked", name, text)
        if check(os.path.isfile(path), f"no {text}"):
            with open(path, "rb") as f:
                texts[text] = f.read()
            lines = texts[text].split(b"\n")
            check(lines[-1] == b"" and all(line.endswith(b"\r") for line in lines[:-1]),
                  f"{text} has lines that do not end with CR LF")
    with open(os.path.join(args.source, "LICENSE"), "rb") as f:
        check(texts.get("LICENSE.txt") == f.read().replace(b"\n", b"\r\n"),
              "LICENSE.txt is not LICENSE")
    # The notice names the run-times that Tavrix.exe holds and their licences.
    notice = " ".join(texts.get("NOTICE.txt", b"").decode("ascii").split())
    for needed in ("libstdc++", "libgcc", "GCC Runtime Library Exception", "mingw-w64",
                   "Zope Public License", "Redistributions in binary form"):
        check(needed in notice, f"NOTICE.txt lacks {needed!r}")
    readme = texts.get("README.txt", b"").decode("ascii")
    for needed in (f"Tavrix {args.version}", "Tavrix [/b] [/? | /h] [ipaddress]", "Exit status",
                   '"&HC0.&HA8.0.1"', "LICENSE.txt"):
        check(needed in readme, f"README.txt lacks {needed!r}")
    # The table of addresses: each result starts in one column.
    table = re.findall(r"^  (\S.*?\S)( {2,})(\d+|\"Invalid IP address!\")", readme, re.M)
    columns = {len(address) + len(gap) for address, gap, _ in table}
    check(len(table) >= 7 and len(columns) == 1,
          f"README.txt's address table is out of line: {table}")
    exe = os.path.join(scratch, "unpacked", name, "Tavrix.exe")
    with open(exe, "rb") as packed, open(os.path.join(args.build, "Tavrix.exe"), "rb") as built:
        check(packed.read() == built.read(), "the zip's Tavrix.exe is not the one built")
    check_pe(exe, os.path.join(args.source, "resources", "tavrix.manifest"))
    ran = subprocess.run([args.wine_run, "--prefix", os.path.join(args.build, "wineprefix"),
                          exe, "/b", "192.168.0.1"], capture_output=True, stdin=subprocess.DEVNULL)
    check(ran.returncode == 0 and ran.stdout == b"3232235521\r\n",
          f"the zip's Tavrix.exe under wine: status {ran.returncode}, output {ran.stdout!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["man", "install", "deb", "zip"])
    parser.add_argument("--page")
    parser.add_argument("--build")
    parser.add_argument("--scratch")
    parser.add_argument("--version")
    parser.add_argument("--wine-run")
    parser.add_argument("--source")
    parser.add_argument("--hardened", action="store_true",
                        help="the tool is built with the hardening flags, as it ships")
    args = parser.parse_args()
    {"man": check_man, "install": check_install, "deb": check_deb, "zip": check_zip}[args.what](args)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
