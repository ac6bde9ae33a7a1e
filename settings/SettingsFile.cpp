/*
 * Carries settings between the QString side of the program and the UTF-16 profile and INI
 * functions of the platform layer. Reads ask for one key per call and turn an absent key into
 * nothing, a caller's default or a reader's default. Writes all pass through writeSettings, which
 * hands its batch to writeProfileStrings in one call; a single-key write is a batch of one. The
 * path comes from ArchivoConfig at each call, and no value is kept between calls. A caller of
 * writeSettings gets an IniWriteResult back and can pass a refused one to writeFailureText for the
 * operator's message.
 */
#include "settings/SettingsFile.h"

#include "platform/Error.h"
#include "platform/ProfileString.h"
#include "settings/ArchivoConfig.h"
#include "settings/IntegerText.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <filesystem>

namespace lz {

namespace {

// Built from UTF-16, so accented letters in the folder name do not pass through the narrow code
// page on Windows.
std::filesystem::path settingsPath() {
    return std::filesystem::path(ArchivoConfig.toStdU16String());
}

} // namespace

QString readSetting(const QString& section, const QString& key, const QString& defaultValue) {
    return QString::fromStdU16String(readProfileString(settingsPath(), section.toStdU16String(),
                                                       key.toStdU16String(),
                                                       defaultValue.toStdU16String()));
}

QString readSetting(SettingsReader reader, const QString& section, const QString& key) {
    // A key the reader does not read, or one missing from the key table, falls back to an empty
    // text. With "Conexion" absent from the file, Dialog gets "Local" and Load gets "".
    return readSetting(section, key, readerDefault(reader, key).value_or(QString()));
}

std::optional<QString> readSettingValue(const QString& section, const QString& key) {
    const auto value =
        readProfileValue(settingsPath(), section.toStdU16String(), key.toStdU16String());
    if (!value) {
        return std::nullopt;
    }
    return QString::fromStdU16String(*value);
}

std::int32_t readSettingInteger(const QString& section, const QString& key,
                                std::int32_t defaultValue) {
    const auto value = readSettingValue(section, key);
    if (!value) {
        return defaultValue;
    }
    // Text that does not parse ends in the same default as an absent key, so the caller cannot
    // tell the two apart. The default is the caller's own; the readers' table is not consulted.
    return parseStrictInteger(*value).value_or(defaultValue);
}

void writeSetting(const QString& section, const QString& key, const QString& value) {
    // Replaced whole as every write of the file is, not edited in place by
    // Windows' own function: a link in the file's place is never written through.
    if (!writeSettings({{section, key, value}})) {
        throw Error(QStringLiteral("No se pudo escribir en el archivo de configuración:\r%1")
                        .arg(QDir::toNativeSeparators(ArchivoConfig))
                        .toStdString());
    }
}

IniWriteResult writeSettings(const std::vector<SettingWrite>& writes) {
    std::vector<IniWrite> ini;
    ini.reserve(writes.size());
    for (const SettingWrite& w : writes)
        ini.push_back(
            {w.section.toStdU16String(), w.key.toStdU16String(), w.value.toStdU16String()});
    return writeProfileStrings(settingsPath(), ini);
}

// Meant for a refused result: any kind without a case of its own gets the text that the file
// stayed as it was. The field name is used only for an unencodable value.
QString writeFailureText(const IniWriteResult& result, const QString& field) {
    using Kind = IniWriteResult::Kind;
    if (result.kind == Kind::Unencodable) {
        QStringList lacking;
        const QString characters = QString::fromStdU16String(result.lacking);
        // Steps by whole characters, since one outside the basic plane takes two UTF-16 units and
        // half of it cannot be shown. For "€😀", three units, i = 0 takes one unit and i = 1 takes
        // two, giving «€», «😀».
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const qsizetype n = characters[i].isHighSurrogate() ? 2 : 1;
            lacking << QStringLiteral("«%1»").arg(characters.mid(i, n));
            i += n - 1;
        }
        return QStringLiteral("El valor de «%1» tiene caracteres que el archivo de configuración "
                              "no puede guardar: %2\rEscríbalo sin ellos.")
            .arg(field, lacking.join(QStringLiteral(", ")));
    }
    QString text = QStringLiteral("No se pudo guardar la configuración en el archivo:\r%1\r")
                       .arg(QDir::toNativeSeparators(ArchivoConfig));
    switch (result.kind) {
    case Kind::OldFileAside:
        return text + QStringLiteral("La configuración anterior quedó en el archivo:\r%1\r"
                                     "y no se pudo devolver a su nombre.")
                          .arg(QDir::toNativeSeparators(
                              QString::fromStdU16String(result.backup.u16string())));
    case Kind::OldFileLost:
        return text + QStringLiteral("El archivo anterior ya no está en la carpeta.");
    default:
        return text + QStringLiteral("El archivo quedó como estaba.");
    }
}

bool settingsFolderWritable() {
    // Really creating a file tests the folder more surely than reading its permissions. Qt fills
    // in the X's with a unique name and deletes the file when probe goes out of scope.
    QTemporaryFile probe(QFileInfo(ArchivoConfig).absolutePath() +
                         QStringLiteral("/.lz-probe-XXXXXX"));
    return probe.open();
}

} // namespace lz
