"""The welfare gain of each run against the first, as olgui compare gives it:
the figures show the very number the program prints."""

import json
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.realpath(__file__))


class Gain:
    """The gain as a fraction (None when there is none) and what to say about it."""

    def __init__(self, value, note=""):
        self.value, self.note = value, note


def find_olgui():
    """OLGUI from the environment, the program installed beside this one,
    the build of the source tree, or olgui on the PATH."""
    named = os.environ.get("OLGUI")
    if named:
        return named
    for candidate in (os.path.join(HERE, os.pardir, os.pardir, os.pardir, os.pardir, "bin", "olgui"),
                      os.path.join(HERE, os.pardir, os.pardir, "build", "olgui")):
        if os.access(candidate, os.X_OK):
            return os.path.normpath(candidate)
    return shutil.which("olgui")


def against_first(paths):
    """A Gain for each document after the first, from olgui compare FIRST IT."""
    olgui = find_olgui()
    if olgui is None:
        return [Gain(None, "no gain: olgui not found (set OLGUI to the program)")
                for _ in paths[1:]]
    return [compare(olgui, paths[0], p) for p in paths[1:]]


def compare(olgui, base, reform):
    try:
        done = subprocess.run([olgui, "compare", "--json", base, reform], capture_output=True,
                              text=True, check=False, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        return Gain(None, f"no gain: {olgui} compare failed: {e}")
    if done.returncode != 0:
        reason = done.stderr.strip().splitlines()
        reason = reason[-1].removeprefix("olgui: ") if reason else f"status {done.returncode}"
        return Gain(None, f"no gain: {reason}")
    try:
        cev = json.loads(done.stdout).get("cev")
    except ValueError:
        return Gain(None, "no gain: olgui compare wrote no JSON")
    if cev is None:
        return Gain(None, "the gain is undefined")
    return Gain(cev)
