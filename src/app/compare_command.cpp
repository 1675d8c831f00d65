#include "app/compare_command.hpp"

#include "compare/comparison.hpp"
#include "toolbox/input_error.hpp"

namespace olgui {

int run_compare(const CompareOptions& o, std::ostream& out, std::ostream& err) {
    try {
        const compare::Comparison c = compare::compare_economies(compare::read_economy(o.base),
                                                                 compare::read_economy(o.reform));
        for (const std::string& w : c.warnings) err << "olgui: warning: " << w << '\n';
        out << (o.csv    ? compare::comparison_csv(c)
                : o.json ? compare::comparison_json(c)
                         : compare::comparison_text(c));
        return 0;
    } catch (const InputError& e) {
        err << "olgui: " << e.what() << '\n';
        return 2;
    }
}

} // namespace olgui
