// Loaded before the program (LD_PRELOAD), it makes a folder look like a share
// that stopped answering: listing a folder whose path holds "carpeta-colgada",
// or the one folder LZ_STUCK_FOLDER names exactly, never returns.
// LZ_STUCK_MARK names a file made when a listing gets stuck.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool sameFolder(const char* a, const char* b) {
    std::size_t n = std::strlen(a), m = std::strlen(b);
    while (n > 1 && a[n - 1] == '/')
        --n;
    while (m > 1 && b[m - 1] == '/')
        --m;
    return n == m && std::strncmp(a, b, n) == 0;
}

bool stuck(const char* name) {
    const char* folder = std::getenv("LZ_STUCK_FOLDER");
    return std::strstr(name, "carpeta-colgada") || (folder && *folder && sameFolder(name, folder));
}

} // namespace

extern "C" DIR* opendir(const char* name) {
    using Open = DIR* (*)(const char*);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "opendir"));
    if (stuck(name)) {
        if (const char* mark = std::getenv("LZ_STUCK_MARK")) {
            const int fd = open(mark, O_WRONLY | O_CREAT, 0600);
            if (fd >= 0)
                close(fd);
        }
        for (;;)
            pause();
    }
    return real(name);
}
