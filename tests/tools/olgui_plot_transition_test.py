"""The figures of a transition (tools/olgui-plot --transition), drawn from
small documents written here and inspected as matplotlib holds them."""

import copy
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

from olgui_plot_test import hidden_points, legend_boxes, plt, texts  # noqa: E402

if plt is not None:
    import matplotlib
    from olgui_plot import figures  # noqa: E402
    from olgui_plot.transition import SERIES, Transition  # noqa: E402

PLOT = os.path.join(HERE, os.pardir, os.pardir, "tools", "olgui-plot")
T = 12
NAMES = ["transition", "transition_paths", "transition_cohorts", "transition_convergence",
         "transition_goods_market"]
# Each steady state; the goods market (Y - C - del K)/Y is 0.2 % in BASE
# and 0.4/52 = 0.769... % in REFORM.
BASE = {"r": 0.0227, "w": 1.4637, "kbar": 2.0, "nbar": 0.195, "lbar": 0.3735, "tau": 0.2506,
        "wmin": 0.0642, "pen": 0.1283, "gtr": 0.0089, "output": 0.5, "cagg": 0.379,
        "knew": 2.0, "welfare": -3.06}
REFORM = {"r": 0.0185, "w": 1.507, "kbar": 2.1, "nbar": 0.1951, "lbar": 0.3736, "tau": 0.2204,
          "wmin": 0.0688, "pen": 0.1032, "gtr": 0.0092, "output": 0.52, "cagg": 0.39,
          "knew": 2.1, "welfare": -2.99}
GOODS_MARKET = (0.2, 0.4 / 0.52)


def parameters(varb):
    return {"b": 0.99, "s": 2.0, "gam0": 0.1, "gam1": 10.0, "alp": 0.36, "del": 0.06,
            "theta": 0.6, "varw": 0.2, "varb": varb, "vartr": 0.02, "ur": 0.1, "nk": 100,
            "kmax": 12.0, "nl": 10, "lmax": 0.7, "scen": 1}


def steady(folder, varb, values):
    return {"folder": folder, "parameters": parameters(varb), "steady_state": dict(values),
            "convergence": {"converged": True, "gap": 4e-8, "tolerance": 1e-6,
                            "iterations_run": 7, "reported": 7}}


def transition_doc():
    """A converged path of T periods from BASE halfway to REFORM each period,
    without cohorts."""
    def path(key):
        return [REFORM[key] + (BASE[key] - REFORM[key]) * 0.5 ** t for t in range(T)]
    paths = {"period": list(range(1, T + 1))}
    for key in ("kbar", "nbar", "lbar", "tau", "wmin", "r", "w", "pen", "gtr", "output",
                "knew", "cagg"):
        paths[key] = path(key)
    paths["gap"] = [1e-8 * 0.7 ** t for t in range(T)]
    paths["goods_market"] = [g / 100 for g in
                             (GOODS_MARKET[1] + (GOODS_MARKET[0] - GOODS_MARKET[1]) * 0.6 ** t
                              for t in range(T))]
    gaps = [0.04, 2e-3, 3e-5, 4e-7]
    return {"format": "olgui-transition", "format_version": 1,
            "program": {"name": "olgui", "version": "0.1.0", "revision": "test"},
            "base": steady("base", 0.4, BASE), "reform": steady("varb 0.3", 0.3, REFORM),
            "periods": T, "from": 1, "update": "anderson", "paths": paths,
            "cohorts": {"alive": [], "born": []},
            "convergence": {"converged": True, "end": "converged", "gap": gaps[-1],
                            "tolerance": 1e-6, "iterations_run": len(gaps),
                            "reported": len(gaps), "gaps": gaps,
                            "decided_by": ["knew/kbar - 1 of period 3"] * len(gaps)}}


def with_cohorts(doc, null_ages=(), null_periods=()):
    """Gains falling with the age at the reform and rising with the period
    of birth, null where asked."""
    doc["cohorts"] = {
        "alive": [{"age": a, "cev": None if a in null_ages else 0.004 - 0.0004 * a,
                   "share_gaining": max(0.0, 1 - a / 10)} for a in range(1, 61)],
        "born": [{"period": t, "cev": None if t in null_periods else 0.01 - 0.006 * 0.7 ** t}
                 for t in range(1, T + 1)]}
    return doc


def drawn(doc):
    out = dict(figures.transition_figures(plt, Transition(doc)))
    for fig in out.values():
        fig.canvas.draw()
    return out


def close(figs):
    for fig in figs.values():
        plt.close(fig)


def axes_titled(fig, title):
    return [ax for ax in fig.axes if ax.get_title().split("\n")[0] == title]


def levels(ax):
    """The heights of the lines across the axes."""
    return sorted(line.get_ydata()[0] for line in ax.lines
                  if line.get_transform() == ax.get_yaxis_transform())


