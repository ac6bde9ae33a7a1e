#pragma once

#include "platform/Error.h"

#include <QString>

namespace lz::db {

// A failure reported by Firebird: the first code of its status vector and the
// formatted message.
class DbError : public lz::Error {
public:
    DbError(long long code, const QString& message)
        : lz::Error(message.toStdString()), m_code(code) {}
    long long code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }
    // True for the codes Firebird gives when the link to the server is gone
    // (server restarted, network down), so that attaching again may help.
    bool connectionLost() const;

private:
    long long m_code;
};

// A failure of the access layer itself (wrong use, bad conversion).
inline lz::Error usageError(const QString& message) { return lz::Error(message.toStdString()); }

} // namespace lz::db
