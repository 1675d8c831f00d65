// Every toolbox routine that takes arrays with their sizes throws when an
// array is shorter or longer than its size says, before touching it: with
// the index checks of the sanitizer build, a missing check aborts instead.
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace olgui {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The call builds its own arrays each time it runs.
struct Mismatch {
    std::string name;
    std::function<void()> call;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const Mismatch& c, std::ostream* os) {
    *os << c.name;
}

class ExtentChecks : public ::testing::TestWithParam<Mismatch> {};

TEST_P(ExtentChecks, Throw) {
    // The arrays are built inside the call too, but a failed allocation throws std::bad_alloc,
    // which does not count as the expected exception.
    EXPECT_THROW(GetParam().call(), std::invalid_argument);
}

// The value 0.5 lies inside the bounds of unit_box, so in the CHECKBOUNDS cases that use that box
// only the extents are wrong.
Array<double, 1> v(int32_t n) {
    return Array<double, 1>({n}, 0.5);
}
// With two columns each row sums to 1, so m(2, 2) also serves as a transition matrix for MARKOVTP.
Array<double, 2> m(int32_t rows, int32_t cols) {
    return Array<double, 2>({rows, cols}, 0.5);
}

// n x 2 with the bounds 0 and 1.
Array<double, 2> unit_box(int32_t n) {
    Array<double, 2> b({n, 2}, 0.0);
    for (int32_t i = 1; i <= n; ++i) b(i, 2) = 1.0;
    return b;
}

// Holds no check of its own, so the exception a case expects has to come from the routine that was
// handed this function.
const SystemFunction identity = [](int32_t, int32_t n, Vec<const double> x, Vec<double> fx) {
    for (int32_t i = 1; i <= n; ++i) fx(i) = x(i);
};

// Apart from n, each parameter is an extent of one array: the length of x0, the rows and columns
// of bnd, the length of x. In fixvmn(3, 3, 2, 2, 3) only the 2 rows of bnd disagree with n = 3.
// The temporary v(x0) lives until the whole call has ended, so its view stays valid throughout.
void fixvmn(int32_t n, int32_t x0, int32_t rows, int32_t cols, int32_t x) {
    Array<double, 2> bnd = m(rows, cols);
    Array<double, 1> out = v(x);
    FIXVMN(n, v(x0).view(), bnd.view(), identity, out.view());
}

// The box comes from unit_box and so has two columns in every case; only its number of rows can be
// wrong here.
void fixvmn_result(int32_t n, int32_t x0, int32_t rows, int32_t x) {
    Array<double, 1> out = v(x);
    FIXVMN_RESULT(n, v(x0).view(), unit_box(rows).view(), identity, out.view());
}

// The sizes the routine is told, T and n, are kept apart from the extents of p and s, so that a
// case can set one against the other.
void markovtp(int32_t T, int32_t n, int32_t rows, int32_t cols, int32_t s_extent) {
    Array<double, 2> p = m(rows, cols);
    Array<int32_t, 1> s({s_extent});
    UniformGenerator rng;
    MARKOVTP(T, n, p.view(), 1, s.view(), rng);
}

// Calls the overload that takes an array in place of the generator. P is 2 x 2 and s has T
// elements, so u alone can be off, as with 9 elements for T = 10.
void markovtp_given(int32_t T, int32_t u_extent) {
    Array<double, 2> p = m(2, 2);
    Array<int32_t, 1> s({T});
    MARKOVTP(T, 2, p.view(), 1, s.view(), v(u_extent).view());
}

// The lambdas capture nothing and build their arrays only when a test runs, not when the cases are
// registered. Two cases concern the size itself: SEQAD with 0 points and MARKOVTP with T = -1,
// where the arrays are empty. The last argument turns each name into the test's suffix, as in
// Routines/ExtentChecks.Throw/SEQAD_x_short.
INSTANTIATE_TEST_SUITE_P(
    Routines, ExtentChecks,
    ::testing::Values(
        Mismatch{"SEQAD_x_short", [] { SEQAD(0.0, 1.0, 5, v(4).view()); }},
        Mismatch{"SEQAD_no_point", [] { SEQAD(0.0, 1.0, 0, v(0).view()); }},
        Mismatch{"CHECKBOUNDS_x_short", [] { CHECKBOUNDS(3, v(2).view(), unit_box(3).view()); }},
        Mismatch{"CHECKBOUNDS_bnd_short", [] { CHECKBOUNDS(3, v(3).view(), unit_box(2).view()); }},
        Mismatch{"CHECKBOUNDS_bnd_one_column", [] { CHECKBOUNDS(3, v(3).view(), m(3, 1).view()); }},
        Mismatch{"FIXVMN_x0_short", [] { fixvmn(3, 2, 3, 2, 3); }},
        Mismatch{"FIXVMN_bnd_short", [] { fixvmn(3, 3, 2, 2, 3); }},
        Mismatch{"FIXVMN_bnd_three_columns", [] { fixvmn(3, 3, 3, 3, 3); }},
        Mismatch{"FIXVMN_x_long", [] { fixvmn(3, 3, 3, 2, 4); }},
        Mismatch{"FIXVMN_RESULT_x0_long", [] { fixvmn_result(2, 3, 2, 2); }},
        Mismatch{"FIXVMN_RESULT_bnd_short", [] { fixvmn_result(2, 2, 1, 2); }},
        Mismatch{"FIXVMN_RESULT_x_short", [] { fixvmn_result(2, 2, 2, 1); }},
        Mismatch{"HPFILTER_y_short",
                 [] {
                     Array<double, 1> c = v(10);
                     HPFILTER(10, v(9).view(), 1600.0, c.view());
                 }},
        Mismatch{"HPFILTER_c_short",
                 [] {
                     Array<double, 1> c = v(9);
                     HPFILTER(10, v(10).view(), 1600.0, c.view());
                 }},
        Mismatch{"CORRX_X_few_rows",
                 [] {
                     Array<double, 2> r = m(2, 2);
                     CORRX(5, 2, m(4, 2).view(), r.view());
                 }},
        Mismatch{"CORRX_X_few_columns",
                 [] {
                     // R is 3 x 3 to suit the 3 columns asked for, which leaves the 2 columns of X
                     // as the only mismatch.
                     Array<double, 2> r = m(3, 3);
                     CORRX(5, 3, m(5, 2).view(), r.view());
                 }},
        Mismatch{"CORRX_R_small",
                 [] {
                     // Here X is right at 5 x 3 and R is too small in both directions.
                     Array<double, 2> r = m(2, 2);
                     CORRX(5, 3, m(5, 3).view(), r.view());
                 }},
        Mismatch{"MARKOVAR_y_short",
                 [] {
                     Array<double, 1> y = v(4);
                     Array<double, 2> p = m(5, 5);
                     MARKOVAR(3.0, 5, 0.9, 0.1, y.view(), p.view());
                 }},
        Mismatch{"MARKOVAR_P_few_rows",
                 [] {
                     Array<double, 1> y = v(5);
                     Array<double, 2> p = m(4, 5);
                     MARKOVAR(3.0, 5, 0.9, 0.1, y.view(), p.view());
                 }},
        Mismatch{"MARKOVAR_P_few_columns",
                 [] {
                     Array<double, 1> y = v(5);
                     Array<double, 2> p = m(5, 4);
                     MARKOVAR(3.0, 5, 0.9, 0.1, y.view(), p.view());
                 }},
        Mismatch{"MARKOVTP_s_short", [] { markovtp(10, 2, 2, 2, 9); }},
        Mismatch{"MARKOVTP_P_few_rows", [] { markovtp(10, 3, 2, 3, 10); }},
        Mismatch{"MARKOVTP_P_few_columns", [] { markovtp(10, 3, 3, 2, 10); }},
        Mismatch{"MARKOVTP_negative_T", [] { markovtp(-1, 2, 2, 2, 0); }},
        Mismatch{"MARKOVTP_u_short", [] { markovtp_given(10, 9); }}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace olgui
