#include "settings/ArchivoConfig.h"

#include "settings/DataFolder.h"

namespace lz {

QString ArchivoConfig;

void resolveArchivoConfig() {
    const std::filesystem::path file = dataFolder() / settingsFileName;
    ArchivoConfig = QString::fromStdU16String(file.u16string());
}

} // namespace lz
