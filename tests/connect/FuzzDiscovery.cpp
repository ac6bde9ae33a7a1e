// libFuzzer target: any bytes as the machine's and the user's ProgramData.xml.
// Discovery must end with a list or its message, never crash or hang.
#include "connect/DescubreConexiones.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static const bool made =
        QDir().mkpath(dir.filePath("m/Microsip")) && QDir().mkpath(dir.filePath("u/Microsip"));
    (void)made;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* folder : {"m", "u"}) {
        QFile f(dir.filePath(QString::fromLatin1(folder) + "/Microsip/ProgramData.xml"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(bytes);
        }
    }
    lz::DiscoverySources sources{dir.filePath("m"), dir.filePath("u"),
                                 [] { return QStringLiteral("Recepción"); }, &lz::systemRegistry()};
    const lz::DiscoveryResult r = lz::DescubreConexiones(sources);
    if (!r.message.isEmpty() && !r.message.startsWith(u"No fue posible cargar")) {
        __builtin_trap();
    }
    return 0;
}
