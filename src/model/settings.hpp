// How a run is carried out, as opposed to what it computes: none of these
// changes a single number of the results.
#pragma once

#include "toolbox/fixpmn_settings.hpp"

#include <cstdint>
#include <stdexcept>

namespace olgui {

// Asked from outside whether a solve should stop (Ctrl-C in an interpreter
// that runs it), on the solving thread, between the steps of a solve where
// nothing is half done.
class StopRequest {
  public:
    virtual bool requested() = 0;

  protected:
    ~StopRequest() = default;
};

// A solve ended because its StopRequest asked for it.
class SolveInterrupted : public std::runtime_error {
  public:
    SolveInterrupted() : std::runtime_error("the solve was interrupted") {}
};

struct Settings {
    int32_t threads = 0;          // 0: as many as the machine offers
    bool fast_counts = true;      // grid positions from the spacing, not by scanning
    bool retirees_once = true;    // solve one retiree column per age and copy it
    bool workers_once = true;     // solve one column per employed state and copy it
    bool skip_empty_cells = true; // pass over cells that add nothing to the distribution
    bool hours_ahead = true; // on several threads, root searches of an age while the one above runs
    FixpmnSettings fixpmn;
    StopRequest* stop = nullptr; // none: a solve runs to its end
};

// Throws SolveInterrupted when the solve has been asked to stop.
inline void check_stop(const Settings& settings) {
    if (settings.stop != nullptr && settings.stop->requested()) throw SolveInterrupted();
}

// Work counters of a run, for the benchmarks.
struct WorkCounters {
    int64_t foc_evaluations = 0;
    int64_t root_searches = 0;
    int64_t searches_at_limit = 0;    // ran all their steps, or would have
    int64_t searches_cut = 0;         // ended early on a repeated iterate
    int64_t evaluations_at_limit = 0; // of the hours condition in such searches
    int64_t steps_taken = 0;
    int64_t cells_searched_again = 0; // after a wrong guess of where to start
    int64_t flat_checks = 0;          // ranges on which the hours condition was tried as constant
    int64_t searches_found_ahead = 0; // root searches made before their cell came up, and used

    void add(const WorkCounters& o) {
        foc_evaluations += o.foc_evaluations;
        root_searches += o.root_searches;
        searches_at_limit += o.searches_at_limit;
        searches_cut += o.searches_cut;
        evaluations_at_limit += o.evaluations_at_limit;
        steps_taken += o.steps_taken;
        flat_checks += o.flat_checks;
        cells_searched_again += o.cells_searched_again;
        searches_found_ahead += o.searches_found_ahead;
    }
};

} // namespace olgui
