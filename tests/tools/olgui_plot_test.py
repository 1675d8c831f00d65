"""The figures of tools/olgui-plot, drawn from documents the program writes
and inspected as matplotlib holds them: what they mark, where the legends
lie, and that the numbers shown are the program's."""

import copy
import csv
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "tools"))
sys.dont_write_bytecode = True

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:  # the C++ tests of the script say so too
    plt = None

from olgui_plot import figures, sweep  # noqa: E402

OLGUI = os.environ.get("OLGUI")
CASE = os.path.join(os.environ.get("OLGUI_TEST_DATA", os.path.join(HERE, os.pardir, "data")),
                    "scen3")


def run_case(folder, *settings, iterations=2):
    """The results document of the scen3 case after a few iterations."""
    os.makedirs(folder)
    for name in ("Parameter.txt", "germanprod.txt"):
        shutil.copy(os.path.join(CASE, name), folder)
    command = [OLGUI, "-C", folder, "--quiet", "--threads", "2", "--iterations",
               str(iterations), "--json", "results.json"]
    for s in settings:
        command += ["--set", s]
    subprocess.run(command, check=True, capture_output=True)
    path = os.path.join(folder, "results.json")
    with open(path, encoding="utf-8") as f:
        return path, json.load(f)


def write(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    return path


def all_figures(docs, paths):
    out = dict(figures.document_figures(plt, docs, paths))
    for fig in out.values():
        fig.canvas.draw()
    return out


def texts(fig):
    return [t for t in fig.findobj(matplotlib.text.Text) if t.get_text()]


def legend_boxes(ax):
    """Where the legends that may cover the axes lie: its own, and those of
    its figure."""
    renderer = ax.figure.canvas.get_renderer()
    legends = [a for a in ax.get_children() if isinstance(a, matplotlib.legend.Legend)]
    return [legend.get_window_extent(renderer) for legend in legends + ax.figure.legends]


def hidden_points(ax):
    """The points of the data lines that a legend of the axes or of its
    figure covers, the lines sampled between their vertices."""
    boxes = legend_boxes(ax)
    hidden = []
    for line in ax.lines:
        if line.get_transform() != ax.transData:
            continue  # a reference line across the axes, not data
        xy = [p for p in line.get_xydata() if all(map(math.isfinite, p))]
        for (x0, y0), (x1, y1) in zip(xy, xy[1:] or xy):
            for f in (i / 8 for i in range(9)):
                px, py = ax.transData.transform((x0 + f * (x1 - x0), y0 + f * (y1 - y0)))
                if any(b.x0 < px < b.x1 and b.y0 < py < b.y1 for b in boxes):
                    hidden.append((line.get_label(), x0 + f * (x1 - x0)))
    return hidden


def by_title(fig):
    return {ax.get_title().split("\n")[0]: ax for ax in fig.axes}


@unittest.skipIf(plt is None, "matplotlib is missing")
@unittest.skipIf(not OLGUI, "OLGUI names no program")
class Figures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.base_path, cls.base = run_case(os.path.join(cls.tmp, "base"))
        cls.reform_path, cls.reform = run_case(os.path.join(cls.tmp, "reform"), "theta=0.7")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def tearDown(self):
        plt.close("all")

    def doc(self, name, change):
        doc = copy.deepcopy(self.base)
        change(doc)
        return write(os.path.join(self.tmp, name), doc), doc

    def test_no_legend_hides_a_line(self):
        # Hours by state as the example has them: state 2 falls to the
        # bottom of the axis at the last working ages, where a legend in the
        # lower right used to sit; and the same lines turned upside down.
        def falling(doc):
            doc["profiles"]["hours_by_state"] = [
                [0.0] * 40] + [[0.42 - 0.002 * e - (0.003 * t if e == 2 else 0.001 * t)
                                for t in range(40)] for e in range(2, 6)]

        def rising(doc):
            doc["profiles"]["hours_by_state"] = [
                [0.0] * 40] + [[0.30 + 0.002 * e + 0.003 * t for t in range(40)]
                               for e in range(2, 6)]
        cases = {"falling": self.doc("falling.json", falling),
                 "rising": self.doc("rising.json", rising)}
        for case, (path, doc) in cases.items():
            for docs, paths in (([doc], [path]),
                                ([doc, self.reform], [path, self.reform_path])):
                drawn = all_figures(docs, paths)
                for name, fig in drawn.items():
                    for ax in fig.axes:
                        with self.subTest(case=case, runs=len(docs), figure=name,
                                          panel=ax.get_title().split("\n")[0]):
                            self.assertEqual(hidden_points(ax), [])
                # The panel the cases are made for has a legend to look at.
                hours = by_title(drawn["sheet"])["Hours by age and productivity state"]
                self.assertTrue(legend_boxes(hours), (case, len(docs)))

    def test_marks_every_figure_of_a_run_that_did_not_converge(self):
        # The case after two iterations is far from its fixed point.
        self.assertFalse(self.base["convergence"]["converged"])

        def settled(doc):
            doc["convergence"]["converged"] = True

        converged_path, converged = self.doc("converged.json", settled)
        for docs, paths, marked in (([self.base], [self.base_path], True),
                                    ([converged], [converged_path], False),
                                    ([converged, self.base], [converged_path, self.base_path],
                                     True)):
            drawn = all_figures(docs, paths)
            for name, fig in drawn.items():
                with self.subTest(runs=len(docs), marked=marked, figure=name):
                    red = [t.get_text() for t in texts(fig)
                           if t.get_text().startswith("not converged")]
                    self.assertEqual(len(red) > 0, marked, red)
            convergence = by_title(drawn["convergence"])["Convergence"]
            crosses = [line for line in convergence.lines if line.get_marker() == "X"]
            self.assertEqual(len(crosses), 1 if marked else 0)
            if marked:
                self.assertEqual(list(crosses[0].get_xdata()), [self.base["iteration"]])
        # The last comparison: only the second run is named as not converged.
        legend = by_title(drawn["sheet"])["Consumption by age"].get_legend()
        self.assertEqual([t.get_text().endswith("(not converged)") for t in legend.get_texts()],
                         [False, True])

    def test_the_strips_show_each_profile_relative_to_the_first_run(self):
        def richer(doc):
            p = doc["profiles"]
            p["consumption"] = [1.002 * c for c in p["consumption"]]
            p["wealth"] = [0.99 * k for k in p["wealth"]]
            p["hours_by_state"] = [[1.01 * h for h in s] for s in p["hours_by_state"]]
            doc["parameters"]["theta"] = 0.7

        path, doc = self.doc("richer.json", richer)
        sheet = all_figures([self.base, doc], [self.base_path, path])["sheet"]
        strips = [ax for ax in sheet.axes if ax.get_ylabel().startswith("difference")]
        self.assertEqual(len(strips), 5)  # below every age profile, none elsewhere
        expected = {"consumption": 0.2, "wealth": -1.0, "hours_by_state": 1.0}
        for ax in strips:
            above = next(a for a in sheet.axes if a is not ax and
                         a.get_position().x0 == ax.get_position().x0 and
                         a.get_position().y0 > ax.get_position().y0 and
                         a.get_position().y0 - ax.get_position().y1 < 0.05)
            title = above.get_title()
            key = {"Consumption by age": "consumption", "Wealth by age": "wealth",
                   "Hours by age and productivity state": "hours_by_state"}.get(title)
            lines = [line for line in ax.lines if line.get_transform() == ax.transData]
            with self.subTest(panel=title):
                self.assertEqual(len(lines), 4 if key == "hours_by_state" else 1)
                for line in lines:
                    values = [v for v in line.get_ydata() if math.isfinite(v)]
                    # Where the first run holds no assets (age 1), there is no
                    # relative difference.
                    empty = self.base["profiles"]["wealth"].count(0.0) if key == "wealth" else 0
                    self.assertEqual(len(values), len(line.get_ydata()) - empty)
                    for v in values:
                        self.assertAlmostEqual(v, expected.get(key, 0.0), delta=1e-9)

    def test_the_results_panel_shows_the_gain_that_compare_prints(self):
        printed = subprocess.run([OLGUI, "compare", "--json", self.base_path, self.reform_path],
                                 check=True, capture_output=True, text=True)
        cev = json.loads(printed.stdout)["cev"]
        self.assertIsNotNone(cev)

        def other_curvature(doc):
            doc["parameters"]["s"] = 3.0

        refused_path, refused = self.doc("s3.json", other_curvature)
        sheet = all_figures([self.base, self.reform, refused],
                            [self.base_path, self.reform_path, refused_path])["sheet"]
        table = "\n".join(t.get_text() for t in texts(by_title(sheet)["Results"]))
        gain_row = next(line for line in table.splitlines() if line.startswith("gain vs A"))
        self.assertEqual(gain_row.split()[3:], [f"{100 * cev:+.3f}%", "n/a"])
        self.assertIn("C: no gain:", table)


@unittest.skipIf(plt is None, "matplotlib is missing")
class SweepFigures(unittest.TestCase):
    """A summary written by hand: which points the sweep figures ring."""

    def setUp(self):
        self.out = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.out)
        plt.close("all")

    def summary(self, rows):
        header = ["index", "theta", "status", "r", "urate", "welfare", "converged", "gap",
                  "cev_vs_first", "message"]
        with open(os.path.join(self.out, "summary.csv"), "w", encoding="utf-8",
                  newline="") as f:
            w = csv.writer(f)
            w.writerow(header)
            for i, (status, converged, cev) in enumerate(rows, start=1):
                w.writerow([i, 0.3 + 0.1 * i, status, 0.02 + 0.001 * i, 0.1, -3 + 0.01 * i,
                            converged, 1e-9 if converged == "true" else 1e-3, cev, ""])
        return sweep.Sweep(self.out)

    def rings(self, drawn, title):
        ax = next(a for a in drawn["sweep"].axes if a.get_title() == title)
        ringed = [line for line in ax.lines if line.get_label() == "not converged"]
        return sorted(round(x, 9) for line in ringed for x in line.get_xdata())

    def test_rings_the_scenarios_that_did_not_converge(self):
        # Scenario 3 ended short of its --tol (status 3), 4 after too few
        # iterations (status 0); 5 failed and is not drawn.
        s = self.summary([("0", "true", "0"), ("0", "true", "0.01"), ("3", "false", "0.02"),
                          ("0", "false", "0.03"), ("1", "", "")])
        drawn = dict(figures.sweep_figures(plt, s))
        self.assertEqual(self.rings(drawn, "Interest rate"), [0.6, 0.7])
        self.assertEqual(self.rings(drawn, "Welfare gain against the first scenario"), [0.6, 0.7])
        self.assertIn("2 of 4 scenarios did not converge",
                      " ".join(t.get_text() for t in texts(drawn["sweep"])))
        # The unemployment rate follows from the inputs alone: no panel.
        self.assertNotIn("sweep_urate", drawn)
        self.assertIn("sweep_gap", drawn)

    def test_every_gain_is_ringed_when_the_first_scenario_did_not_converge(self):
        s = self.summary([("0", "false", "0"), ("0", "true", "0.01"), ("0", "true", "0.02")])
        drawn = dict(figures.sweep_figures(plt, s))
        self.assertEqual(self.rings(drawn, "Interest rate"), [0.4])
        self.assertEqual(self.rings(drawn, "Welfare gain against the first scenario"),
                         [0.4, 0.5, 0.6])


