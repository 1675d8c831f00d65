/*
 * Reads two results documents, compares them and prints one table, turning failures into exit
 * statuses. Options are checked first, then both documents are read and compared; a refinement, if
 * asked for, adds its result to the comparison before anything is formatted. Only the table goes
 * to out, so that it can be piped.
 */
#include "app/compare_command.hpp"

#include "app/latex_file.hpp"
#include "app/refine.hpp"
#include "app/thread_count.hpp"
#include "compare/comparison_format.hpp"
#include "report/json_results.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"

#include <new>

namespace olgui {

// The reader of the documents knows the layout the runs write.
static_assert(compare::newest_format_version == results_format_version);

int run_compare(const CompareOptions& o, std::ostream& out, std::ostream& err) {
    try {
        // An unusable path ends the command with status 2 before either document is read.
        if (!o.latex.empty()) check_latex_file(o.latex);
        const compare::Economy base = compare::read_economy(o.base);
        const compare::Economy reform = compare::read_economy(o.reform);
        compare::Comparison c = compare::compare_economies(base, reform);
        for (const std::string& w : c.warnings) err << "olgui: warning: " << w << '\n';
        if (o.refine) {
            const ThreadCount threads = run_threads(o.threads);
            err << threads.warning;
            c.refined = refine(base, reform, threads.threads, err);
        }
        // csv is tested first, so it wins when both flags are set.
        out << (o.csv    ? compare::comparison_csv(c)
                : o.json ? compare::comparison_json(c)
                         : compare::comparison_text(c));
        // The table is already in out by now, so a failed write returns 1 without losing it.
        if (!o.latex.empty()) write_latex_file(o.latex, compare::comparison_latex(c));
        return 0;
    } catch (const InputError& e) {
        err << "olgui: " << e.what() << '\n';
        return 2;
    } catch (const FileWriteError& e) {
        err << "olgui: " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // This handler must stand before the one for std::exception, from which bad_alloc derives.
        err << "olgui: --refine: not enough memory for the finer grids\n";
        return 2;
    } catch (const std::exception& e) {
        err << "olgui: --refine: a solve stopped: " << e.what() << '\n';
        return 1;
    }
}

} // namespace olgui
