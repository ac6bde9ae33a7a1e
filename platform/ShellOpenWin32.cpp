/*
 * Hands an address to the Windows shell's "open" verb, with the active window as owner, and turns
 * the shell's numeric answer into a bool.
 */
#include "platform/ShellOpen.h"

#include "platform/Win32Text.h"

#include <windows.h>
#include <shellapi.h>

namespace lz {

bool shellOpen(std::u16string_view address) {
    if (address.empty())
        return false;
    // The view need not end in a null character; this copy does, as c_str() must.
    const std::wstring target = wide(address);
    // ShellExecuteW reports success with a value above 32.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetActiveWindow(), L"open", target.c_str(), nullptr, nullptr, SW_SHOW));
    return result > 32;
}

} // namespace lz
