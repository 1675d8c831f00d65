#include "report/report.hpp"

#include "report/fields.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/utilities.hpp"

#include <cmath>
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

std::string report_text(const ModelState& m, const std::string& date) {
    constexpr int32_t ne = ModelState::ne, nw = ModelState::nw, nages = ModelState::nages;
    const double ky = std::pow(m.kbar, 1 - m.alp) / std::pow(m.nbar, 1 - m.alp);
    const double output = std::pow(m.kbar, m.alp) * std::pow(m.nbar, 1 - m.alp);
    std::string out;
    out.reserve(static_cast<std::size_t>(60) * (540 + m.nk));

    add(out, text(date, 50));
    add(out, text(m.runtime, 100));
    add(out, " ");
    add(out, "Values:");
    add(out, "sigma=       " + val(m.s));
    add(out, "theta=   " + val(m.theta));
    add(out, "b=    " + val(m.b));
    add(out, "r=   " + val(m.r));
    add(out, "w=   " + val(m.w));
    add(out, "k/y=   " + val(ky));
    add(out, "knew=   " + val(m.knew));
    add(out, "kbar=   " + val(m.kbar));
    add(out, "nnew= " + val(m.nnew));
    add(out, "wmin= " + val(m.wmin));
    add(out, "q       " + num(m.q));
    add(out, "ginik= " + val(m.ginik));
    add(out, "ginieff= " + val(m.ginieff));
    add(out, "giniy= " + val(m.giniy));
    add(out, "varcoefl= " + val(m.varcoefl));
    add(out, "welfare= " + fixed(m.welfare, 10, 5));
    add(out, "output y = " + val(output));
    add(out, "gexp=   " + val(m.gexp));
    add(out, "gexpui=   " + val(m.gexpui));
    add(out, "gtr=     " + val(m.gtr));
    add(out, "urate=     " + val(m.urate));
    add(out, "tax rate tau: " + val(m.tau));
    add(out, "aggregate consumption: " + val(m.cagg));
    add(out, "aggregate consumption plus depreciation: " + val(m.cagg + m.del * m.kbar));
    add(out, "output y = " + val(output));
    add(out, "average labor supply: " + val(m.lbar));

    add(out, "distribution of assets");
    add(out, "gini wealth, effective labor: " + val(m.ginik) + val(m.ginieff));
    for (int32_t i = 1; i <= m.nk; ++i)
        add(out, "i,k,gk" + num(i) + val(m.kgrid(i)) + val(m.gk(i)));

    add(out, "consumption-age profile");
    add(out, "age,consumption");
    for (int32_t t = 1; t <= nages; ++t) add(out, num(t) + "~" + val(nages * m.cage(t)) + "|");

    add(out, "wealth-age profile");
    add(out, "age,wealth");
    for (int32_t t = 1; t <= nages; ++t) add(out, num(t) + "~" + val(nages * m.kage(t)) + "|");

    add(out, "effective labor-age profile");
    add(out, "age,effective labor");
    for (int32_t t = 1; t <= nw; ++t) add(out, num(t) + "~" + val(nages * m.effage(t)) + "|");

    add(out, "labor-age profile");
    add(out, "age,labor");
    for (int32_t t = 1; t <= nw; ++t) add(out, num(t) + "~" + val(m.lage(t)) + "|");

    add(out, "labor-age profile");
    add(out, "age, productivity, labor");
    for (int32_t e = 1; e <= ne; ++e)
        for (int32_t t = 1; t <= nw; ++t)
            add(out, num(t) + "~" + num(e) + "~" + val(m.lages(t, e)) + "|");

    add(out, "labor-age profile");
    for (int32_t t = 1; t <= nw; ++t)
        add(out, val(m.lages(t, 2)) + "~" + val(m.lages(t, 3)) + "~" + val(m.lages(t, 4)) + "~" +
                     val(m.lages(t, 5)) + "|");

    add(out, "convergence of capital stock");
    for (int32_t i = 1; i <= m.nq; ++i) add(out, "q,kq" + num(i) + val(m.kq(i)));
    return out;
}

void write_report(const ModelState& m) {
    replace_file(m.outfile, report_text(m, MYDATE()));
}

} // namespace olgui
