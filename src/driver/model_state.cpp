#include "driver/model_state.hpp"

namespace olgui {

double ModelState::bytes_needed(int32_t nk, int32_t nl) {
    const double cells = double(nk > 0 ? nk : 0) * double(nl > 0 ? nl : 0) * ne * nages;
    const double household = cells * (3 * sizeof(double) + sizeof(float) + sizeof(int32_t));
    const double others = double(nk > 0 ? nk : 0) * (sizeof(float) + 5 * sizeof(double)) +
                          double(nl > 0 ? nl : 0) * (sizeof(float) + 3 * sizeof(double));
    return household + others;
}

void ModelState::allocate() {
    kgrid.resize({nk});
    xgrid.resize({nl});
    ygrid.resize({nk});
    ef.resize({nw});
    prod.resize({ne});
    trans.resize({ne, ne});

    v.resize({nk, nl, ne, nages});
    copt.resize({nk, nl, ne, nages});
    kopt.resize({nk, nl, ne, nages});
    lopt.resize({nk, nl, ne, nages});
    dist.resize({nk, nl, ne, nages});

    gk.resize({nk});
    gx.resize({nl});
    gy.resize({nk});
    cage.resize({nages});
    kage.resize({nages});
    effage.resize({nw});
    lage.resize({nw});
    uage.resize({nw});
    lages.resize({nw, ne});
    mages.resize({nw, ne});

    kgrid2.resize({nk});
    xgrid2.resize({nl});
    gk2.resize({nk});
    gx2.resize({nl});

    kq.resize({nq});
}

} // namespace olgui
