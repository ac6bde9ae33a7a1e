#pragma once

#include "connect/TConn.h"

#include <QString>

#include <optional>

namespace lz {

// A connection the operator types where Microsip lists none: a server, with
// its port when it is not the default one, and Microsip's data folder, as in
// "servidor/3050:C:\Microsip datos"; or the data folder alone for databases on
// this machine. Its base is made by the rule of discovered connections.
struct TypedConnection {
    std::optional<TConn> conn;
    // Why the text gives no connection, in words for the operator.
    QString problem;
};

TypedConnection parseTypedConnection(const QString& text);

} // namespace lz
