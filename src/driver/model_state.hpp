// The one record of a run: sizes, parameters, grids, calibration data,
// household arrays, distribution accumulators and the aggregate guesses.
// Every phase reads and writes it in place; the household cell under
// evaluation is not here but in a per-task context (household/cell.hpp).
#pragma once

#include "driver/convergence.hpp"
#include "driver/settings.hpp"
#include "driver/solve_method.hpp"
#include "toolbox/array.hpp"
#include "toolbox/parameter_set.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace olgui {

struct ModelState {
    // Fixed sizes.
    static constexpr int32_t ne = 5;  // employment states, 1 = unemployed
    static constexpr int32_t nw = 40; // working ages
    static constexpr int32_t nr = 20; // retirement ages
    static constexpr int32_t nages = nw + nr;
    int32_t nq = 20; // outer iterations, the length of the record kq

    // Grid sizes from the parameter file.
    int32_t nk = 0;
    int32_t nl = 0;

    // Parameters.
    double b = 0, s = 0, gam0 = 0, gam1 = 0, alp = 0, del = 0, theta = 0;
    double varw = 0, varb = 0, vartr = 0, ur = 0, kmax = 0, lmax = 0;
    int32_t scen = 0;
    double gexpui = 0, r0 = 0, w0 = 0, tr0 = 0, labor0 = 0;

    // Constants and grid bounds.
    double neginf = 0, damp = 0, cmin = 0;
    double kmin = 0, kstep = 0, lmin = 0;
    double xmin = 0, xmax = 0, xstep = 0;
    double ymin = 0, ymax = 0, ystep = 0;
    double avgprod = 0;
    std::string outfile;
    float time0 = 0;
    std::string runtime = std::string(256, ' ');

    // Grids and calibration arrays.
    Array<float, 1> kgrid;  // (nk)
    Array<float, 1> xgrid;  // (nl)
    Array<double, 1> ygrid; // (nk)
    Array<float, 1> ef;     // (nw)
    Array<float, 1> prod;   // (ne)
    Array<float, 2> trans;  // (ne, ne), from state i to state j

    // Household arrays, (nk, nl, ne, nages), indexed (ia, il, ie, it).
    Array<double, 4> v;
    Array<float, 4> copt;
    Array<int32_t, 4> kopt;
    Array<double, 4> lopt;
    Array<double, 4> dist;

    // Distribution accumulators.
    Array<double, 1> gk, gx, gy;         // (nk), (nl), (nk)
    Array<double, 1> cage, kage;         // (nages)
    Array<double, 1> effage, lage, uage; // (nw)
    Array<double, 2> lages, mages;       // (nw, ne)
    double welfare = 0, sdl = 0;
    // The welfare of newborns split into the expected discounted utility of
    // consumption and the rest, leisure; NaN where a newborn reaches a cell
    // without a feasible choice. vcons(ie) is the consumption part of the
    // value of newborn cell (1, 1, ie, 1). vmass(ie) is that cell's value
    // were every period's utility 1, and welfare_discounted_mass the
    // newborns' together: the weight with which the welfare adds up a
    // change of utility common to every period.
    std::array<double, ne + 1> vcons{}, vmass{};
    double welfare_consumption = 0, welfare_leisure = 0, welfare_discounted_mass = 0;

    // Double copies for the inequality measures.
    Array<double, 1> kgrid2, xgrid2, gk2, gx2;

    // Results of aggregation and statistics.
    double urate = 0, varcoefl = 0, gexp = 0, taunew = 0, cagg = 0;
    double ginik = 0, ginieff = 0, giniy = 0;

    // Aggregates, prices and policy variables.
    int32_t q = 0;
    double kbar = 0, knew = 0, nbar = 0, nnew = 0, lbar = 0, lnew = 0;
    double tau = 0, wmin = 0, pen = 0, gtr = 0, r = 0, w = 0, y = 0;
    Array<double, 1> kq; // (nq)
    ConvergenceRecord convergence;
    SolveMethod method; // how the run looks for the fixed point

    // The inputs as they were read, for the results document.
    ParameterSet parameters_read;
    std::array<float, nw> raw_profile{};
    std::vector<std::string> command_line;

    Settings settings;
    // What identifies the inputs and the options that change the results,
    // as the caller computed it from the files it read; empty: none.
    std::string fingerprint;
    WorkCounters counters;
    // What the search of each employed cell cost in the last iteration, in
    // evaluations and candidates, (nk, ne, nw): the costliest are started
    // first, so that they do not hold up an age at its end.
    Array<int32_t, 3> search_cost;

    // A run to a tolerance keeps a copy of the whole state of its best
    // iteration, so that it can end on that iteration's report.
    bool keeps_best = false;

    // Bytes all the arrays of a run with these grid sizes and iterations
    // need; a double, so that no size can overflow the figure. Every array
    // that allocate() sizes is counted here: the sizes that do not change,
    // and the record of the iterations with its place in the report and
    // the results document; twice over with `keeps_best`.
    static double bytes_needed(int32_t nk, int32_t nl, int32_t nq, bool keeps_best = false);
    static double fixed_bytes();
    static double record_bytes(int32_t nq);

    // Sizes all arrays at once; throws std::bad_alloc when memory is short,
    // before touching any memory when they need more than the machine has.
    void allocate();
};

} // namespace olgui
