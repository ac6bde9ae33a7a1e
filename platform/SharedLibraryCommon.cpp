/*
 * Holds the ownership rules shared by both platforms: a library is unloaded by its last owner
 * unless marked as kept.
 */
#include "platform/SharedLibrary.h"

#include <utility>

namespace lz {

SharedLibrary::~SharedLibrary() {
    if (!m_kept)
        unload();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_kept(other.m_kept),
      m_error(std::move(other.m_error)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (!m_kept)
            unload();
        // The source is left without a handle, so its destructor has nothing to unload.
        m_handle = std::exchange(other.m_handle, nullptr);
        m_kept = other.m_kept;
        m_error = std::move(other.m_error);
    }
    return *this;
}

} // namespace lz
