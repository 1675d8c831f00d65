// Statistics of time series: the Hodrick-Prescott filter and the table of
// standard deviations and correlations of several series.
#pragma once

#include "toolbox/array.hpp"

#include <cstdint>

namespace olgui {

// Stores in c the deviations of the series y (length n) from its
// Hodrick-Prescott trend with smoothing parameter lambda. A series of one
// or two values is its own trend (c = 0). Up to lambda = 1e6 the trend is
// solved for, with a rounding error of up to about lambda * eps *
// max abs(y); above, the cycle is solved for, with an error that does not
// grow with lambda, and lambda = inf gives y less its least-squares line.
// With a negative lambda the filter matrix may not be positive definite;
// c is then NaN. c may be the array y. Throws std::invalid_argument when
// an extent does not match n.
void HPFILTER(int32_t n, Vec<const double> y, double lambda, Vec<double> c);

// X is n x m, one series of n observations per column. Stores in R(j, j)
// the standard deviation of series j (divisor n - 1) and in R(j, k), j < k,
// the correlation of series j and k; the elements below the diagonal keep
// what the caller put there.
// Throws std::invalid_argument when n < 2 or an extent does not match n or
// m.
void CORRX(int32_t n, int32_t m, Mat<const double> X, Mat<double> R);

} // namespace olgui
