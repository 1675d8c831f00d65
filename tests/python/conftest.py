"""What the tests of the Python module share: the command line built
beside it, scenario folders in scratch space, and the results documents
without what describes the run rather than its results."""

import json
import os
import shutil
import subprocess

import pytest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
OLGUI = os.environ.get("OLGUI", os.path.join(SOURCE, "build", "olgui"))
EXAMPLE = os.path.join(SOURCE, "examples", "baseline")
SMALL = os.path.join(SOURCE, "tests", "data", "scen3")


def scenario(tmp_path, name="case", source=EXAMPLE, **keys):
    """A copy of a scenario folder, with `keys` written into its Parameter.txt."""
    folder = tmp_path / name
    folder.mkdir()
    for f in ("Parameter.txt", "germanprod.txt"):
        shutil.copy(os.path.join(source, f), folder / f)
    if keys:
        lines = (folder / "Parameter.txt").read_text().splitlines()
        lines = [f"{l.split('=')[0]}={keys[l.split('=')[0]]}" if l.split("=")[0] in keys else l
                 for l in lines]
        (folder / "Parameter.txt").write_text("\n".join(lines) + "\n")
    return folder


def start_cli(args, cwd):
    """olgui ARGS started in `cwd` on two threads; finish it with finish_cli."""
    env = dict(os.environ, OMP_NUM_THREADS="2")
    return subprocess.Popen([OLGUI, *args], cwd=cwd, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def finish_cli(process, expect=(0,)):
    out, err = process.communicate()
    assert process.returncode in expect, err
    return subprocess.CompletedProcess(process.args, process.returncode, out, err)


def run_cli(args, cwd, expect=(0,)):
    """olgui ARGS in `cwd`, on two threads; the completed process."""
    return finish_cli(start_cli(args, cwd), expect)


def results_only(text):
    """A results document as text without the keys that describe the run
    (its clock, the command line, where its files were, the report it
    names), so that two runs of the same results give the same text."""
    d = json.loads(text)
    for key in ("elapsed_seconds", "report"):
        d.pop(key)
    d["inputs"].pop("command_line")
    d["inputs"]["parameters"].pop("file")
    return json.dumps(d)


def body(report):
    """A report without its first two lines, the date and the run time."""
    return report.splitlines()[2:]


@pytest.fixture
def two_threads(monkeypatch):
    monkeypatch.setenv("OMP_NUM_THREADS", "2")
