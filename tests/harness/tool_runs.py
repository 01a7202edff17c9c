"""The built tool as the mode tests run it: natively, or Tavrix.exe under wine through
tests/win32/wine-run, from the same command line (`TOOL`, or `--wine-run SCRIPT --prefix DIR
Tavrix.exe`)."""
import argparse
import os
import subprocess


def tool_from_arguments(timeout):
    """Parses the test's command line; gives a run(arguments, given=b"") that gives the status,
    standard output and standard error of one run bounded by `timeout` seconds, the line end that
    the tool writes, and whether it runs under wine."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run")
    parser.add_argument("--prefix")
    parser.add_argument("tool")
    args = parser.parse_args()
    command = [os.path.abspath(args.tool)]
    line_end = b"\n"
    if args.wine_run:
        command = [args.wine_run, "--prefix", args.prefix, *command]
        line_end = b"\r\n"

    def run(arguments, given=b""):
        done = subprocess.run(command + arguments, input=given, capture_output=True,
                              timeout=timeout, start_new_session=True)
        return done.returncode, done.stdout, done.stderr

    return run, line_end, bool(args.wine_run)
