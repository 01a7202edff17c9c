#!/usr/bin/python3
"""Fails on any include that runs against the layers, with the layers read from the CMake
libraries themselves: each `tavrix_library(NAME KIND FOLDER FOLDER ...)` and the
`target_link_libraries` of NAME. A file of a library's folder may include headers of the folders
of the libraries that NAME links (and that they pass on), never of any other library's folder.

The include roots enforce the same graph for every file that a build compiles; this check adds
the headers, which no build compiles on their own, and runs before anything is configured.
Folders without a library of their own (the mains, tests, fuzzers, benchmarks) are the include
roots' alone: each of their executables sees only what it links.

Run by tools/check; `tools/check_layers.py` alone checks the tree it stands in."""
import os
import re
import sys

CALL = re.compile(r"\b(tavrix_library|target_link_libraries)\s*\(([^()]*)\)")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def cmake_calls(top):
    """Every tavrix_library and target_link_libraries call in the tree's CMakeLists.txt files,
    as (command, arguments)."""
    for root, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "build")
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as listing:
            text = re.sub(r"#[^\n]*", "", listing.read())
        for match in CALL.finditer(text):
            yield match.group(1), match.group(2).split()


def read_libraries(top):
    """Each library's folder, sources and links: {name: (folder, sources, {keyword: links})}."""
    libraries = {}
    links = {}
    for command, arguments in cmake_calls(top):
        if command == "tavrix_library":
            name, rest = arguments[0], arguments[2:]
            folder = rest[rest.index("FOLDER") + 1]
            sources = rest[rest.index("SOURCES") + 1:] if "SOURCES" in rest else []
            libraries[name] = (folder, set(sources))
        else:
            keyword = "PUBLIC"
            for word in arguments[1:]:
                if word in LINK_KEYWORDS:
                    keyword = word
                else:
                    links.setdefault(arguments[0], {}).setdefault(keyword, []).append(word)
    return {name: (folder, sources, links.get(name, {}))
            for name, (folder, sources) in libraries.items()}


def visible_folders(libraries):
    """The folders whose headers each library's own files may include: its own, and those of the
    libraries that it links, through what each of them passes on (PUBLIC and INTERFACE links)."""
    passed_on = {}

    def passes_on(name):
        if name not in passed_on:
            folder, _, links = libraries[name]
            passed_on[name] = {folder}
            for linked in links.get("PUBLIC", []) + links.get("INTERFACE", []):
                if linked in libraries:
                    passed_on[name] |= passes_on(linked)
        return passed_on[name]

    visible = {}
    for name, (folder, _, links) in libraries.items():
        visible[name] = set(passes_on(name))
        for linked in links.get("PRIVATE", []):
            if linked in libraries:
                visible[name] |= passes_on(linked)
    return visible


def allowed_for(path, libraries, visible):
    """The folders that a file may include from, or None for a file of no library's folder. A
    folder of several libraries gives a file to the library that lists it (or, for a header, its
    .cc twin) among its sources; a file that none lists may include only what all of them may."""
    folder = os.path.dirname(path)
    owners = [name for name, (own, _, _) in libraries.items() if own == folder]
    if not owners:
        return None
    stem, _ = os.path.splitext(os.path.basename(path))
    listed = [name for name in owners
              if {os.path.basename(path), stem + ".cc"} & libraries[name][1]]
    return set.intersection(*(visible[name] for name in (listed or owners)))


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    libraries = read_libraries(top)
    visible = visible_folders(libraries)
    folders = {folder for folder, _, _ in libraries.values()}
    failures = []
    for root, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            if not name.endswith((".h", ".cc", ".c")):
                continue
            path = os.path.relpath(os.path.join(root, name), top)
            allowed = allowed_for(path, libraries, visible)
            if allowed is None:
                continue
            with open(os.path.join(top, path), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match or "/" not in match.group(1):
                        continue  # a header beside the file or generated by the build
                    target = os.path.dirname(match.group(1))
                    if target in folders and target not in allowed:
                        failures.append(f"{path}:{number}: {os.path.dirname(path)}/ includes "
                                        f"\"{match.group(1)}\" from {target}/, which its library "
                                        f"does not link")
    for failure in failures:
        print(failure)
    if failures:
        print(f"check_layers: {len(failures)} include(s) against the layers")
        return 1
    print(f"check_layers: every include follows the links of the {len(libraries)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
