// The manual page olgui(1), written from the same option table as --help
// so that the two cannot drift apart.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace olgui {

// The page in man(7) markup: the program's description, its options, each
// subcommand with its own, and the footers as the exit statuses.
std::string man_page(const CLI::App& app);

} // namespace olgui
