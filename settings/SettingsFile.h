#pragma once

#include "platform/IniFile.h"
#include "settings/SettingsKeys.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace lz {

// Key access to the settings file at ArchivoConfig, one profile-string access
// per call, so every write reaches the file at once.

// The value, or the default when the file, section or key is absent.
QString readSetting(const QString& section, const QString& key, const QString& defaultValue);

// The value, or the reader's own default for the key when absent.
QString readSetting(SettingsReader reader, const QString& section, const QString& key);

// The value, or nothing when absent: an empty value is not an absent one.
std::optional<QString> readSettingValue(const QString& section, const QString& key);

// The value read with the strict integer reading; the default when the key is
// absent or its text is not a number.
std::int32_t readSettingInteger(const QString& section, const QString& key,
                                std::int32_t defaultValue);

// Raises lz::Error, naming the file, when the system refuses the write.
void writeSetting(const QString& section, const QString& key, const QString& value);

struct SettingWrite {
    QString section;
    QString key;
    QString value;
};

// Every key or none: the file is replaced whole, and a refused write leaves the
// old file as it was, or says where it is (IniWriteResult). A value the file's
// encoding cannot hold is refused before anything is written.
IniWriteResult writeSettings(const std::vector<SettingWrite>& writes);

// The operator's message for a refused write: what was refused and what is on
// the disk. `field` names the refused value as the operator knows it.
QString writeFailureText(const IniWriteResult& result, const QString& field);

// Whether a file can be made in the settings file's folder: the whole-file
// writes need one beside it.
bool settingsFolderWritable();

} // namespace lz
