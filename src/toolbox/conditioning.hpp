// How nearly the columns of a square matrix point the same way: the
// condition number of the matrix once every column is scaled to length 1,
// and the combination of columns that comes nearest to cancelling. For a
// Jacobian, a high number says that some unknowns move the equations in
// nearly the same direction, whatever their units.
#pragma once

#include <cstddef>
#include <vector>

namespace olgui {

struct Conditioning {
    double condition = 0;        // largest over smallest singular value; inf when singular
    std::vector<double> weakest; // unit weights of the columns that come nearest to cancelling
};

// `a` holds n x n values row by row. A zero column gives an infinite
// condition and that column alone as the weakest. Throws
// std::invalid_argument when a has not n * n values or n is 0.
Conditioning column_conditioning(std::size_t n, const std::vector<double>& a);

} // namespace olgui
