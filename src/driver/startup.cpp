#include "driver/startup.hpp"

#include "driver/calibration.hpp"
#include "driver/profile_reader.hpp"
#include "driver/scenario.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/param_reader.hpp"
#include "toolbox/utilities.hpp"

namespace olgui {

namespace {

void require_two_points(const char* key, int32_t value, const std::string& file) {
    if (value < 2)
        throw InputError(file + ": " + key + " = " + std::to_string(value) +
                         " is too small; a grid needs at least 2 points");
}

} // namespace

void read_parameters(ModelState& m, const std::string& file, std::ostream& notices) {
    GETD("b", file, m.b, notices);
    GETD("s", file, m.s, notices);
    GETD("gam0", file, m.gam0, notices);
    GETD("gam1", file, m.gam1, notices);
    GETD("alp", file, m.alp, notices);
    GETD("del", file, m.del, notices);
    GETD("theta", file, m.theta, notices);
    GETD("varw", file, m.varw, notices);
    GETD("varb", file, m.varb, notices);
    GETD("vartr", file, m.vartr, notices);
    GETD("ur", file, m.ur, notices);
    GETI("nk", file, m.nk, notices);
    GETD("kmax", file, m.kmax, notices);
    GETI("nl", file, m.nl, notices);
    GETD("lmax", file, m.lmax, notices);
    GETI("scen", file, m.scen, notices);
    if (reads_scenario_keys(m.scen)) {
        GETD("gexpui", file, m.gexpui, notices);
        GETD("r0", file, m.r0, notices);
        GETD("w0", file, m.w0, notices);
        GETD("tr0", file, m.tr0, notices);
        GETD("labor0", file, m.labor0, notices);
    }
    require_two_points("nk", m.nk, file);
    require_two_points("nl", m.nl, file);
}

void start_up(ModelState& m, const std::string& profile_file) {
    m.neginf = double(-1.0e30f);
    m.damp = 0.5;
    m.outfile = "fa1a.txt";
    m.allocate();
    set_profile(m, read_profile(profile_file), profile_file);
    set_states(m);
    set_initial_guesses(m);
    m.time0 = SECNDS(0.0f);
    build_grids(m);
    set_start_values(m);
}

} // namespace olgui
