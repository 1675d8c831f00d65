/*
 * Holds the prose of the two manual pages that the option tables cannot supply. Each function
 * fills a fresh ManPageText, which man_page() prints in the order given here. The strings are
 * plain text: man_page() escapes hyphens and backslashes and adds the fonts, so markup written
 * here would be printed literally. Both functions copy the shared thread variables, which are
 * initialized at run time, so neither should be called from another file's static initializer.
 */
#include "app/manual_sections.hpp"

namespace olgui {

namespace {

// Read by every command that solves in the process, and by the runs of a
// sweep.
const ManPageEntries thread_variables = {
    {"OMP_NUM_THREADS",
     "The threads of a run, a transition, a calibration or a refinement when --threads is not "
     "given; without either, all cores. A count above 16 for each core the process may use, "
     "or above OMP_THREAD_LIMIT, only slows a run down: it is cut to that cap with a warning on "
     "standard error, as --threads is. The results are the same for any count."},
    {"OMP_THREAD_LIMIT", "The OpenMP runtime's limit on threads, which the cap never exceeds."},
    {"OMP_WAIT_POLICY",
     "Left to the OpenMP runtime when set; otherwise olgui sets it to passive, so that idle "
     "threads sleep rather than spin on a machine busy with other work."},
};

} // namespace

ManPageText olgui_manual_text() {
    ManPageText t;
    // Printed after the program's name on the NAME line, so it must hold no newline.
    t.summary = "the stationary equilibrium of an overlapping-generations economy";
    // man_page() adds "(1)" after each name and a semicolon after each description, so the entries
    // carry neither.
    t.see_also = {{"olgui-plot", "the figures of a results document or a sweep"},
                  {"olgui-sweep-mpi", "a sweep under MPI"}};
    t.environment = thread_variables;
    // Added to this page's copy alone; the shared list, and with it the MPI page, stays without
    // it.
    t.environment.push_back(
        {"TMPDIR", "Where compare --refine writes the inputs of the finer grids while it solves "
                   "them (/tmp when unset)."});
    // The counts and file names below are prose that nothing checks against the readers and
    // writers, so a change to a format or an output folder must be repeated here by hand.
    t.files = {
        {"Parameter.txt",
         "The 21 keys of the economy, one key=value a line, read once from the folder a run "
         "works in (-C DIR)."},
        {"germanprod.txt", "The 40 numbers of the efficiency profile, read once beside it."},
        {"fa1a.txt", "The report, replaced in one step after every iteration."},
        {"FILE of --json",
         "The results document, replaced in one step after every iteration; \"complete\" says "
         "whether its run had ended."},
        {"OUT/summary.csv, OUT/NNNN/",
         "A sweep's summary and its scenarios' folders (olgui sweep)."},
        {"OUT/transition.json, OUT/paths.csv, OUT/cohorts.csv",
         "A transition's document, its paths and the gains of its cohorts (olgui transition; "
         "OUT/compensation.csv beside them with --compensate)."},
        {"DIR/calibrated/",
         "The calibrated inputs, their final run and calibration.json (olgui calibrate)."},
        {"TMPDIR/olgui-refine-PID-XXXXXX/",
         "The inputs of compare --refine while they are solved; removed when the comparison "
         "ends or a signal stops it, and after kill -9 by the next --refine."},
    };
    // These also lean on defaults: the first example gives no iteration count, so its 20 is
    // CommandLine::iterations. The calibration passes 1e-4 explicitly, ten times looser than the
    // default target tolerance of 1e-5.
    t.examples = {
        {"olgui -C run/baseline --json results.json",
         "Solves the economy of run/baseline for 20 iterations, writing the report and the "
         "results document there."},
        {"olgui --tol 1e-8 --update anderson",
         "Iterates until the gap is below 1e-8, with Anderson acceleration; exit status 3 when "
         "it cannot get there."},
        {"olgui compare run/baseline run/theta07",
         "Two finished runs side by side, with the newborns' consumption-equivalent gain."},
        {"olgui transition run/baseline run/varb03 -o run/transition",
         "The path from one steady state to the other after a reform, and the gain of every "
         "cohort."},
        {"olgui calibrate -C run/calib --free b=0.95:0.995 --target ky=4.0 --target-tol 1e-4",
         "The discount factor in its bracket that gives a capital/output ratio of 4."},
        {"olgui sweep examples/sweeps/theta-varb.txt -o run/theta-varb",
         "Every scenario of the sweep file on this machine's cores, and OUT/summary.csv."},
    };
    return t;
}

// Shorter than the other page, since the scenarios are run by olgui, whose own page is listed
// under SEE ALSO.
ManPageText mpi_sweep_manual_text() {
    ManPageText t;
    t.summary = "a sweep of olgui scenarios under MPI";
    t.see_also = {{"olgui", "the program each scenario runs, and its local sweep"},
                  {"mpirun", "which starts the ranks"}};
    // Taken over unchanged, because the thread variables also matter to the runs of a sweep.
    t.environment = thread_variables;
    t.files = {{"OUT/summary.csv, OUT/NNNN/",
                "The summary rank 0 writes and the scenarios' folders, as olgui sweep lays "
                "them out."}};
    // Of the 4 ranks, rank 0 only distributes work, which leaves 4 - 1 = 3 to run scenarios;
    // changing -n means changing the "three" in the text too.
    t.examples = {{"mpirun -n 4 olgui-sweep-mpi examples/sweeps/theta-varb.txt -o run/theta-varb",
                   "Rank 0 hands out the scenarios, the other three run them."}};
    return t;
}

} // namespace olgui
