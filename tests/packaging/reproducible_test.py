#!/usr/bin/python3
"""Builds the tree twice, in two folders of different path lengths and seconds apart, and checks
that the tool and its package come out with the same bytes.

  reproducible_test.py native --source SRC --scratch DIR   # tavrix and the .deb
  reproducible_test.py win32 --source SRC --scratch DIR    # Tavrix.exe and the .zip

The second build runs in another time zone and locale.
The tools are built with no SOURCE_DATE_EPOCH in the environment; the packages are made with
SOURCE_DATE_EPOCH set to the one given in the environment, else the last commit's time. Tavrix.exe
carries a fixed time stamp, the release date without SOURCE_DATE_EPOCH and that time with it, and
a valid checksum over it.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import time

# The time stamp of a Windows link without SOURCE_DATE_EPOCH: the release date.
RELEASE_DATE_EPOCH = 1797811200

# What each preset builds, where it leaves the tool, and the package it makes.
PRESETS = {
    "native": {"tool": "tavrix", "package": "tavrix_{version}_{arch}.deb"},
    "win32": {"tool": "Tavrix.exe", "package": "Tavrix-{version}-win32.zip"},
}


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit(f"FAIL: {' '.join(command)} (status {result.returncode}):\n"
                 f"{result.stdout}{result.stderr}")
    return result.stdout


def source_date_epoch(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return os.environ["SOURCE_DATE_EPOCH"]
    found = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                           capture_output=True, text=True)
    if found.returncode == 0 and found.stdout.strip():
        return found.stdout.strip()
    return "1797811200"


def copy_tree(source, target):
    """The source tree without its build folders and version control."""
    def leave_out(directory, names):
        if os.path.samefile(directory, source):
            return [n for n in names if n in (".git", "build", "wineprefix")]
        return []
    shutil.copytree(source, target, ignore=leave_out, symlinks=True)


def build(tree, preset, epoch, surroundings):
    """Configures and builds the preset without tests, then packs it; returns the build folder and
    the package folder."""
    bare = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    bare.update(surroundings)
    build_dir = os.path.join(tree, "build", preset)
    run(["cmake", "--preset", preset, "-DTAVRIX_TESTS=OFF", "-DTAVRIX_BENCHMARKS=OFF"],
        cwd=tree, env=bare)
    run(["cmake", "--build", build_dir, "-j6"], env=bare)
    packages = os.path.join(tree, "packages")
    run(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", packages],
        env=dict(bare, SOURCE_DATE_EPOCH=epoch))
    return build_dir, packages


def check_pe_stamp(exe, expected, failures):
    """The PE header's time stamp, and its checksum when it has one."""
    import pefile  # Debian's python3-pefile, as the Windows tests use.
    pe = pefile.PE(exe, fast_load=True)
    if pe.FILE_HEADER.TimeDateStamp != int(expected):
        failures.append(f"{exe}: time stamp {pe.FILE_HEADER.TimeDateStamp}, not {expected}")
    if pe.OPTIONAL_HEADER.CheckSum not in (0, pe.generate_checksum()):
        failures.append(f"{exe}: checksum {pe.OPTIONAL_HEADER.CheckSum:#x}, "
                        f"not {pe.generate_checksum():#x}")


def relink_with_epoch(build_dir, epoch):
    """Links Tavrix.exe again with SOURCE_DATE_EPOCH set."""
    os.remove(os.path.join(build_dir, "Tavrix.exe"))
    run(["cmake", "--build", build_dir, "--target", "tavrix_exe"],
        env=dict(os.environ, SOURCE_DATE_EPOCH=epoch))
    return os.path.join(build_dir, "Tavrix.exe")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("preset", choices=sorted(PRESETS))
    parser.add_argument("--source", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.scratch, ignore_errors=True)
    epoch = source_date_epoch(args.source)
    arch = run(["dpkg", "--print-architecture"]).strip()
    names = {"tool": PRESETS[args.preset]["tool"],
             "package": PRESETS[args.preset]["package"].format(version=args.version, arch=arch)}
    # Two folders whose paths differ in length, so that no path can hide in padding.
    trees = [os.path.join(args.scratch, "a", "tavrix"),
             os.path.join(args.scratch, "a-folder-with-a-longer-name", "src", "tavrix")]
    surroundings = [{"TZ": "UTC0", "LC_ALL": "C"}, {"TZ": "JST-9", "LC_ALL": "C.UTF-8"}]
    results = []
    build_dirs = []
    for number, tree in enumerate(trees):
        if number:
            time.sleep(2)  # Seconds apart: any clock time that gets in shows.
        copy_tree(args.source, tree)
        build_dir, packages = build(tree, args.preset, epoch, surroundings[number])
        build_dirs.append(build_dir)
        results.append({"tool": os.path.join(build_dir, names["tool"]),
                        "package": os.path.join(packages, names["package"])})

    failures = []
    for kind in ("tool", "package"):
        first, second = results[0][kind], results[1][kind]
        for path in (first, second):
            if not os.path.isfile(path):
                failures.append(f"no {path}")
        if failures:
            continue
        if digest(first) != digest(second):
            compared = subprocess.run(["cmp", "-l", first, second], capture_output=True,
                                      text=True).stdout.splitlines()
            failures.append(f"{names[kind]} differs between the two builds in "
                            f"{len(compared)} bytes, first at {compared[:3]}; "
                            f"kept in {args.scratch}")
    if args.preset == "win32" and not failures:
        check_pe_stamp(results[0]["tool"], RELEASE_DATE_EPOCH, failures)
        check_pe_stamp(relink_with_epoch(build_dirs[0], epoch), epoch, failures)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"{names['tool']} and {names['package']} have the same bytes in both builds "
              f"(SOURCE_DATE_EPOCH={epoch} for the package)")
        shutil.rmtree(args.scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
