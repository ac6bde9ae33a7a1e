/*
 * Asks Windows for the path of the running executable and reads the fixed part of that file's
 * version resource. The version lookup starts from the path, so a failure to get the path raises
 * Error there too, while a missing or unreadable version record gives an empty result.
 */
#include "platform/Program.h"

#include "platform/Error.h"

#include <windows.h>

#include <string>
#include <vector>

namespace lz {

std::filesystem::path programPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            throw Error("No se pudo obtener la ruta del programa (error del sistema " +
                        std::to_string(GetLastError()) + ").");
        }
        // A cut path returns the full buffer size, so only a smaller count is complete: 260 out of
        // 260 means try again with 520.
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<FileVersion> programVersion() {
    const std::wstring path = programPath().wstring();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
        return std::nullopt;
    }
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    // Each 32-bit half packs two parts, high word first: 0x00020005 gives 2 and 5. The info
    // pointer lies inside data, so the numbers are copied out before data goes.
    return FileVersion{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                       HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

} // namespace lz
