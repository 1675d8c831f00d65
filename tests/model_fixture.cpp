#include "model_fixture.hpp"

#include "driver/calibration.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

namespace olgui::testing {

ModelState small_model(int32_t nk, int32_t nl) {
    ModelState m;
    m.nk = nk;
    m.nl = nl;
    m.b = 0.99;
    m.s = 2.0;
    m.gam0 = 0.1;
    m.gam1 = 10.0;
    m.alp = 0.36;
    m.del = 0.06;
    m.theta = 0.6;
    m.varw = 0.2;
    m.varb = 0.4;
    m.vartr = 0.02;
    m.ur = 0.1;
    m.kmax = nk - 1;
    m.lmax = 0.75; // xgrid(nl) lies below xmax
    m.scen = 1;
    m.neginf = double(-1.0e30f);
    m.damp = 0.5;
    m.outfile = "fa1a.txt";
    m.settings.threads = 1;
    m.allocate();

    // A hump-shaped profile with its peak at age 25.
    std::array<float, 40> raw;
    for (int32_t i = 1; i <= 40; ++i)
        raw[i - 1] = static_cast<float>(0.6 + 0.04 * i - 0.0008 * i * i);
    set_profile(m, raw, "profile");
    set_states(m);
    set_initial_guesses(m);
    build_grids(m);
    set_start_values(m);
    m.time0 = 1.0e9f; // the clock never reaches it

    m.q = 1;
    m.r = 0.02;
    m.w = 1.5;
    m.pen = 0.3;
    m.gtr = 0.01;
    m.wmin = 0.2;
    return m;
}

void fill_policies(ModelState& m) {
    for (int32_t it = 1; it <= ModelState::nages; ++it)
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
            for (int32_t il = 1; il <= m.nl; ++il)
                for (int32_t ia = 1; ia <= m.nk; ++ia) {
                    m.copt(ia, il, ie, it) =
                        static_cast<float>(0.2 + 0.1 * ia + 0.05 * il + 0.01 * ie + 0.002 * it);
                    m.kopt(ia, il, ie, it) = 1 + (ia + 2 * il + ie + it) % m.nk;
                    const bool works = ie > 1 && it <= ModelState::nw;
                    m.lopt(ia, il, ie, it) = works ? m.lmax * ((ia + il + ie + it) % 5) / 4 : 0;
                }
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie) m.v(1, 1, ie, 1) = -10.0 - ie;
}

void set_exact_transitions(ModelState& m) {
    const float rows[ModelState::ne][ModelState::ne] = {
        {0.5f, 0.25f, 0.25f, 0.0f, 0.0f},    {0.125f, 0.5f, 0.25f, 0.125f, 0.0f},
        {0.125f, 0.25f, 0.5f, 0.125f, 0.0f}, {0.125f, 0.0f, 0.25f, 0.5f, 0.125f},
        {0.125f, 0.0f, 0.0f, 0.375f, 0.5f},
    };
    for (int32_t i = 1; i <= ModelState::ne; ++i)
        for (int32_t j = 1; j <= ModelState::ne; ++j) m.trans(i, j) = rows[i - 1][j - 1];
}

double hours_for_labour(const ModelState& m, int32_t it, int32_t ie, double x) {
    const double pe = double(m.prod(ie)) * double(m.ef(it));
    double up = x / pe, down = up;
    for (int i = 0; i < 64; ++i) {
        if (pe * up == x) return up;
        if (pe * down == x) return down;
        up = std::nextafter(up, HUGE_VAL);
        down = std::nextafter(down, -HUGE_VAL);
    }
    return std::nan("");
}

CapturedConsole::CapturedConsole() : stream_(open_memstream(&buf_, &size_)) {}

CapturedConsole::~CapturedConsole() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(buf_);
}

std::string CapturedConsole::text() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    return std::string(buf_, size_);
}

} // namespace olgui::testing
