#include "python/economy_binding.hpp"

#include "inputs/parameter_keys.hpp"
#include "model/grids.hpp"
#include "model/parameter_fields.hpp"
#include "model/startup.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <filesystem>
#include <sstream>

namespace olgui::python {

namespace py = pybind11;

EconomyInputs read_inputs(const std::string& folder, const std::vector<std::string>& sets) {
    namespace fs = std::filesystem;
    EconomyInputs in;
    const fs::path dir = fs::absolute(folder);
    in.parameter_file = (dir / "Parameter.txt").string();
    in.profile_file = (dir / "germanprod.txt").string();
    in.sets = sets;
    std::vector<Override> overrides;
    for (const std::string& set : sets) overrides.push_back(parse_override(set));
    std::ostringstream notices;
    read_parameters(in.par, in.read, {in.parameter_file, overrides, false, {}}, notices);
    read_profile_file(in.raw_profile, in.profile_file, false, notices);
    // A profile the grids cannot take is refused with the economy, not at
    // its first solve.
    Grids grids(in.par);
    set_profile(grids, in.raw_profile, in.profile_file);
    in.notices = notices.str();
    return in;
}

namespace {

// The keys read, under their names, with the values the run uses.
py::dict parameters_of(const EconomyInputs& in) {
    py::dict out;
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        if (in.read.keys[i].source == ValueSource::not_read) continue;
        const ParameterField& f = parameter_fields[i];
        const char* name = parameter_keys[i].name.data();
        if (f.integer)
            out[name] = in.par.*f.integer;
        else
            out[name] = in.par.*f.real;
    }
    return out;
}

} // namespace

void bind_economy(py::module_& m) {
    py::class_<EconomyInputs>(m, "EconomyInputs")
        .def_property_readonly("parameters", &parameters_of)
        .def_property_readonly("profile",
                               [](const EconomyInputs& in) {
                                   py::array_t<float> out(nw);
                                   std::copy(in.raw_profile.begin(), in.raw_profile.end(),
                                             out.mutable_data());
                                   return out;
                               })
        .def_readonly("sets", &EconomyInputs::sets)
        .def_readonly("notices", &EconomyInputs::notices)
        .def_readonly("parameter_file", &EconomyInputs::parameter_file)
        .def_readonly("profile_file", &EconomyInputs::profile_file);
    m.def("read_inputs", &read_inputs, py::arg("folder"), py::arg("sets"));
    m.def("parameter_keys", [] {
        std::vector<std::string> keys;
        for (const ParameterKey& k : parameter_keys) keys.emplace_back(k.name);
        return keys;
    });
}

} // namespace olgui::python
