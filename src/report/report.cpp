/*
 * Renders one iteration as plain text, line by line into a single string: the head figures, the
 * distribution of assets, the age profiles and the path of capital. report_text does no file work
 * and takes the date as an argument; write_report supplies the current date and swaps the finished
 * text in for the file. Labels, order and field widths are the format itself, so a change to one
 * of them changes what a reader of the report has to parse.
 */
#include "report/report.hpp"

#include "report/fields.hpp"
#include "report/head_figures.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/utilities.hpp"

#include <cstdio>

namespace olgui {

namespace {

// Most values are shown in eight characters with four decimals.
std::string val(double x) {
    return fixed(x, 8, 4);
}
std::string num(int64_t i) {
    return integer(i, 4);
}

void add(std::string& out, const std::string& line) {
    out += line;
    out += '\n';
}

} // namespace

std::string report_text(const RunView& r, const std::string& date) {
    const Parameters& p = r.par;
    const IterationResult& it = r.it;
    const Aggregates& a = it.agg;
    const Statistics& st = it.stats;
    const Guesses& next = it.next;
    const double ky = reported_capital_output(p, next);
    const double output = reported_output(p, next);
    std::string out;
    // An estimate of 60 characters for each of 540 + nk lines, so that the string seldom has to
    // grow: nk = 200 reserves 44400 bytes. A longer report still works, at the price of a
    // reallocation.
    out.reserve(static_cast<std::size_t>(60) * (540 + r.grid.nk));

    // The grid model's header is the date alone; another model follows it.
    add(out, text(date, 50) + (p.assets == AssetChoice::grid
                                   ? ""
                                   : "assets " + std::string(asset_choice_name(p.assets))));
    add(out, text(it.runtime, 100));
    add(out, " ");
    add(out, "Values:");
    add(out, "sigma=       " + val(p.s));
    add(out, "theta=   " + val(p.theta));
    add(out, "b=    " + val(p.b));
    add(out, "r=   " + val(it.prices.r));
    add(out, "w=   " + val(it.prices.w));
    add(out, "k/y=   " + val(ky));
    add(out, "knew=   " + val(a.knew));
    add(out, "kbar=   " + val(next.kbar));
    add(out, "nnew= " + val(a.nnew));
    add(out, "wmin= " + val(next.wmin));
    add(out, "q       " + num(it.q));
    add(out, "ginik= " + val(it.gini.ginik));
    add(out, "ginieff= " + val(it.gini.ginieff));
    add(out, "giniy= " + val(it.gini.giniy));
    add(out, "varcoefl= " + val(a.varcoefl));
    add(out, "welfare= " + fixed(st.welfare, 10, 5));
    add(out, "output y = " + val(output));
    add(out, "gexp=   " + val(a.gexp));
    add(out, "gexpui=   " + val(a.gexpui));
    add(out, "gtr=     " + val(it.prices.gtr));
    add(out, "urate=     " + val(a.urate));
    add(out, "tax rate tau: " + val(next.tau));
    add(out, "aggregate consumption: " + val(a.cagg));
    // Depreciation is taken on next.kbar, the capital printed above as kbar, not on knew. With
    // cagg = 0.8, del = 0.05 and kbar = 3 the line shows 0.95.
    add(out, "aggregate consumption plus depreciation: " + val(a.cagg + p.del * next.kbar));
    add(out, "output y = " + val(output));
    add(out, "average labor supply: " + val(next.lbar));

    add(out, "distribution of assets");
    add(out, "gini wealth, effective labor: " + val(it.gini.ginik) + val(it.gini.ginieff));
    // The fields have no separator; the fixed widths given by num and val set them apart.
    for (int32_t i = 1; i <= r.grid.nk; ++i)
        add(out, "i,k,gk" + num(i) + val(r.grid.kgrid(i)) + val(st.gk(i)));

    add(out, "consumption-age profile");
    add(out, "age,consumption");
    // cage(t) is a sum over the cells of one age, whose mass is 1/nages, so multiplying by nages
    // gives the average per member: with 60 ages, 0.01 becomes 0.6.
    for (int32_t t = 1; t <= nages; ++t) add(out, num(t) + "~" + val(nages * st.cage(t)) + "|");

    add(out, "wealth-age profile");
    add(out, "age,wealth");
    for (int32_t t = 1; t <= nages; ++t) add(out, num(t) + "~" + val(nages * st.kage(t)) + "|");

    add(out, "effective labor-age profile");
    add(out, "age,effective labor");
    for (int32_t t = 1; t <= nw; ++t) add(out, num(t) + "~" + val(nages * st.effage(t)) + "|");

    add(out, "labor-age profile");
    add(out, "age,labor");
    // Hours are printed as stored, without the factor nages.
    for (int32_t t = 1; t <= nw; ++t) add(out, num(t) + "~" + val(st.lage(t)) + "|");

    add(out, "labor-age profile");
    add(out, "age, productivity, labor");
    for (int32_t e = 1; e <= ne; ++e)
        for (int32_t t = 1; t <= nw; ++t)
            add(out, num(t) + "~" + num(e) + "~" + val(st.lages(t, e)) + "|");

    add(out, "labor-age profile");
    // One row per age, with the age itself left out: row t is age t. The columns are states 2 to
    // 5, so ne must be at least 5; state 1 appears in the list above.
    for (int32_t t = 1; t <= nw; ++t)
        add(out, val(st.lages(t, 2)) + "~" + val(st.lages(t, 3)) + "~" + val(st.lages(t, 4)) + "~" +
                     val(st.lages(t, 5)) + "|");

    add(out, "convergence of capital stock");
    // Runs to the planned count, not to the iterations run, so the block keeps its length
    // throughout a run.
    for (int32_t i = 1; i <= r.record.planned; ++i)
        add(out, "q,kq" + num(i) + val(r.record.capital(i)));
    return out;
}

void write_report(const std::string& path, const RunView& r) {
    replace_file(path, report_text(r, MYDATE()));
}

} // namespace olgui
