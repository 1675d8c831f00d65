// Small routines of the toolbox: an equally spaced sequence, the run-time
// text, the machine epsilon, and (clock.hpp) the clock and date stamp.
#pragma once

#include "toolbox/array.hpp"
#include "toolbox/clock.hpp"

#include <cstdint>
#include <string>

namespace olgui {

// x(1) = start, then each element the previous one plus step: rounding
// accumulates along the sequence. Throws std::invalid_argument when n < 1
// or x is not of extent n.
void SEQAD(double start, double step, int32_t n, Vec<double> x);

// Days, hours, minutes and seconds of t as a 256-character text, in single
// precision throughout. A t of 0 or less becomes 1.0, in the caller's
// variable too.
void ELAPSEDTIME(float& t, std::string& text);

// Found by halving: 2^-52 in IEEE double precision.
double DMACHEPS();

} // namespace olgui
