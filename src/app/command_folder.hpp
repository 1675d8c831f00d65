// -C DIR of the commands that read a scenario's files: the command runs as
// if started in DIR, so that every relative name it is given (inputs,
// results, output folders) is read from there, as the plain run reads them.
#pragma once

#include <string>

namespace olgui {

// Makes DIR the working directory; an empty DIR leaves it. Throws
// InputError naming DIR when it cannot be entered.
void enter_command_folder(const std::string& dir);

// `name` as the user would give it from where the command started: under
// DIR when it is relative and DIR was given.
std::string as_named_from_start(const std::string& dir, const std::string& name);

} // namespace olgui
