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

// A term of a section and what is said of it.
using ManPageEntries = std::vector<std::pair<std::string, std::string>>;

// What the option table does not say: the line under NAME, the other
// programs to see, each with what it is for, and the sections ENVIRONMENT
// (variables), FILES and EXAMPLES (command lines); an empty one is left out.
struct ManPageText {
    std::string summary;
    ManPageEntries see_also;
    ManPageEntries environment = {}, files = {}, examples = {};
};

// The page in man(7) markup: the program's description, its options, each
// subcommand with its own, the footers as the exit statuses, then the
// environment, the files, the examples and the programs to see.
std::string man_page(const CLI::App& app, const ManPageText& text);

} // namespace olgui
