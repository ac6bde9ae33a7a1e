#pragma once

#include "connect/TConn.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lz {

class Registry;

// One connection the setup dialog offers: the name the operator sees and the
// settings store (key "Conexion"), and its connection.
struct ConnectionEntry {
    QString name;
    TConn conn;

    bool operator==(const ConnectionEntry&) const = default;
};

struct DiscoveryResult {
    std::vector<ConnectionEntry> connections;
    // The Microsip user name, or none.
    std::optional<QString> userName;
    // The name of the connection last used in the Microsip launcher bar, or empty.
    QString lastConnection;
    // The machine's and the user's "ProgramData.xml".
    QString fProgData;
    QString fLocalData;
    // When reading the XML source failed: the text the dialog shows in its
    // information box titled "Aviso del sistema"; otherwise empty.
    QString message;
};

// Where discovery looks. system() gives the machine's own places.
struct DiscoverySources {
    QString commonAppData;
    QString localAppData;
    std::function<QString()> userName; // raises lz::Error when there is none
    const Registry* registry = nullptr;

    static DiscoverySources system();
};

// Reads Microsip's connections, user name and last-used connection from the
// machine's "ProgramData.xml" when it exists, otherwise from the registry.
// Reads only; never writes either source.
//
// Settled here: a registry connection whose key does not open, or whose
// "Protocolo" is missing or not an integer, has no base to connect with; it is
// left out of the list and the other connections are still read.
DiscoveryResult DescubreConexiones(const DiscoverySources& sources = DiscoverySources::system());

} // namespace lz