@unittest.skipIf(plt is None, "matplotlib is missing")
class TransitionSweepFigures(unittest.TestCase):
    """A summary of transitions written by hand: the gains against the swept
    key, a ring where a path did not converge."""

    def setUp(self):
        self.out = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.out)
        plt.close("all")

    def test_draws_the_gains_and_rings_the_paths_that_did_not_converge(self):
        header = ["index", "varb", "status", "verdict", "gap", "path_iterations", "seconds",
                  "cev_born_last", "cev_age_1", "cev_age_20", "cev_age_40", "cev_age_60",
                  "alive_share_gaining", "message"]
        rows = [(1, "0.3", "0", "converged", 0.012), (2, "0.35", "3", "stalled", 0.008),
                (3, "0.38", "0", "converged", 0.003), (4, "0.5", "refused", "", "")]
        with open(os.path.join(self.out, "summary.csv"), "w", encoding="utf-8",
                  newline="") as f:
            w = csv.writer(f)
            w.writerow(header)
            for i, varb, status, verdict, gain in rows:
                cells = ([gain, gain / 2, -gain, -2 * gain, -3 * gain, 0.25] if gain != ""
                         else [""] * 6)
                w.writerow([i, varb, status, verdict, 1e-7 if verdict == "converged" else 1e-4,
                            10, 1.5] + cells + [""])
        s = sweep.Sweep(self.out)
        drawn = dict(figures.sweep_figures(plt, s))
        for key in ("cev_born_last", "cev_age_1", "cev_age_60", "alive_share_gaining", "gap"):
            self.assertIn(f"sweep_{key}", drawn)
        ax = next(a for a in drawn["sweep"].axes if a.get_title() == "Gain of age 60 at the reform")
        line = next(line for line in ax.lines if line.get_label() != "not converged")
        self.assertEqual([round(x, 9) for x in line.get_xdata()], [0.3, 0.35, 0.38])
        self.assertEqual([round(y, 9) for y in line.get_ydata()], [-3.6, -2.4, -0.9])
        ringed = [line for line in ax.lines if line.get_label() == "not converged"]
        self.assertEqual([round(x, 9) for line in ringed for x in line.get_xdata()], [0.35])
        self.assertIn("1 of 3 paths did not converge",
                      " ".join(t.get_text() for t in texts(drawn["sweep"])))


if __name__ == "__main__":
    unittest.main()
