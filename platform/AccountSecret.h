#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lz {

// A secret sealed by the system for the account the program runs as, so that
// another account, or a copy of the file on another PC, cannot open it: on
// Windows the data protection API (DPAPI) in the user's own scope. POSIX has
// no such store; there the file's own rights keep the secret.

// Whether this system seals secrets for the account at all.
bool accountSealAvailable();

// The sealed bytes of secret, or nothing when the system refuses (or has no
// seal).
std::optional<std::string> sealForAccount(std::string_view secret);

// The secret back, or nothing when the bytes were sealed by another account
// or PC, are damaged, or were never sealed by this program.
std::optional<std::string> unsealForAccount(std::string_view sealed);

} // namespace lz
