// The manual page olgui(1), written from the same option table as --help
// so that the two cannot drift apart.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace olgui {

// What the option table does not say: the line under NAME, and the other
// programs to see, each with what it is for.
struct ManPageText {
    std::string summary;
    std::vector<std::pair<std::string, std::string>> see_also;
};

// The page in man(7) markup: the program's description, its options, each
// subcommand with its own, and the footers as the exit statuses.
std::string man_page(const CLI::App& app, const ManPageText& text);

} // namespace olgui
