// Which saving choice the households have: the points of the asset grid,
// or any assets between 0 and kmax, with the next value and the mass read
// between the two points around them. One of the options that change a
// run's results, recorded with them.
#pragma once

#include <optional>
#include <string_view>

namespace olgui {

enum class AssetChoice { grid, continuous };

inline const char* asset_choice_name(AssetChoice a) {
    return a == AssetChoice::continuous ? "continuous" : "grid";
}

// The model a name stands for; none for a name of no model.
inline std::optional<AssetChoice> parse_asset_choice(std::string_view name) {
    if (name == "grid") return AssetChoice::grid;
    if (name == "continuous") return AssetChoice::continuous;
    return std::nullopt;
}

} // namespace olgui
