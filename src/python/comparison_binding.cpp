/*
 * Gives Python the comparison of two economies. A results document, read from a path or parsed
 * from text, becomes a ComparedEconomy, and two of these make a Comparison. Its figures can then
 * be read one by one or taken whole as text, CSV or JSON. The row types have no Python class of
 * their own: they are flattened into tuples when asked for.
 */
#include "python/comparison_binding.hpp"

#include "compare/comparison.hpp"
#include "compare/comparison_format.hpp"
#include "compare/economy.hpp"

#include <nlohmann/json.hpp>
#include <pybind11/stl.h>

#include <tuple>

namespace olgui::python {

namespace py = pybind11;

void bind_comparison(py::module_& m) {
    using compare::Comparison;
    py::class_<compare::Economy>(m, "ComparedEconomy")
        .def_readonly("source", &compare::Economy::source);
    py::class_<Comparison>(m, "Comparison")
        .def_readonly("base", &Comparison::base)
        .def_readonly("reform", &Comparison::reform)
        .def_readonly("cev", &Comparison::cev)
        .def_readonly("warnings", &Comparison::warnings)
        .def_property_readonly(
            "rows",
            [](const Comparison& c) {
                // Python unpacks the tuple by position: key, label, base, reform, difference,
                // relative. The list is built anew at each access, so changing it in Python leaves
                // the Comparison as it was.
                std::vector<std::tuple<std::string, std::string, double, double, double, double>>
                    rows;
                for (const compare::Row& r : c.rows)
                    rows.emplace_back(r.key, r.label, r.base, r.reform, r.difference(),
                                      r.relative());
                return rows;
            })
        .def_property_readonly("differing",
                               [](const Comparison& c) {
                                   std::vector<std::tuple<std::string, double, double>> rows;
                                   for (const compare::Difference& d : c.differing)
                                       rows.emplace_back(d.key, d.base, d.reform);
                                   return rows;
                               })
        .def("text", &compare::comparison_text)
        .def("csv", &compare::comparison_csv)
        .def("json", &compare::comparison_json);

    // A results document read from a file or a folder, or given as text.
    m.def("read_document", &compare::read_economy, py::arg("path"));
    m.def(
        "document_economy",
        [](const std::string& text, const std::string& source) {
            // Text that is not JSON throws from parse, and pybind11 raises that as RuntimeError,
            // not as InputError.
            return compare::economy_of(nlohmann::json::parse(text), source);
        },
        py::arg("text"), py::arg("source"));
    m.def("compare", &compare::compare_economies, py::arg("base"), py::arg("reform"));
}

} // namespace olgui::python
