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

// 0 when the path is an equilibrium path (both ends and the path met the
// tolerance, and the path has arrived), 1 when it stopped, 2 on bad input,
// 3 when it is not one.
int run_transition_command(const CommandLine& cl, std::FILE* out, std::ostream& err,
                           bool err_is_terminal);

// The transition that the command line asks for, without its outputs.
TransitionOptions transition_options(const CommandLine& cl);

// The tables written beside the document, in the order written:
// paths.csv, cohorts.csv and, once a compensated path has begun,
// compensation.csv and compensated_paths.csv.
std::vector<OutputFile> transition_tables(const TransitionRun& run);

// The digests the document names of those tables.
std::vector<FileDigest> digests_of(const std::vector<OutputFile>& files);

// The document transition.json of `run`, as the command line `cl` names
// the two economies, `seconds` after the start, closing the set of `files`.
std::string transition_document(const TransitionRun& run, const CommandLine& cl, double seconds,
                                const std::vector<FileDigest>& files = {});

} // namespace olgui
