/*
 * Asks the Windows shell for the folder's current path and converts it, giving empty text when the
 * call fails.
 */
#include "platform/SpecialFolders.h"

#include "platform/Win32Text.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <shlobj.h>

namespace lz {

std::u16string specialFolderPath(SpecialFolder folder) {
    wchar_t path[MAX_PATH + 1] = {};
    const int csidl =
        folder == SpecialFolder::CommonAppData ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA;
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    // The array becomes a view that ends at its first null, so the unused tail is left out.
    return fromWide(path);
}

} // namespace lz
