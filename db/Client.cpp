#include "db/Client.h"

#include "db/Text.h"

#include <array>
#include <cstring>

namespace lz::db::detail {

Firebird::IMaster* master() {
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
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
    std::array<char, 2048> buffer{};
    util()->formatStatus(buffer.data(), buffer.size() - 1, &m_wrapper);
    // Firebird's messages are ASCII apart from names and values they quote,
    // which on our connections are Windows-1252 bytes.
    const QString text = fromWin1252(buffer.data(), qsizetype(std::strlen(buffer.data())));
    return DbError(code, text.trimmed());
}

} // namespace lz::db::detail

namespace lz::db {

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
