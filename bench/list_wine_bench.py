#!/usr/bin/python3
"""Tavrix.exe's list mode under wine beside a mingw-w64 C loop over fgets, a strict parse and
printf (bench/list_wine_c_loop.c, -O2, static), on the same file of random dotted quads.

Both executables are copied the same way into a folder of their own and evicted from the page
cache; one wineserver stays up for the whole run, so that no run pays for starting it. The first
round checks that the two give the same output and is not measured; then every round runs both
once, in a shuffled order, with standard output into a pipe that the script drains, and the
figure is the median over the rounds of Tavrix.exe's time divided by the C loop's in the same
round. (Not /dev/null: wine's C run-time takes a character device for a console and writes every
line through unbuffered, a thousand times slower; nor a file, whose write-back to the disk stalls
runs at random.)

  bench/list_wine_bench.py build/win32/Tavrix.exe [--rounds N] [--lines N]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time


def copy_and_evict(source, folder, name):
    target = os.path.join(folder, name)
    shutil.copyfile(source, target)
    os.chmod(target, 0o755)
    with open(target, "rb+") as copy:
        os.fsync(copy.fileno())
        os.posix_fadvise(copy.fileno(), 0, 0, os.POSIX_FADV_DONTNEED)
    return target



def find_wineserver():
    """wineserver: on PATH where the wine package links it there (Debian 12 and 13), else in
    wine's own library folder, where Debian's wine 10 alone puts it, as tests/win32/wine-run
    finds it."""
    found = shutil.which("wineserver")
    candidates = ["/usr/lib/i386-linux-gnu/wine/wineserver",
                  "/usr/lib/x86_64-linux-gnu/wine/wineserver", "/usr/lib/wine/wineserver",
                  "/usr/lib/wine/wineserver32", "/usr/lib/wine/wineserver64"]
    found = found or next((c for c in candidates if os.access(c, os.X_OK)), None)
    if found is None:
        sys.exit("list_wine_bench.py: no wineserver on PATH or in wine's library folders")
    return found

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--lines", type=int, default=2000000)
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.join(os.path.dirname(os.path.abspath(args.tool)), "list_wine_bench_copies")
    os.makedirs(folder, exist_ok=True)
    built = os.path.join(folder, "built_c_loop.exe")
    subprocess.run(["i686-w64-mingw32-gcc", "-O2", "-static", "-o", built,
                    os.path.join(here, "list_wine_c_loop.c")], check=True)
    tool = copy_and_evict(args.tool, folder, "Tavrix.exe")
    c_loop = copy_and_evict(built, folder, "list_wine_c_loop.exe")

    generator = random.Random(20261223)
    listing = os.path.join(folder, "list.txt")
    with open(listing, "w") as out:
        for _ in range(args.lines):
            out.write("%d.%d.%d.%d\n" % tuple(generator.randrange(256) for _ in range(4)))

    env = dict(os.environ, WINEPREFIX=os.path.join(folder, "wineprefix"), WINEARCH="win32",
               WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    subprocess.run(["wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    wineserver = find_wineserver()
    env["WINESERVER"] = wineserver
    server = subprocess.Popen([wineserver, "--foreground", "--persistent"], env=env)
    try:
        cases = {"Tavrix.exe /b -": [tool, "/b", "-"], "mingw C loop": [c_loop]}

        def run(command, keep=False):
            """The run's wall time, and its output when asked to keep it."""
            kept = []
            with open(listing, "rb") as stdin:
                start = time.perf_counter()
                process = subprocess.Popen(["wine"] + command, env=env, stdin=stdin,
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                while True:
                    block = process.stdout.read1(1 << 16)
                    if not block:
                        break
                    if keep:
                        kept.append(block)
                if process.wait() != 0:
                    sys.exit(f"list_wine_bench: {command[0]} failed")
                return time.perf_counter() - start, b"".join(kept)

        outputs = [run(command, keep=True)[1] for command in cases.values()]
        if outputs[0] != outputs[1]:
            sys.exit("list_wine_bench: Tavrix.exe does not give the C loop's output")

        times = {name: [] for name in cases}
        for _ in range(args.rounds):
            names = list(cases)
            generator.shuffle(names)
            for name in names:
                times[name].append(run(cases[name])[0])
        ratios = [t / c for t, c in zip(times["Tavrix.exe /b -"], times["mingw C loop"])]
        print(f"{args.lines:,} random dotted quads under wine; {args.rounds} rounds")
        for name, seconds in times.items():
            median = statistics.median(seconds)
            print(f"{name:24} {median * 1e3:10.1f} ms {median * 1e9 / args.lines:8.1f} ns a line")
        print(f"ratio to the C loop: {statistics.median(ratios):.3f}")
    finally:
        subprocess.run([wineserver, "-k"], env=env)
        server.wait()
        os.unlink(listing)


if __name__ == "__main__":
    main()
