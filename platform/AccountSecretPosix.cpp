/*
 * Answers that no seal exists; both calls return nothing, whatever bytes they are given.
 */
#include "platform/AccountSecret.h"

namespace lz {

bool accountSealAvailable() {
    return false;
}

std::optional<std::string> sealForAccount(std::string_view) {
    return std::nullopt;
}

std::optional<std::string> unsealForAccount(std::string_view) {
    return std::nullopt;
}

} // namespace lz
