#include "platform/UserName.h"

#include "platform/Error.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <string>

namespace lz {

std::u16string processUserName() {
    wchar_t name[255];
    DWORD size = 255;
    if (!GetUserNameW(name, &size)) {
        throw Error("Unable to get the user name: system error " + std::to_string(GetLastError()));
    }
    return fromWide(name);
}

} // namespace lz
