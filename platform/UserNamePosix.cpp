/*
 * Looks up the process's effective user id in the system's user database and returns its login
 * name as UTF-16, raising Error when there is none.
 */
#include "platform/UserName.h"

#include "platform/Error.h"
#include "platform/TextEncoding.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lz {

std::u16string processUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    const int rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null, so the two
    // cases are tested and worded apart.
    if (rc != 0 || found == nullptr) {
        throw Error(rc != 0 ? "No se pudo obtener el nombre del usuario: " +
                                  std::string(std::strerror(rc))
                            : std::string("No se pudo obtener el nombre del usuario: el "
                                          "sistema no conoce al usuario de este proceso."));
    }
    // pw_name points into buffer, so the text is converted before the buffer goes.
    std::u16string name = utf8ToUtf16(found->pw_name);
    return name.substr(0, 254);
}

} // namespace lz
