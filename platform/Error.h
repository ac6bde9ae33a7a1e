#pragma once

#include <stdexcept>
#include <string>

namespace lz {

// The one error type every failure of the system is raised as. The message is
// UTF-8 text meant for the operator. Anything not derived from it (bad_alloc,
// logic errors) is a bug and is left to propagate.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace lz
