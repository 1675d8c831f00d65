#include "driver/run.hpp"

#include "driver/startup.hpp"
#include "toolbox/input_error.hpp"

#include <cmath>
#include <cstdio>

namespace olgui {

namespace {

std::string stop_message(const char* name, double value, int32_t q) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "run stopped in iteration %d: %s = %.17g is not a %s number", q,
                  name, value, std::isfinite(value) ? "positive" : "finite");
    return buf;
}

void require_positive(const char* name, double value, int32_t q) {
    if (!(value > 0) || !std::isfinite(value)) throw RunStopped(stop_message(name, value, q));
}

void require_finite(const char* name, double value, int32_t q) {
    if (!std::isfinite(value)) throw RunStopped(stop_message(name, value, q));
}

void set_prices(ModelState& m) {
    constexpr int32_t nw = ModelState::nw, nr = ModelState::nr;
    if (m.scen == 4 || m.scen == 5) {
        m.r = m.r0;
        m.w = m.w0;
    } else {
        m.r = m.alp * std::pow(m.kbar, m.alp - 1) * std::pow(m.nbar, 1 - m.alp) - m.del;
        m.w = (1 - m.alp) * std::pow(m.kbar, m.alp) * std::pow(m.nbar, -m.alp);
    }
    m.y = std::pow(m.nbar, 1 - m.alp) * std::pow(m.kbar, m.alp);
    if (m.scen == 1) m.wmin = (nr + nw) * (1 - m.tau) * m.varw * m.w * m.nbar / nw;
    m.pen = (nr + nw) * (1 - m.tau) * m.varb * m.w * m.nbar / nw;
    m.gtr = m.scen == 1 ? m.vartr * m.y : m.tr0;
}

} // namespace

void iterate(ModelState& m, const IterationSteps& steps, Console& console) {
    m.q = m.q + 1;
    require_positive("kbar", m.kbar, m.q);
    require_positive("nbar", m.nbar, m.q);
    set_prices(m);
    steps.retirees(m, console);
    steps.workers(m, console);
    steps.distribution(m, console);
    steps.aggregation(m);
    const std::pair<const char*, double> checked[] = {
        {"knew", m.knew}, {"nnew", m.nnew}, {"kbar", m.kbar}, {"nbar", m.nbar},
        {"lbar", m.lbar}, {"tau", m.tau},   {"wmin", m.wmin}};
    for (const auto& [name, value] : checked) require_finite(name, value, m.q);
    steps.inequality(m);
    steps.report(m);
}

void run(ModelState& m, const RunOptions& options, const IterationSteps& steps, Console& console,
         std::ostream& notices) {
    const ParameterRequest request{options.parameter_file, options.overrides, options.strict,
                                   options.after_key};
    int problems = read_parameters(m, request, notices);
    problems += read_profile_file(m, options.profile_file, options.strict, notices);
    if (options.strict && problems > 0)
        throw InputError("--strict: the inputs have the faults above; nothing was computed");
    m.nq = options.iterations;
    m.settings = options.settings;
    start_up(m, options.profile_file);
    while (m.q < m.nq) {
        iterate(m, steps, console);
        if (options.after_iteration) options.after_iteration(m);
    }
    console.flush();
}

} // namespace olgui