def marks(ax):
    """The periods of the vertical marks."""
    return [line.get_xdata()[0] for line in ax.lines
            if line.get_transform() == ax.get_xaxis_transform()]


def data_lines(ax):
    return [line for line in ax.lines if line.get_transform() == ax.transData]


def red_texts(fig):
    return [t.get_text() for t in texts(fig) if t.get_color() == "tab:red"]


def settled():
    """Converged, unannounced, with every gain."""
    doc = with_cohorts(transition_doc())
    doc["reform"]["parameters"]["theta"] = 0.7
    return doc


def unsettled():
    """Announced for period 7, stalled short of its tolerance, some gains
    undefined."""
    doc = with_cohorts(settled(), null_ages=(5, 59), null_periods=(3,))
    doc["from"] = 7
    doc["convergence"].update(converged=False, end="stalled", tolerance=1e-8)
    return doc


@unittest.skipIf(plt is None, "matplotlib is missing")
class TransitionFigures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Drawing every figure takes seconds: each document once.
        cls.docs = {"settled": settled(), "unsettled": unsettled()}
        cls.figs = {name: drawn(doc) for name, doc in cls.docs.items()}

    @classmethod
    def tearDownClass(cls):
        plt.close("all")

    def test_each_path_is_drawn_between_its_two_steady_states(self):
        doc, figs = self.docs["settled"], self.figs["settled"]
        for name in ("transition", "transition_paths"):
            for key, title, _ in SERIES:
                with self.subTest(figure=name, series=key):
                    (ax,) = axes_titled(figs[name], title)
                    self.assertEqual(levels(ax), sorted([BASE[key], REFORM[key]]))
                    lines = data_lines(ax)
                    # Period 0 at BASE's value, then the path as the document has it.
                    self.assertEqual([list(lines[0].get_xydata()[0])], [[0, BASE[key]]])
                    self.assertEqual(list(lines[1].get_xdata()), list(range(1, T + 1)))
                    self.assertEqual(list(lines[1].get_ydata()), doc["paths"][key])
                    if key == "kbar":  # with the capital the savings imply
                        self.assertEqual(list(lines[2].get_ydata()), doc["paths"]["knew"])
        for name in ("transition", "transition_goods_market"):
            with self.subTest(figure=name, series="goods_market"):
                (ax,) = axes_titled(figs[name], "Goods market and gap by period")
                got = levels(ax)
                self.assertEqual(len(got), len(GOODS_MARKET), got)
                for level, want in zip(got, sorted(GOODS_MARKET)):
                    self.assertAlmostEqual(level, want, delta=1e-12)
                self.assertEqual(list(data_lines(ax)[0].get_ydata()),
                                 [100 * g for g in doc["paths"]["goods_market"]])

    def test_the_reform_is_marked_only_where_it_was_announced_for(self):
        for case, expected in (("settled", []), ("unsettled", [7])):
            figs = self.figs[case]
            for name, fig in figs.items():
                for ax in fig.axes:
                    if not data_lines(ax) or ax.get_xlabel() == "path iteration":
                        continue
                    with self.subTest(case=case, figure=name, panel=ax.get_title()):
                        self.assertEqual(marks(ax), expected)
            title = " ".join(t.get_text() for t in texts(figs["transition"])).replace("\n", " ")
            self.assertEqual("announced at period 1 for period 7 on" in title, bool(expected))

    def test_a_path_or_steady_state_that_did_not_converge_is_flagged(self):
        base = settled()
        base["base"]["convergence"].update(converged=False, gap=3e-3)
        running = unsettled()
        running["convergence"]["end"] = "running"
        self.assertIn("path not converged (interrupted, or still running): gap 4.0e-07, "
                      "tolerance 1e-08", Transition(running).warning())
        # The second version says it had not ended in `complete`.
        killed = unsettled()
        killed.update(format_version=2, complete=False)
        self.assertIn("path not converged (interrupted, or still running)",
                      Transition(killed).warning())
        short = settled()
        short.update(format_version=2, complete=True,
                     arrival={"arrived": False, "distance": 0.019,
                              "decided_by": "kbar of period 12"})
        cases = [("settled", self.figs["settled"], []),
                 ("unsettled", self.figs["unsettled"],
                  ["path not converged (stalled): gap 4.0e-07, tolerance 1e-08"]),
                 ("base", drawn(base), ["base's steady state not converged: gap 3.0e-03"]),
                 ("short", drawn(short),
                  ["path has not arrived at varb 0.3's steady state by period 12 "
                   "(kbar of period 12 1.9e-02 from it)"])]
        for case, figs, said in cases:
            for name, fig in figs.items():
                with self.subTest(case=case, figure=name):
                    red = " ".join(red_texts(fig)).replace("\n", " ")
                    for words in said:
                        self.assertIn(words, red)
                    self.assertEqual(bool(red), bool(said))
            (ax,) = axes_titled(figs["transition_convergence"], "Convergence of the path")
            crosses = [line for line in ax.lines if line.get_marker() == "X"]
            rings = [line for line in ax.lines if line.get_marker() == "o"
                     and list(line.get_xdata()) == [4]]
            path_flagged = case == "unsettled"
            with self.subTest(case=case, panel="convergence"):
                self.assertEqual(len(crosses), 1 if path_flagged else 0)
                self.assertEqual(len(rings), 0 if path_flagged else 1)
                mark = (crosses or rings)[0]
                self.assertEqual(list(mark.get_xydata()[0]), [4, 4e-7])
                self.assertIn(1e-8 if path_flagged else 1e-6, levels(ax))
            if case == "base":
                close(figs)

    def test_gains_by_age_at_the_reform_then_by_birth_with_null_as_gaps(self):
        doc = self.docs["unsettled"]
        for name in ("transition", "transition_cohorts"):
            fig = self.figs["unsettled"][name]
            (ax,) = axes_titled(fig, "Who gains: consumption-equivalent gain by cohort")
            alive, born = data_lines(ax)
            with self.subTest(figure=name):
                # Age a at the reform: born in period 2 - a.
                self.assertEqual(list(alive.get_xdata()), [2 - a for a in range(1, 61)])
                self.assertEqual(list(born.get_xdata()), list(range(1, T + 1)))
                for line, entries in ((alive, doc["cohorts"]["alive"]),
                                      (born, doc["cohorts"]["born"])):
                    for got, e in zip(line.get_ydata(), entries):
                        if e["cev"] is None:
                            self.assertTrue(math.isnan(got))
                        else:
                            self.assertAlmostEqual(got, 100 * e["cev"], delta=1e-12)
                self.assertIn("gain undefined for 3 cohorts",
                              " ".join(t.get_text() for t in texts(fig)))
                strip = next(a for a in fig.axes if a.get_ylabel().startswith("better off"))
                bars = sorted((p.get_x() + p.get_width() / 2, p.get_height())
                              for p in strip.patches)
                self.assertEqual(len(bars), 60)
                for (x, height), e in zip(bars, reversed(doc["cohorts"]["alive"])):
                    self.assertAlmostEqual(x, 2 - e["age"], delta=1e-12)
                    self.assertAlmostEqual(height, 100 * e["share_gaining"], delta=1e-12)

    def test_documents_without_cohorts_or_without_the_alive(self):
        born_only = settled()
        born_only["cohorts"]["alive"] = []
        for case, doc, lines in (("empty", transition_doc(), 0), ("born only", born_only, 1)):
            figs = dict(figures.transition_figures(plt, Transition(doc)))
            fig = figs["transition_cohorts"]
            with self.subTest(case=case):
                (ax,) = axes_titled(fig, "Who gains: consumption-equivalent gain by cohort")
                self.assertEqual(len(data_lines(ax)), lines)
                notes = " ".join(t.get_text() for t in texts(fig))
                self.assertEqual("no cohort gains in the document" in notes, lines == 0)
                self.assertNotIn("better off", " ".join(a.get_ylabel() for a in fig.axes))
            close(figs)

    def test_titles_name_both_folders_and_what_differs(self):
        same = transition_doc()
        same["reform"]["parameters"] = copy.deepcopy(same["base"]["parameters"])
        for case, figs, says in (
                ("two keys", self.figs["settled"], "(theta 0.6 → 0.7, varb 0.4 → 0.3)"),
                ("none", dict(figures.transition_figures(plt, Transition(same))),
                 "(no parameter differs)")):
            for name, fig in figs.items():
                with self.subTest(case=case, figure=name):
                    title = " ".join(t.get_text() for t in texts(fig)).replace("\n", " ")
                    self.assertIn(f"from base to varb 0.3 {says}", title)
                    self.assertNotIn("b 0.99", title)
            if case == "none":
                close(figs)

    def test_no_legend_hides_a_line(self):
        for case, figs in self.figs.items():
            looked_at = 0
            for name, fig in figs.items():
                for ax in fig.axes:
                    with self.subTest(case=case, figure=name, panel=ax.get_title()):
                        self.assertEqual(hidden_points(ax), [])
                    looked_at += bool(legend_boxes(ax))
            self.assertGreater(looked_at, 0, case)


