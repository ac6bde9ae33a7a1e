/*
 * Implements the library wrapper on the dynamic loader, which counts references: unloading gives
 * back one and the code stays mapped while others remain.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace lz {

void restrictLibrarySearch() {}

SharedLibrary SharedLibrary::load(const std::filesystem::path& file) {
    SharedLibrary library;
    // Global, as a library linked in would be: plugins it loads may look its
    // symbols up.
    library.m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    // dlerror is read straight after the failure, since a later loader call could replace or clear
    // the message.
    if (!library.m_handle) {
        const char* reason = dlerror();
        library.m_error = reason ? reason : "el sistema no pudo cargar la biblioteca";
    }
    return library;
}

void SharedLibrary::unload() {
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

SharedLibrary::Function SharedLibrary::function(const char* name) const {
    if (!m_handle)
        return nullptr;
    return reinterpret_cast<Function>(dlsym(m_handle, name));
}

std::filesystem::path SharedLibrary::file() const {
    link_map* map = nullptr;
    // The link map belongs to the loader; its name is copied into the returned path.
    if (!m_handle || dlinfo(m_handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    return map->l_name;
}

} // namespace lz
