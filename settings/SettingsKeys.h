#pragma once

#include <QString>

#include <optional>
#include <span>

namespace lz {

inline const QString sectionLumbrazetal = QStringLiteral("Lumbrazetal");
inline const QString sectionImagenes = QStringLiteral("Imagenes");

// The parts of the system that read the settings file, each with its own defaults.
enum class SettingsReader { Load, Editor, Dialog, Slideshow };

struct SettingsKey {
    QString section;
    QString name;
    // The text each reader supplies when the key is absent; nothing where the
    // reader does not read the key. Indexed by SettingsReader.
    std::optional<QString> defaults[4];
};

// Every key of the file, in the order the file lists them: the keys of
// "Lumbrazetal", the four keys of each of the six text elements, then the keys
// of "Imagenes".
std::span<const SettingsKey> settingsKeys();

// The key of that name, or nullptr.
const SettingsKey* findSettingsKey(const QString& name);

// The text the reader supplies for an absent key; nothing when it does not read it.
std::optional<QString> readerDefault(SettingsReader reader, const QString& key);

// The suffixes of the six text elements: "Nom", "Pre", "Uni", "Tot", "Nor", "Oferta".
std::span<const QString> elementSuffixes();

} // namespace lz
