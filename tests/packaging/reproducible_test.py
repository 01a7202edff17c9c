#!/usr/bin/python3
"""Builds the tree twice, in two folders of different path lengths and seconds apart, and checks
that the tool and its package come out with the same bytes.

  reproducible_test.py native --source SRC --scratch DIR   # tavrix and the .deb
  reproducible_test.py win32 --source SRC --scratch DIR    # Tavrix.exe and the .zip

Only the files that git tracks are copied: the test fails at once, naming them, where the
checkout holds files that git neither tracks nor ignores (outside build folders). The first tree is built in build/<preset> as the
preset says, by the user running the test under umask 022; the second, whose path holds blanks and
non-ASCII letters, in a folder of another name inside it (obj-x86_64-linux-gnu, as Debian's
helpers name theirs), under umask 077, in another time zone and locale, and by another user
(nobody) when the test runs as root. The packages are made in a UTF-8 locale: CPack cannot read a
path holding non-ASCII letters in the C locale.
The tools are built with no SOURCE_DATE_EPOCH in the environment; the packages are made with
SOURCE_DATE_EPOCH set to the one given in the environment, else the last commit's time, and the
first build is packed twice more without it, seconds apart. Tavrix.exe carries a fixed time
stamp, the release date without SOURCE_DATE_EPOCH and that time with it, and a valid checksum
over it.
"""

import argparse
import hashlib
import os
import pwd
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
    try:
        found = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                               capture_output=True, text=True)
    except FileNotFoundError:
        return str(RELEASE_DATE_EPOCH)
    if found.returncode == 0 and found.stdout.strip():
        return found.stdout.strip()
    return str(RELEASE_DATE_EPOCH)