def with_compensation(doc):
    """The compensated path of `doc`: the old paid, the young and the born
    paying, a debt that rises to the long run's."""
    alive = [{"age": a, "transfer": 0.01 * (a - 20), "cev": 0.0, "share_gaining": 0.5}
             for a in range(1, 61)]
    born = [{"period": t, "transfer": -0.001, "present_value": -0.03 - 0.001 * t,
             "cev": -0.002, "share_gaining": 0.0} for t in range(1, T + 1)]
    debt = [0.0] + [0.2 - 0.1 * 0.5 ** t for t in range(1, T)]
    doc["compensation"] = {
        "efficiency_gain": -0.002, "present_value_of_transfers": 0.0, "share_compensated": 1.0,
        "alive": alive, "born": born, "debt": debt, "debt_after": 0.2,
        "long_run": {"transfer": -0.004, "debt": 0.2, "cev": -0.002, "r": 0.02},
        "paths": copy.deepcopy(doc["paths"]),
        "convergence": dict(doc["convergence"])}
    return doc


@unittest.skipIf(plt is None, "matplotlib is missing")
class CompensationFigures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.doc = with_compensation(settled())
        cls.figs = drawn(cls.doc)

    @classmethod
    def tearDownClass(cls):
        plt.close("all")

    def test_a_compensated_document_has_its_panel_and_others_none(self):
        self.assertEqual(sorted(self.figs), sorted(NAMES + ["transition_compensation"]))
        plain = drawn(settled())
        self.assertEqual(sorted(plain), sorted(NAMES))
        for fig in plain.values():
            self.assertEqual(axes_titled(fig, "Debt of the authority"), [])
        close(plain)

    def test_the_transfers_the_debt_and_the_gain_beside_the_uncompensated(self):
        c = self.doc["compensation"]
        for name in ("transition", "transition_compensation"):
            fig = self.figs[name]
            with self.subTest(figure=name):
                (ax,) = axes_titled(fig, "Compensating transfers by cohort")
                alive, born = data_lines(ax)
                self.assertEqual(list(alive.get_xdata()), [2 - a for a in range(1, 61)])
                self.assertEqual(list(alive.get_ydata()), [e["transfer"] for e in c["alive"]])
                self.assertEqual(list(born.get_ydata()), [e["present_value"] for e in c["born"]])
                (ax,) = axes_titled(fig, "Debt of the authority")
                self.assertEqual(list(data_lines(ax)[0].get_ydata()), c["debt"])
                self.assertIn(0.2, levels(ax))
                (ax,) = axes_titled(fig, "Efficiency apart from redistribution")
                self.assertIn(100 * c["efficiency_gain"], levels(ax))
                uncompensated = [list(line.get_ydata()) for line in data_lines(ax)]
                self.assertEqual(uncompensated[1],
                                 [100 * e["cev"] for e in self.doc["cohorts"]["born"]])
                self.assertIn("efficiency gain -0.20 %",
                              " ".join(t.get_text() for t in texts(fig)))

    def test_a_compensated_path_that_did_not_converge_is_flagged(self):
        doc = with_compensation(settled())
        doc["compensation"]["convergence"].update(converged=False, end="stalled", gap=3e-5)
        self.assertIn("compensated path not converged (stalled): gap 3.0e-05, tolerance 1e-06",
                      Transition(doc).warning())
        self.assertEqual(Transition(self.doc).warning(), "")

    def test_no_legend_hides_a_line(self):
        for name, fig in self.figs.items():
            for ax in fig.axes:
                with self.subTest(figure=name, panel=ax.get_title()):
                    self.assertEqual(hidden_points(ax), [])


