#pragma once

#include <filesystem>
#include <string>

namespace lz {

// Takes the current directory out of the places Windows looks for a library
// named without a folder, for the rest of the process: a program started from
// a folder others can write (a shortcut's working folder, the data folder)
// must not load code planted there. Nothing to do on POSIX, whose loader never
// looks there unless told to.
void restrictLibrarySearch();

// A library the program loads at run time instead of linking it; unloaded when
// destroyed unless kept.
class SharedLibrary {
public:
    using Function = void (*)();

    // Loads the library at `file`. A bare file name is looked for the way the
    // system looks for libraries, never in the current directory (Windows: the
    // program's folder, the system folder, PATH's folders; POSIX: the loader's
    // search path). On failure the result is
    // empty and error() gives the system's reason.
    static SharedLibrary load(const std::filesystem::path& file);

    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    explicit operator bool() const { return m_handle != nullptr; }
    // An exported function, or null when the library has none of that name.
    Function function(const char* name) const;
    // The file the system actually loaded.
    std::filesystem::path file() const;
    // Why the load failed, in the system's words (UTF-8).
    const std::string& error() const { return m_error; }
    // Leaves the library loaded for the rest of the process: libraries that
    // register exit handlers of their own must not go before them.
    void keepLoaded() { m_kept = true; }

private:
    void unload();

    void* m_handle = nullptr;
    bool m_kept = false;
    std::string m_error;
};

} // namespace lz
