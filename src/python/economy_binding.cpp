/*
 * Makes the inputs of a scenario from a folder, from two texts or from an earlier economy with
 * changes, and shows them to Python. Each way collects what the readers have to say in a string
 * stream and keeps it as the economy's notices, so nothing need go to standard error. Economies
 * are values: a change makes a new one and leaves its source as it was.
 */
#include "python/economy_binding.hpp"

#include "inputs/parameter_keys.hpp"
#include "model/grids.hpp"
#include "model/parameter_fields.hpp"
#include "model/startup.hpp"
#include "toolbox/text_file.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <filesystem>
#include <sstream>

namespace olgui::python {

namespace py = pybind11;

namespace {

constexpr const char* parameter_name = "Parameter.txt";
constexpr const char* profile_name = "germanprod.txt";

// A profile the grids cannot take is refused with the economy, not at its
// first solve.
void check_profile(const EconomyInputs& in) {
    // These grids serve the check alone and are dropped on return; a refusal leaves as an
    // exception.
    Grids grids(in.par);
    set_profile(grids, in.raw_profile, in.profile_file);
}

// The keys read, under their names, with the values a solve uses.
py::dict parameters_of(const Economy& e) {
    py::dict out;
    const EconomyInputs& in = e.inputs;
    // One index runs through keys, parameter_fields and parameter_keys, so the three tables must
    // keep the same order.
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        if (in.parameters_read.keys[i].source == ValueSource::not_read) continue;
        const ParameterField& f = parameter_fields[i];
        // The dict takes the name as a C string, so the names in the table must end in a null
        // character.
        const char* name = parameter_keys[i].name.data();
        // A field points to an integer or a real member; a null integer pointer selects the real
        // one, and the Python value gets the matching type.
        if (f.integer)
            out[name] = in.par.*f.integer;
        else
            out[name] = in.par.*f.real;
    }
    return out;
}

} // namespace

Economy economy_of_folder(const std::string& folder) {
    namespace fs = std::filesystem;
    // Made absolute so that the messages of the second branch give the full path, whatever the
    // working directory is.
    const fs::path dir = fs::absolute(folder);
    const FileText parameters = read_text_file((dir / parameter_name).string());
    const FileText profile = read_text_file((dir / profile_name).string());
    Economy e;
    std::ostringstream notices;
    if (parameters.status == FileStatus::ok && profile.status == FileStatus::ok) {
        // Named as the command line run in the folder names them.
        InputRequest request;
        request.parameter_file = parameter_name;
        request.profile_file = profile_name;
        e.inputs = economy_from_texts(parameters.text, profile.text, request, notices);
    } else {
        // What is missing or unreadable, as the command line says it.
        InputRequest request;
        request.parameter_file = (dir / parameter_name).string();
        request.profile_file = (dir / profile_name).string();
        // Goes back to the files by their full paths, so that the reader itself reports the one
        // that failed.
        e.inputs = read_economy(request, notices);
    }
    check_profile(e.inputs);
    e.notices = notices.str();
    return e;
}

Economy economy_of_texts(std::string parameters, std::string profile) {
    Economy e;
    std::ostringstream notices;
    InputRequest request;
    request.parameter_file = "parameters";
    request.profile_file = "profile";
    e.inputs = economy_from_texts(std::move(parameters), std::move(profile), request, notices);
    check_profile(e.inputs);
    e.notices = notices.str();
    return e;
}

Economy economy_with(const Economy& e, const std::vector<std::string>& sets) {
    std::vector<Override> changes;
    for (const std::string& set : sets) changes.push_back(parse_override(set));
    std::ostringstream notices;
    Economy out;
    // e.inputs already holds the earlier changes, so just the new ones are applied. With A=1 in
    // e.sets and A=2 given, A=2 is applied here and out.sets becomes A=1, A=2.
    out.inputs = with_changes(e.inputs, changes, notices);
    out.sets = e.sets;
    out.sets.insert(out.sets.end(), sets.begin(), sets.end());
    // The notices of these changes alone; those of `e` stay with `e`.
    out.notices = notices.str();
    return out;
}

void bind_economy(py::module_& m) {
    py::class_<Economy>(m, "EconomyInputs")
        .def_property_readonly("parameters", &parameters_of)
        .def_property_readonly("profile",
                               [](const Economy& e) {
                                   // A fresh array of nw floats, filled by copying, so writing to
                                   // it in Python does not touch the economy. raw_profile must not
                                   // hold more than nw values, or the copy would run past the end.
                                   py::array_t<float> out(nw);
                                   std::copy(e.inputs.raw_profile.begin(),
                                             e.inputs.raw_profile.end(), out.mutable_data());
                                   return out;
                               })
        .def_readonly("sets", &Economy::sets)
        .def_readonly("notices", &Economy::notices);
    m.def("economy_of_folder", &economy_of_folder, py::arg("folder"));
    m.def("economy_of_texts", &economy_of_texts, py::arg("parameters"), py::arg("profile"));
    m.def("economy_with", &economy_with, py::arg("economy"), py::arg("sets"));
    m.def("parameter_keys", [] {
        std::vector<std::string> keys;
        for (const ParameterKey& k : parameter_keys) keys.emplace_back(k.name);
        return keys;
    });
    m.def("nearest_key", [](const std::string& name) { return std::string(nearest_key(name)); });
}

} // namespace olgui::python
