#pragma once

#include <QString>

namespace lz {

// The settings file's name; it lies in the data folder (settings/DataFolder.h).
inline constexpr char settingsFileName[] = "LumbrazetalConfig.ini";

// Full path of the settings file. Empty until resolveArchivoConfig() runs at the
// start of the settings load; every reader and writer takes the path from here.
extern QString ArchivoConfig;

// A folder of that name beside the settings file, in the system's own
// notation: where the installer and the package make the picture folders.
QString besideSettings(const QString& name);

// Sets ArchivoConfig to the data folder followed by the file name.
void resolveArchivoConfig();

} // namespace lz
