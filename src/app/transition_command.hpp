// Carries out olgui transition: the two steady states and the path, the
// progress on standard output (or a status line on standard error), the
// documents in OUT after every path iteration, and the exit status.
#pragma once

#include "app/cli.hpp"
#include "app/output_folder.hpp"
#include "model/transition_result.hpp"
#include "report/transition_json.hpp"
#include "solve/transition.hpp"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace olgui {

// 0 when the path converged, 1 when it stopped, 2 on bad input, 3 when the
// tolerance was not met.
int run_transition_command(const CommandLine& cl, std::FILE* out, std::ostream& err,
                           bool err_is_terminal);

// The transition that the command line asks for, without its outputs.
TransitionOptions transition_options(const CommandLine& cl);

// The files of `run` that go before its document, in the order written:
// paths.csv, and of a compensated path compensation.csv and
// compensated_paths.csv.
std::vector<OutputFile> transition_files(const TransitionRun& run);

// The digests the document names of those files.
std::vector<FileDigest> digests_of(const std::vector<OutputFile>& files);

// The document transition.json of `run`, as the command line `cl` names
// the two economies, `seconds` after the start, closing the set of `files`.
std::string transition_document(const TransitionRun& run, const CommandLine& cl, double seconds,
                                const std::vector<FileDigest>& files = {});

} // namespace olgui
