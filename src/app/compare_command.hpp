// Carries out olgui compare: the table on standard output, warnings and
// errors on standard error, and the exit status.
#pragma once

#include "app/cli.hpp"

#include <ostream>

namespace olgui {

// 0 when compared, 1 when a --refine solve stopped, 2 when a document
// cannot be read or interpreted or the economies cannot be compared.
int run_compare(const CompareOptions& o, std::ostream& out, std::ostream& err);

} // namespace olgui
