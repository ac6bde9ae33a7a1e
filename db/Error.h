#pragma once

#include "platform/Error.h"

#include <QString>

#include <vector>

namespace lz::db {

// A failure reported by Firebird: the first code of its status vector and the
// formatted message. Firebird words its messages in English: what() puts a
// Spanish sentence with the code before them, since a box may show it as it is.
class DbError : public lz::Error {
public:
    DbError(long long code, const QString& message, std::vector<long long> codes = {})
        : lz::Error(personText(code, message)), m_code(code), m_codes(std::move(codes)),
          m_message(message) {}
    long long code() const { return m_code; }
    // Every code of the status vector, the first one included.
    const std::vector<long long>& codes() const { return m_codes; }
    // Firebird's own text, or ours when the failure has no code.
    QString message() const { return m_message; }
    // True for the codes Firebird gives when the link to the server is gone
    // (server restarted, network down), so that attaching again may help.
    bool connectionLost() const;
    // True when another transaction was changing the same rows or metadata at
    // the time (a lock or update conflict, a deadlock, a duplicate key): once
    // that one ends, the outcome may be different. Not an object in use.
    bool concurrentChange() const;

private:
    static std::string personText(long long code, const QString& message) {
        if (code == 0)
            return message.toStdString();
        return QStringLiteral("La base de datos respondió con el error %1:\r%2")
            .arg(code)
            .arg(message)
            .toStdString();
    }

    long long m_code;
    std::vector<long long> m_codes;
    QString m_message;
};

// A failure of the access layer itself (wrong use, bad conversion).
inline lz::Error usageError(const QString& message) { return lz::Error(message.toStdString()); }

} // namespace lz::db
