/*
 * Asks Windows for the current user's name and raises Error with the system's error code when the
 * call fails.
 */
#include "platform/UserName.h"

#include "platform/Error.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <string>

namespace lz {

std::u16string processUserName() {
    wchar_t name[255];
    // Counts the terminator too, which leaves 254 characters for the name.
    DWORD size = 255;
    if (!GetUserNameW(name, &size)) {
        throw Error("No se pudo obtener el nombre del usuario de Windows (error del sistema " +
                    std::to_string(GetLastError()) + ").");
    }
    return fromWide(name);
}

} // namespace lz
