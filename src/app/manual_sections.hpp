// The sections of the manual pages that no option table holds: the
// environment variables a program reads, the files it reads and writes,
// and examples of its command lines.
#pragma once

#include "app/man_page.hpp"

namespace olgui {

// Those of olgui(1).
ManPageText olgui_manual_text();

// Those of olgui-sweep-mpi(1).
ManPageText mpi_sweep_manual_text();

} // namespace olgui
