#include "settings/SettingsFile.h"

#include "platform/Error.h"
#include "platform/ProfileString.h"
#include "settings/ArchivoConfig.h"
#include "settings/IntegerText.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

namespace lz {

namespace {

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
    return parseStrictInteger(*value).value_or(defaultValue);
}

void writeSetting(const QString& section, const QString& key, const QString& value) {
    if (!writeProfileString(settingsPath(), section.toStdU16String(), key.toStdU16String(),
                            value.toStdU16String())) {
        throw Error(QStringLiteral("Unable to write to %1").arg(ArchivoConfig).toStdString());
    }
}

bool writeSettings(const std::vector<SettingWrite>& writes) {
    std::vector<IniWrite> ini;
    ini.reserve(writes.size());
    for (const SettingWrite& w : writes)
        ini.push_back(
            {w.section.toStdU16String(), w.key.toStdU16String(), w.value.toStdU16String()});
    return writeProfileStrings(settingsPath(), ini);
}

bool settingsFolderWritable() {
    QTemporaryFile probe(QFileInfo(ArchivoConfig).absolutePath() +
                         QStringLiteral("/.lz-probe-XXXXXX"));
    return probe.open();
}

} // namespace lz
