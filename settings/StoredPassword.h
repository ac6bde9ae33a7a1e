#pragma once

#include <QString>

#include <optional>

namespace lz {

// The form the settings key "passw" holds the operator's password in. Where
// the system seals secrets for the account (Windows' DPAPI) it is the sealed
// bytes in Base64 after the prefix "dpapi:", which no Base64 text starts with;
// elsewhere (the Linux package keeps the file to its group) the password's
// Base64, as it always was. Every reader and writer of "passw" goes through
// these two.

// The text to write for password; an empty password stays empty. Raises
// lz::Error, in Spanish, when the system refuses to seal it: the password is
// never written in a weaker form instead.
QString encodeStoredPassword(const QString& password);

// The password a stored text holds: a sealed one opened for this account, an
// older Base64 one read as before. Nothing when it is sealed but does not open
// here (a file copied from another PC or account, or damaged): there is no
// usable stored password.
std::optional<QString> decodeStoredPassword(const QString& stored);

} // namespace lz
