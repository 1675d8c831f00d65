// A fault in the user's input files: the run ends before any computation
// with the message on standard error and exit status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace olgui {

class InputError : public std::runtime_error {
  public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace olgui
