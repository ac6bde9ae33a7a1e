#include "platform/ShellOpen.h"

#include "platform/TextEncoding.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace lz {

namespace {

// The program that opens addresses; tests name a recorder of their own here.
std::string opener() {
    const char* custom = std::getenv("LZ_SHELL_OPENER");
    return custom && *custom ? custom : "xdg-open";
}

} // namespace

bool shellOpen(std::u16string_view text) {
    if (text.empty())
        return false;
    const std::string program = opener();
    std::string address = utf16ToUtf8(text);
    char* argv[] = {const_cast<char*>(program.c_str()), address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the opener whenever it ends, so it never lingers as a zombie; the
    // browser it starts is its own business.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace lz