@unittest.skipIf(plt is None, "matplotlib is missing")
class TransitionCommand(unittest.TestCase):
    def setUp(self):
        self.out = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.out)

    def plot(self, *args):
        return subprocess.run([sys.executable, PLOT, *args], capture_output=True, text=True,
                              check=False)

    def test_writes_every_figure_beside_the_document_and_refuses_other_documents(self):
        path = os.path.join(self.out, "transition.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(with_cohorts(transition_doc()), f)
        done = self.plot("--transition", path)
        self.assertEqual(done.returncode, 0, done.stderr)
        for name in NAMES:
            for ext, head in (("png", b"\x89PNG"), ("pdf", b"%PDF-")):
                with open(os.path.join(self.out, "figures", f"{name}.{ext}"), "rb") as f:
                    self.assertEqual(f.read(len(head)), head, name)

        results = os.path.join(self.out, "results.json")
        with open(results, "w", encoding="utf-8") as f:
            json.dump({"format": "olgui-results"}, f)
        for args, says in ((["--transition", results], "not the document of an olgui transition"),
                           ([path], "draw it with --transition"),
                           (["--transition", path, results], "takes no other documents")):
            with self.subTest(args=args):
                done = self.plot(*args)
                self.assertEqual(done.returncode, 2)
                self.assertIn(says, done.stderr)


if __name__ == "__main__":
    unittest.main()
