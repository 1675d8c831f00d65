// The first guesses of a run taken from a finished run's results document:
// the guesses that run would have used next, for a run of the same grids
// and scenario that should not start from the built-in values.
#pragma once

#include "compare/economy.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"

#include <string>

namespace olgui {

// The document's next guesses (results.kbar, nbar, lbar, tau, wmin), once
// the run's own parameters are known. Throws InputError naming the file
// and the reason when it cannot be read, is no results document, lacks a
// guess, or was solved on other grids (nk, kmax, nl, lmax) or in another
// scenario than `run`. A document written while its run went on (killed,
// or still running) holds the guesses of that iteration, not those of a
// run that ended: `warning`, when given, then receives a line that says so.
// `option` names the option that gave the file in the messages.
Guesses start_from_document(const std::string& path, const Parameters& run,
                            std::string* warning = nullptr, const std::string& option = "--start");

// The same from a document already read; the messages name `e.source`.
Guesses start_from_economy(const compare::Economy& e, const Parameters& run,
                           std::string* warning = nullptr, const std::string& option = "--start");

} // namespace olgui
