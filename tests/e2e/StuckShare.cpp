// Loaded before the program (LD_PRELOAD), it makes a folder look like a share
// that stopped answering: listing a folder whose path holds "carpeta-colgada"
// never returns. LZ_STUCK_MARK names a file made when a listing gets stuck.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" DIR* opendir(const char* name) {
    using Open = DIR* (*)(const char*);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "opendir"));
    if (std::strstr(name, "carpeta-colgada")) {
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
