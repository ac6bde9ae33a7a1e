/*
 * Derives the settings path from the data folder found at that moment and keeps it in one global.
 * besideSettings() builds on it, so resolveArchivoConfig() must run first.
 */
#include "settings/ArchivoConfig.h"

#include <QDir>
#include <QFileInfo>

#include "settings/DataFolder.h"

namespace lz {

QString ArchivoConfig;

void resolveArchivoConfig() {
    const std::filesystem::path file = dataFolder() / settingsFileName;
    ArchivoConfig = QString::fromStdU16String(file.u16string());
}

} // namespace lz

namespace lz {

QString besideSettings(const QString& name) {
    return QDir::toNativeSeparators(QFileInfo(ArchivoConfig).absolutePath() + QLatin1Char('/') +
                                    name);
}

} // namespace lz
