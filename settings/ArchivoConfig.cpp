#include "settings/ArchivoConfig.h"

#include "platform/Program.h"

namespace lz {

QString ArchivoConfig;

void resolveArchivoConfig() {
    const std::filesystem::path file = programPath().parent_path() / settingsFileName;
    ArchivoConfig = QString::fromStdU16String(file.u16string());
}

} // namespace lz
