#!/usr/bin/python3
"""Checks what users get: the man page, `cmake --install`, the .deb and the Windows .zip.

  packaging_test.py man --page doc/tavrix.1 --version 1.0.1.2
  packaging_test.py install --build BUILD --scratch DIR
  packaging_test.py deb --build BUILD --scratch DIR --version 1.0.1.2
  packaging_test.py zip --build BUILD --scratch DIR --wine-run tests/win32/wine-run
"""

import argparse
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


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    return directory


# The man page's own macros: anything else is a typo or needs a package we do not assume.
MAN_MACROS = {"TH", "SH", "SS", "PP", "TP", "IP", "RS", "RE", "B", "I", "BR", "RB", "BI", "IB",
              "IR", "RI", "nf", "fi", "br", "sp"}
MAN_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ADDRESSES", "OUTPUT",
                "EXIT STATUS", "EXAMPLES"]


def unroff(text):
    """The plain text of a roff line's escapes, as they appear in the examples."""
    for escape, plain in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\&", ""),
                          ("\\e", "\\"), ("\\~", " ")):
        text = text.replace(escape, plain)
    return text


def examples(page):
    """The (command, expected standard output) pairs of the EXAMPLES section's displays."""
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
            pairs[-1][1] += unroff(line) + "\n"
    return pairs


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
    groff = shutil.which("groff")
    if groff:
        rendered = run([groff, "-man", "-Tutf8", "-ww", "-z", args.page])
        check(rendered.returncode == 0 and rendered.stderr == "",
              f"groff warns:\n{rendered.stderr}")
    else:
        print("groff is not installed: the page's rendering was not checked")


def run_examples(page_path, bin_dir):
    """Runs each example of the page through the shell with bin_dir first on PATH; standard
    output is a pipe and standard error a file, so nothing reaches a terminal."""
    with open(page_path, encoding="ascii") as f:
        pairs = examples(f.read())
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    for command, expected in pairs:
        result = run(["/bin/sh", "-c", command], env=env, stdin=subprocess.DEVNULL)
        check(result.returncode == 0 and result.stdout == expected,
              f"example {command!r}: status {result.returncode}, output {result.stdout!r}, "
              f"expected {expected!r}")
    check(pairs, "the page has no examples")


def check_install(args):
    root = fresh(os.path.join(args.scratch, "root"))
    env = dict(os.environ, DESTDIR=root)
    result = run(["cmake", "--install", args.build, "--prefix", "/opt/tavrix"], env=env)
    if not check(result.returncode == 0, f"cmake --install failed:\n{result.stdout}{result.stderr}"):
        return
    prefix = os.path.join(root, "opt", "tavrix")
    installed = sorted(os.path.relpath(os.path.join(d, f), prefix)
                       for d, _, files in os.walk(root) for f in files)
    check(installed == ["bin/tavrix", "share/man/man1/tavrix.1"], f"installed {installed}")
    tool = os.path.join(prefix, "bin", "tavrix")
    if check(os.path.isfile(tool), "no bin/tavrix"):
        check(os.stat(tool).st_mode & 0o111 == 0o111, "bin/tavrix is not executable by all")
        page = os.path.join(prefix, "share", "man", "man1", "tavrix.1")
        if check(os.path.isfile(page), "no share/man/man1/tavrix.1"):
            check(os.stat(page).st_mode & 0o777 == 0o644, "the man page is not mode 644")
            run_examples(page, os.path.dirname(tool))


def deb_field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).stdout.strip()


def check_deb(args):
    scratch = fresh(args.scratch)
    result = run(["cpack", "--config", os.path.join(args.build, "CPackConfig.cmake"),
                  "-G", "DEB", "-B", scratch])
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
                "Maintainer": "The Tavrix developers", "Section": "utils"}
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
    check(files == {"./usr/bin/tavrix": ("-rwxr-xr-x", "root/root"),
                    "./usr/share/man/man1/tavrix.1": ("-rw-r--r--", "root/root")},
          f"package files {files}")

    unpacked = fresh(os.path.join(scratch, "unpacked"))
    check(run(["dpkg-deb", "-x", deb, unpacked]).returncode == 0, "dpkg-deb -x failed")
    # A dynamic tool names the C library's package; a static one depends on nothing.
    needed = run(["readelf", "-d", os.path.join(unpacked, "usr/bin/tavrix")]).stdout
    depends = deb_field(deb, "Depends")
    if "(NEEDED)" in needed:
        check("libc6" in depends, f"a dynamic tool with the dependencies {depends!r}")
    else:
        check(depends == "", f"a static tool with the dependencies {depends!r}")
    run_examples(os.path.join(unpacked, "usr/share/man/man1/tavrix.1"),
                 os.path.join(unpacked, "usr/bin"))


def check_zip(args):
    scratch = fresh(args.scratch)
    result = run(["cpack", "--config", os.path.join(args.build, "CPackConfig.cmake"),
                  "-G", "ZIP", "-B", scratch])
    if not check(result.returncode == 0, f"cpack failed:\n{result.stdout}{result.stderr}"):
        return
    name = "Tavrix-" + args.version + "-win32"
    archive = os.path.join(scratch, name + ".zip")
    if not check(os.path.isfile(archive), f"no {name}.zip in {os.listdir(scratch)}"):
        return
    with zipfile.ZipFile(archive) as z:
        members = [m for m in z.namelist() if not m.endswith("/")]
        check(members == [name + "/Tavrix.exe"], f"zip members {members}")
        z.extractall(os.path.join(scratch, "unpacked"))
    exe = os.path.join(scratch, "unpacked", name, "Tavrix.exe")
    with open(exe, "rb") as packed, open(os.path.join(args.build, "Tavrix.exe"), "rb") as built:
        check(packed.read() == built.read(), "the zip's Tavrix.exe is not the one built")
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
    args = parser.parse_args()
    {"man": check_man, "install": check_install, "deb": check_deb, "zip": check_zip}[args.what](args)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
