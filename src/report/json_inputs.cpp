/*
 * Builds the JSON objects that record what a run was given. inputs_json joins the parameters and
 * their sources with the profile, the states, the grids and the command line, while
 * parameters_json gives names and values only. Both read a parameter through the member pointers
 * of parameter_fields, taking the integer one if it is set and the real one otherwise.
 */
#include "report/json_inputs.hpp"

#include "inputs/scenario.hpp"
#include "model/parameter_fields.hpp"

namespace olgui {

namespace {

using json = nlohmann::ordered_json;

// set.keys, parameter_fields and parameter_keys are walked with one index, so the three must list
// the keys in the same order.
json parameter_sources(const Parameters& p, const ParameterSet& set) {
    json keys = json::object();
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        const KeyValue& kv = set.keys[i];
        const ParameterField& f = parameter_fields[i];
        json entry = json::object();
        // What the run used: a key not read keeps the field's 0.
        if (f.integer)
            entry["value"] = p.*f.integer;
        else
            entry["value"] = p.*f.real;
        entry["source"] = source_name(kv.source);
        // For other sources the entry has no line key at all, rather than a line of 0.
        if (kv.source == ValueSource::file || kv.source == ValueSource::left_unset)
            entry["line"] = kv.line;
        keys[std::string(parameter_keys[i].name)] = std::move(entry);
    }
    return {{"file", set.file}, {"keys", std::move(keys)}};
}

template <typename T> json values(const T& a, int32_t n) {
    json out = json::array();
    for (int32_t i = 1; i <= n; ++i) out.push_back(double(a(i)));
    return out;
}

// The sums are formed in double from the stored values, so a row that misses 1 by rounding shows
// it.
json transitions(const Grids& m) {
    json matrix = json::array(), sums = json::array();
    for (int32_t i = 1; i <= ne; ++i) {
        json row = json::array();
        double sum = 0;
        for (int32_t j = 1; j <= ne; ++j) {
            row.push_back(double(m.trans(i, j)));
            sum += double(m.trans(i, j));
        }
        matrix.push_back(std::move(row));
        sums.push_back(sum);
    }
    return {{"matrix", std::move(matrix)}, {"row_sums", std::move(sums)}};
}

// An empty grid has no point 1 to read, so its first and last become 0.
template <typename T> json grid(const T& points, int32_t n, double step) {
    return {{"points", n},
            {"first", n > 0 ? double(points(1)) : 0.0},
            {"last", n > 0 ? double(points(n)) : 0.0},
            {"step", step}};
}

} // namespace

// The loop ends at the first key the scenario does not read, so parameter_fields must hold those
// keys last: a key listed after them would be dropped too.
json parameters_json(const Parameters& p) {
    json out = json::object();
    for (const ParameterField& f : parameter_fields) {
        // The last five keys are read from the file only above scenario 1.
        if (!reads_scenario_keys(p.scen) && parameter_keys[*key_index(f.key)].above_scenario_1)
            break;
        if (f.integer)
            out[std::string(f.key)] = p.*f.integer;
        else
            out[std::string(f.key)] = p.*f.real;
    }
    return out;
}

json inputs_json(const Parameters& p, const Grids& m, const RunInputs& in) {
    json raw = json::array();
    for (const float v : in.raw_profile) raw.push_back(double(v));
    return {
        {"parameters", parameter_sources(p, in.parameters_read)},
        {"profile",
         {{"raw", std::move(raw)}, {"average", m.avgprod}, {"normalised", values(m.ef, nw)}}},
        {"productivities", values(m.prod, ne)},
        {"transitions", transitions(m)},
        {"grids",
         {{"assets", grid(m.kgrid, m.nk, m.kstep)},
          {"effective_labour", grid(m.xgrid, m.nl, m.xstep)},
          {"income", grid(m.ygrid, m.nk, m.ystep)}}},
        {"command_line", in.command_line},
    };
}

} // namespace olgui
