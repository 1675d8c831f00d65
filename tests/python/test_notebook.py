"""The example notebook runs from top to bottom on the module of the build,
so that it cannot go stale."""

import json
import os
import sys

import nbformat
from nbclient import NotebookClient

from conftest import SOURCE

NOTEBOOK = os.path.join(SOURCE, "examples", "notebooks", "reform.ipynb")


def test_the_reform_notebook_runs(tmp_path, monkeypatch):
    # The kernel runs on this Python, whatever python3 is first on PATH.
    kernel = tmp_path / "kernels" / "olgui-test"
    kernel.mkdir(parents=True)
    (kernel / "kernel.json").write_text(json.dumps({
        "argv": [sys.executable, "-m", "ipykernel_launcher", "-f", "{connection_file}"],
        "display_name": "olgui test", "language": "python"}))
    monkeypatch.setenv("JUPYTER_PATH", str(tmp_path))
    # The figures as the notebook shows them, inline.
    monkeypatch.delenv("MPLBACKEND", raising=False)
    nb = nbformat.read(NOTEBOOK, as_version=4)
    NotebookClient(nb, kernel_name="olgui-test", timeout=900,
                   resources={"metadata": {"path": os.path.dirname(NOTEBOOK)}}).execute()
    outputs = [o for cell in nb.cells if cell.cell_type == "code" for o in cell.outputs]
    assert not [o for o in outputs if o.output_type == "error"]
    figures = [o for o in outputs if o.output_type == "display_data" and "image/png" in o.data]
    assert len(figures) == 2
