#include "connect/DescubreConexiones.h"

#include "platform/Error.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "platform/TextEncoding.h"
#include "platform/UserName.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <optional>

namespace lz {

namespace {

const QString xmlFailure = QStringLiteral("No fue posible cargar la configuración XML");

QString programDataFile(const QString& folder) {
    return QDir::toNativeSeparators(folder + QStringLiteral("/Microsip/ProgramData.xml"));
}

// Microsip's files are a handful of levels deep; the document model slows down
// with the square of the depth, so a hostile file would hang the dialog.
constexpr int maxXmlDepth = 256;

template <typename Xml> bool tooDeep(const Xml& xml) {
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maxXmlDepth) {
            return true;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return false;
}

// Files written by hand or by older tools on Windows come in the ANSI code page
// without saying so; XML would take them for UTF-8 and refuse them.
bool isUndeclaredAnsi(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    if (bytes.startsWith("<?xml")) {
        const QByteArray declaration = bytes.left(bytes.indexOf("?>"));
        if (declaration.contains("encoding"))
            return false;
    }
    return !isValidUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// Loads the file into the document, replacing what it held; raises lz::Error.
void loadXml(QDomDocument& doc, const QString& path) {
    doc.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's own reason follows a sentence of ours: on a Spanish
        // Windows it is in Spanish, elsewhere it may not be.
        throw Error((QFileInfo::exists(path)
                         ? QStringLiteral("No se pudo abrir el archivo «%1»: %2")
                               .arg(path, file.errorString())
                         : QStringLiteral("No existe el archivo «%1».").arg(path))
                        .toStdString());
    }
    const QByteArray bytes = file.readAll();
    // The guard reads the text the parse will read: read as UTF-8, an ANSI file
    // stops the guard at its first accented letter, and the parse would then
    // take every level that follows.
    std::optional<QString> ansi;
    if (isUndeclaredAnsi(bytes))
        ansi = QString::fromStdU16String(
            cp1252ToUtf16(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    if (ansi ? tooDeep(*ansi) : tooDeep(bytes)) {
        throw Error(QStringLiteral("Error en el archivo XML «%1»: tiene elementos anidados a más "
                                   "de %2 niveles.")
                        .arg(path)
                        .arg(maxXmlDepth)
                        .toStdString());
    }
    QString error;
    int line = 0;
    int column = 0;
    const bool parsed = ansi ? doc.setContent(*ansi, &error, &line, &column)
                             : doc.setContent(bytes, &error, &line, &column);
    if (!parsed) {
        doc.clear();
        throw Error(QStringLiteral("Error en el archivo XML «%1», línea %2, columna %3: el "
                                   "contenido no es XML válido.\rDetalle del lector: %4")
                        .arg(path)
                        .arg(line)
                        .arg(column)
                        .arg(error)
                        .toStdString());
    }
}

// Follows a path of child elements; a null element at its first missing step.
QDomElement follow(const QDomNode& start, std::initializer_list<QString> steps) {
    QDomNode node = start;
    for (const QString& step : steps) {
        // An empty name would make the lookup take the first element of any name.
        if (step.isEmpty()) {
            return {};
        }
        node = node.firstChildElement(step);
        if (node.isNull()) {
            return {};
        }
    }
    return node.toElement();
}

QString withoutAccents(QString user) {
    for (const QChar c : {u'á', u'é', u'í', u'ó', u'ú'}) {
        user.replace(c, u'_');
    }
    return user;
}

void readXml(const DiscoverySources& sources, DiscoveryResult& result) {
    QDomDocument doc;
    loadXml(doc, result.fProgData);
    const QDomElement list =
        follow(doc, {QStringLiteral("ProgramData"), QStringLiteral("LocalMachine"),
                     QStringLiteral("Software"), QStringLiteral("Microsip"),
                     QStringLiteral("Conexiones")});
    for (QDomElement node = list.firstChildElement(); !node.isNull();
         node = node.nextSiblingElement()) {
        const QDomElement folder = node.firstChildElement(QStringLiteral("Directorio_de_datos"));
        if (folder.isNull()) {
            continue;
        }
        const QString server = node.firstChildElement(QStringLiteral("Nombre_del_servidor")).text();
        const QDomElement protocol = node.firstChildElement(QStringLiteral("Protocolo"));
        const bool protocolIsOne = !protocol.isNull() && protocol.text() == u"1";
        result.connections.push_back(
            {node.tagName(), TConn{connectionBase(protocolIsOne, server, folder.text())}});
    }

    loadXml(doc, result.fLocalData);
    const QString user = withoutAccents(sources.userName().left(254));
    const QDomElement microsip =
        follow(doc, {QStringLiteral("ProgramData"), QStringLiteral("CurrentUser"), user,
                     QStringLiteral("Software"), QStringLiteral("Microsip")});
    const QDomElement barraM = microsip.firstChildElement(QStringLiteral("Barra_Microsip"));
    if (barraM.isNull()) {
        return;
    }
    if (const QDomElement u = barraM.firstChildElement(QStringLiteral("Usuario")); !u.isNull()) {
        result.userName = u.text();
    }
    if (const QDomElement c = barraM.firstChildElement(QStringLiteral("Conexi_n")); !c.isNull()) {
        result.lastConnection = c.text();
    }
}

QString text(const RegistryKey& key, std::u16string_view name) {
    return QString::fromStdU16String(key.readText(name).value_or(std::u16string()));
}

void readRegistry(const Registry& registry, DiscoveryResult& result) {
    if (const auto barra =
            registry.open(RegistryRoot::CurrentUser, u"Software\\Microsip\\Barra Microsip")) {
        result.userName = text(*barra, u"Usuario");
        result.lastConnection = text(*barra, u"Conexión");
    }
    std::vector<std::u16string> names;
    if (const auto list =
            registry.open(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsip\\Conexiones")) {
        names = list->subkeyNames();
    }
    for (const std::u16string& name : names) {
        const auto key =
            registry.open(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsip\\Conexiones\\" + name);
        if (!key) {
            continue;
        }
        const std::optional<std::int32_t> protocol = key->readInteger(u"Protocolo");
        if (!protocol) {
            continue;
        }
        result.connections.push_back(
            {QString::fromStdU16String(name),
             TConn{connectionBase(*protocol == 1, text(*key, u"Nombre del servidor"),
                                  text(*key, u"Directorio de datos"))}});
    }
}

} // namespace

DiscoverySources DiscoverySources::system() {
    return DiscoverySources{
        QString::fromStdU16String(specialFolderPath(SpecialFolder::CommonAppData)),
        QString::fromStdU16String(specialFolderPath(SpecialFolder::LocalAppData)),
        [] { return QString::fromStdU16String(processUserName()); }, &systemRegistry()};
}

DiscoveryResult DescubreConexiones(const DiscoverySources& sources) {
    DiscoveryResult result;
    result.fProgData = programDataFile(sources.commonAppData);
    result.fLocalData = programDataFile(sources.localAppData);
    if (const QFileInfo machineFile(result.fProgData);
        machineFile.exists() && !machineFile.isDir()) {
        try {
            readXml(sources, result);
        } catch (const Error& e) {
            result.message = xmlFailure + u'\r' + QString::fromUtf8(e.what());
        }
    } else if (sources.registry) {
        readRegistry(*sources.registry, result);
    }
    return result;
}

} // namespace lz
