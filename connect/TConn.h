#pragma once

#include <QString>

namespace lz {

// One Microsip connection, known by its connection base: a Firebird connection
// string that ends with Microsip's data folder exactly as Microsip stores it.
class TConn {
public:
    QString DB;

    bool operator==(const TConn&) const = default;
};

// The connection base built from a connection's server, protocol and data
// folder: protocol 1 is a named-pipe style base "\\server\folder"; any other
// protocol gives "server:folder", or the folder alone when there is no server.
QString connectionBase(bool protocolIsOne, const QString& server, const QString& folder);

} // namespace lz
