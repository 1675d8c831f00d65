// Newton's method for a square nonlinear system whose variables must stay
// inside a box.
#pragma once

#include "toolbox/array.hpp"

#include <cstdint>
#include <functional>
#include <iostream>

namespace olgui {

// The system: stores the m function values at x into fx. The solver always
// calls it with m = n, x and fx of extent n.
using SystemFunction =
    std::function<void(int32_t m, int32_t n, Vec<const double> x, Vec<double> fx)>;

// True when some x(i) lies below bnd(i, 1) or above bnd(i, 2); a value on a
// bound is inside.
bool CHECKBOUNDS(int32_t n, Vec<const double> x, Mat<const double> bnd);

// Searches a root of f from x0 inside the box bnd (n x 2: lower bounds in
// column 1, upper bounds in column 2) and stores it, or the last iterate
// when the iteration limit is reached, in x; in that case two warning lines
// go to out. A start outside the box is moved to its nearest point first.
// Every iterate lies in the box, but the difference quotients evaluate f up
// to sqrt(eps) * max(abs(x(j)), 1) beyond the upper bound of x(j).
// Throws std::invalid_argument when an extent does not match n.
void FIXVMN(int32_t n, Vec<const double> x0, Mat<const double> bnd, const SystemFunction& f,
            Vec<double> x, std::ostream& out = std::cout);

} // namespace olgui
