#include "platform/AccountSecret.h"

#include <windows.h>

#include <dpapi.h>

#include <limits>

namespace lz {

namespace {

// Binds a sealed secret to this use: a blob another program sealed for the
// same account does not open as a stored password of ours.
constexpr char Purpose[] = "Lumbrazetal passw";

DATA_BLOB blobOf(std::string_view bytes) {
    return DATA_BLOB{static_cast<DWORD>(bytes.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

DATA_BLOB purpose() {
    return blobOf(std::string_view(Purpose, sizeof Purpose - 1));
}

// Takes the system's output into a string and frees it.
std::string taken(DATA_BLOB& out) {
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

} // namespace

bool accountSealAvailable() {
    return true;
}

std::optional<std::string> sealForAccount(std::string_view secret) {
    if (secret.size() > std::numeric_limits<DWORD>::max())
        return std::nullopt;
    DATA_BLOB in = blobOf(secret);
    DATA_BLOB entropy = purpose();
    DATA_BLOB out{};
    // The user's own scope (no CRYPTPROTECT_LOCAL_MACHINE): only this account
    // on this PC opens it; never a prompt on the kiosk's screen.
    if (!CryptProtectData(&in, L"Lumbrazetal", &entropy, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return taken(out);
}

std::optional<std::string> unsealForAccount(std::string_view sealed) {
    if (sealed.empty() || sealed.size() > std::numeric_limits<DWORD>::max())
        return std::nullopt;
    DATA_BLOB in = blobOf(sealed);
    DATA_BLOB entropy = purpose();
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return std::nullopt;
    return taken(out);
}

} // namespace lz