def tracked_files(source):
    """The files that git tracks in the source tree, as they are in the working tree, or None
    when the tree is not a git checkout."""
    try:
        top = subprocess.run(["git", "-C", source, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True)
    except FileNotFoundError:
        sys.exit("FAIL: git is not installed (tools/setup installs it)")
    if top.returncode != 0 or not os.path.samefile(top.stdout.strip(), source):
        return None  # not the top of a checkout (an unpacked source archive)
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0:
        sys.exit(f"FAIL: git ls-files in {source}: {listed.stderr.decode(errors='replace')}")
    return [name for name in os.fsdecode(listed.stdout).split("\0") if name]


def untracked_sources(source, scratch):
    """The files in the checkout that git neither tracks nor ignores, outside the scratch folder
    and any build folder (one that holds a CMakeCache.txt): a build in the checkout would find
    them, a build of the copy would not."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode != 0:
        sys.exit(f"FAIL: git ls-files in {source}: {listed.stderr.decode(errors='replace')}")
    scratch = os.path.realpath(scratch)
    def in_build_folder(name):
        folder = os.path.dirname(os.path.join(source, name))
        while os.path.realpath(folder) != os.path.realpath(source):
            if (os.path.isfile(os.path.join(folder, "CMakeCache.txt")) or
                    os.path.realpath(folder) == scratch):
                return True
            folder = os.path.dirname(folder)
        return False
    return [name for name in os.fsdecode(listed.stdout).split("\0")
            if name and not in_build_folder(name)]


def copy_tree(source, target, scratch):
    """The files of the source tree that git tracks; outside a git checkout, the tree without
    version control, the scratch folder and any build folder (build/, or one of any name that
    holds a CMakeCache.txt)."""
    files = tracked_files(source)
    if files is None:
        def leave_out(directory, names):
            left_out = []
            for name in names:
                path = os.path.join(directory, name)
                if (name in (".git", "wineprefix") or
                        (os.path.samefile(directory, source) and name == "build") or
                        os.path.realpath(path) == os.path.realpath(scratch) or
                        os.path.isfile(os.path.join(path, "CMakeCache.txt"))):
                    left_out.append(name)
            return left_out
        shutil.copytree(source, target, ignore=leave_out, symlinks=True)
        return
    for name in files:
        origin = os.path.join(source, name)
        if not os.path.lexists(origin):
            continue  # deleted in the working tree
        copied = os.path.join(target, name)
        os.makedirs(os.path.dirname(copied), exist_ok=True)
        shutil.copy2(origin, copied, follow_symlinks=False)


def other_user():
    """The user and group IDs of the second build: nobody's when the test runs as root, else
    None (the test's own user)."""
    if os.geteuid() != 0:
        return None
    try:
        entry = pwd.getpwnam("nobody")
    except KeyError:
        return None
    return entry.pw_uid, entry.pw_gid


def reachable_by(ids, path):
    """Whether the user can get to the folder (search permission on each folder above it)."""
    probe = subprocess.run(["setpriv", f"--reuid={ids[0]}", f"--regid={ids[1]}",
                            "--clear-groups", "test", "-x", path], capture_output=True)
    return probe.returncode == 0


def build(tree, build_dir, preset, epoch, surroundings, umask, ids):
    """Configures and builds the preset without tests in build_dir under the umask, as the user
    and group ids when given, then packs it; returns the package folder."""
    bare = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    bare.update(surroundings)
    def as_builder():
        os.umask(umask)
        if ids:
            os.setgroups([])
            os.setgid(ids[1])
            os.setuid(ids[0])
    if ids:
        bare["HOME"] = tree
    run(["cmake", "--preset", preset, "-B", build_dir, "-DTAVRIX_TESTS=OFF",
         "-DTAVRIX_BENCHMARKS=OFF"], cwd=tree, env=bare, preexec_fn=as_builder)
    run(["cmake", "--build", build_dir, "-j6"], env=bare, preexec_fn=as_builder)
    packages = os.path.join(tree, "packages")
    run(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", packages],
        env=dict(bare, SOURCE_DATE_EPOCH=epoch, LC_ALL="C.UTF-8"), preexec_fn=as_builder)
    return packages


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

    # The copies hold the tracked files only: a new file that is not yet added would be missing
    # from them, and their build would fail far from the cause.
    if tracked_files(args.source) is not None:
        untracked = untracked_sources(args.source, args.scratch)
        if untracked:
            sys.exit("FAIL: files in the source tree that git does not track: "
                     f"{', '.join(untracked)}. This test builds a copy of the tracked files "
                     "only; add them (git add), or remove them.")
    shutil.rmtree(args.scratch, ignore_errors=True)
    epoch = source_date_epoch(args.source)
    arch = run(["dpkg", "--print-architecture"]).strip()
    names = {"tool": PRESETS[args.preset]["tool"],
             "package": PRESETS[args.preset]["package"].format(version=args.version, arch=arch)}
    # Two folders whose paths differ in length, so that no path can hide in padding; the second
    # with blanks and non-ASCII letters, and a build folder named otherwise than build/.
    trees = [os.path.join(args.scratch, "a", "tavrix"),
             os.path.join(args.scratch, "a folder, with a longer näme", "src", "tavrix")]
    build_dirs = [os.path.join(trees[0], "build", args.preset),
                  os.path.join(trees[1], "obj-x86_64-linux-gnu")]
    surroundings = [{"TZ": "UTC0", "LC_ALL": "C.UTF-8"}, {"TZ": "JST-9", "LC_ALL": "C"}]
    umasks = [0o022, 0o077]
    ids = [None, other_user()]
    results = []
    for number, tree in enumerate(trees):
        if number:
            time.sleep(2)  # Seconds apart: any clock time that gets in shows.
        copy_tree(args.source, tree, args.scratch)
        copied = sorted(os.path.relpath(os.path.join(d, f), tree)
                        for d, _, files in os.walk(tree) for f in files)
        tracked = tracked_files(args.source)
        if tracked is not None:
            tracked = sorted(f for f in tracked if os.path.lexists(os.path.join(args.source, f)))
            if copied != tracked:
                sys.exit(f"FAIL: the copy in {tree} holds {sorted(set(copied) - set(tracked))[:5]}"
                         f" beyond the tracked files and lacks "
                         f"{sorted(set(tracked) - set(copied))[:5]}")
        if ids[number]:
            if reachable_by(ids[number], tree):
                for directory, folders, files in os.walk(tree):
                    for name in [directory] + [os.path.join(directory, f) for f in files]:
                        os.lchown(name, *ids[number])
            else:
                print(f"note: user {ids[number][0]} cannot reach {tree}; both builds by this user")
                ids[number] = None
        packages = build(tree, build_dirs[number], args.preset, epoch, surroundings[number],
                         umasks[number], ids[number])
        results.append({"tool": os.path.join(build_dirs[number], names["tool"]),
                        "package": os.path.join(packages, names["package"])})
    print(f"built by users {[i[0] if i else os.geteuid() for i in ids]}, "
          f"umasks {[oct(u) for u in umasks]}")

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
    # A plain cpack, without SOURCE_DATE_EPOCH, gives the same bytes twice too, seconds apart:
    # its file times are the release date.
    bare = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    plain = []
    for number in range(2):
        if number:
            time.sleep(2)
        folder = os.path.join(args.scratch, f"plain-{number}")
        run(["cpack", "--config", os.path.join(build_dirs[0], "CPackConfig.cmake"), "-B", folder],
            env=dict(bare, LC_ALL="C.UTF-8"))
        plain.append(os.path.join(folder, names["package"]))
    if not failures and digest(plain[0]) != digest(plain[1]):
        failures.append(f"{names['package']} without SOURCE_DATE_EPOCH differs between two "
                        f"packings; kept in {args.scratch}")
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
