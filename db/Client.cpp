#include "db/Client.h"

#include "db/ClientLibrary.h"
#include "db/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace lz::db::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
// The engine unloads its character-set library at exit, and that library keeps
// thread-local data: LeakSanitizer's final scan then reads the unloaded
// library's stale thread-local block and crashes. The sanitizer build keeps
// the library loaded for the life of the process.
void keepCharacterSetsLoaded(Firebird::IMaster* m) {
    const char* dir = m->getConfigManager()->getDirectory(Firebird::IConfigManager::DIR_INTL);
    if (dir && *dir)
        dlopen((std::string(dir) + "/libfbintl.so").c_str(), RTLD_LAZY | RTLD_NODELETE);
}
#else
void keepCharacterSetsLoaded(Firebird::IMaster*) {}
#endif

} // namespace

Firebird::IMaster* master() {
    static Firebird::IMaster* m = [] {
        const ClientLibrary& client = processClientLibrary();
        if (!client.masterEntry())
            throw DbError(0, client.problem());
        Firebird::IMaster* made = client.masterEntry()();
        keepCharacterSetsLoaded(made);
        return made;
    }();
    return m;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

Firebird::IProvider* provider() {
    // The dispatcher lives as long as the process; Firebird shuts its plugins
    // down in its own exit handler.
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status() { m_status->dispose(); }

bool Status::failed() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

DbError Status::error() const {
    const intptr_t* v = m_wrapper.getErrors();
    long long code = 0;
    if (v && v[0] == isc_arg_gds)
        code = static_cast<long long>(v[1]);
    std::vector<long long> codes;
    for (const intptr_t* arg = v; arg && *arg != isc_arg_end;) {
        if (arg[0] == isc_arg_gds)
            codes.push_back(static_cast<long long>(arg[1]));
        arg += arg[0] == isc_arg_cstring ? 3 : 2; // a counted string has its length too
    }
    std::array<char, 2048> buffer{};
    util()->formatStatus(buffer.data(), buffer.size() - 1, &m_wrapper);
    // Firebird's messages are ASCII apart from names and values they quote,
    // which on our connections are Windows-1252 bytes.
    const QString text = fromWin1252(buffer.data(), qsizetype(std::strlen(buffer.data())));
    return DbError(code, text.trimmed(), std::move(codes));
}

} // namespace lz::db::detail

namespace lz::db {

bool DbError::concurrentChange() const {
    // An object another attachment has in use stays so as long as that one
    // keeps it, not for a moment: Firebird reports it with a lock conflict.
    constexpr long long ObjectInUse = 335544453;
    if (std::find(m_codes.cbegin(), m_codes.cend(), ObjectInUse) != m_codes.cend())
        return false;
    for (const long long c : m_codes) {
        switch (c) {
        case 335544336: // deadlock
        case 335544345: // lock_conflict
        case 335544349: // no_dup
        case 335544451: // update_conflict
        case 335544665: // unique_key_violation
        case 335544878: // concurrent_transaction
            return true;
        default:
            break;
        }
    }
    return false;
}

bool DbError::connectionLost() const {
    switch (m_code) {
    case 335544721: // network_error
    case 335544726: // net_read_err
    case 335544727: // net_write_err
    case 335544741: // lost_db_connection
    case 335544648: // conn_lost
    case 335544856: // att_shutdown
    case 335544528: // shutdown
    case 335544375: // unavailable
        return true;
    default:
        return false;
    }
}

} // namespace lz::db
