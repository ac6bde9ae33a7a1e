#pragma once

// The Firebird client library, loaded at run time: a shop's PC has the client
// that Microsip installed, wherever that put it, and the program must start
// (and say what is missing) without it.

#include "platform/SharedLibrary.h"

#include <firebird/Interface.h>

#include <QString>

#include <filesystem>
#include <vector>

namespace lz {
class Registry;
}

namespace lz::db {

// Where the client library is looked for, in order. A bare file name stands for
// the system's own search.
struct ClientSearch {
    std::vector<std::filesystem::path> places;
    // Windows: whether the registry names a Firebird installation.
    bool installationListed = false;
};

// Windows: "fbclient.dll" beside the program, then in the Firebird installation
// the registry names, then along the system's search path. POSIX: the loader's
// search path.
ClientSearch clientSearch(const std::filesystem::path& programFolder, const Registry& registry);

// The client library from the first place that holds one that loads.
class ClientLibrary {
public:
    using MasterEntry = decltype(&Firebird::fb_get_master_interface);

    explicit ClientLibrary(const ClientSearch& search);

    // Null when no usable client was found; problem() then says why.
    MasterEntry masterEntry() const { return m_entry; }
    // The file loaded, when one was.
    std::filesystem::path file() const { return m_library.file(); }
    // For the operator, in Spanish: what is missing and where the program looked.
    const QString& problem() const { return m_problem; }
    // The client stays for the life of the process: it ends its own threads
    // and plugins in exit handlers of its own.
    void keepLoaded() { m_library.keepLoaded(); }

private:
    SharedLibrary m_library;
    MasterEntry m_entry = nullptr;
    QString m_problem;
};

// The process's client library, looked for at the first call from the
// program's folder and the machine's registry.
const ClientLibrary& processClientLibrary();

} // namespace lz::db
