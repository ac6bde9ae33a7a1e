/*
 * Converts between the settings file's texts and the typed Settings record by way of one table, so
 * reading and writing cannot disagree on a key's name or form. Each table row pairs a key with a
 * pointer to its field and two conversions. Reading walks the table and fills a field for each key
 * found; writing walks it again, collects the present fields and hands them over as one batch. The
 * table is built on first use and shared by both directions.
 */
#include "settings/Settings.h"

#include "platform/Error.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"
#include "settings/Flag.h"
#include "settings/IntegerText.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/StoredPassword.h"

#include <functional>
#include <vector>

namespace lz {

namespace {

// One key's field in the record with its conversions both ways.
struct Binding {
    QString section;
    QString key;
    // May throw: the strict integer and colour conversions raise on malformed text, and the
    // exception passes through to the caller of readSettings().
    std::function<void(Settings&, const QString&)> read;
    // Nothing means the field is empty and its key must be left out of the write, which differs
    // from writing an empty text.
    std::function<std::optional<QString>(const Settings&)> write;
};

// Captures the member pointer and the converters by value, so a row outlives this call and works
// on whichever record it is given. From may return T or std::optional<T>: the assignment accepts
// both, and an empty optional leaves the field empty.
template <typename T, typename From, typename To>
Binding bindKey(const QString& section, const QString& key, std::optional<T> Settings::*field,
                From from, To to) {
    return Binding{section, key,
                   [field, from](Settings& s, const QString& text) { s.*field = from(text); },
                   [field, to](const Settings& s) -> std::optional<QString> {
                       // Tested before the dereference below, since reading an empty optional is
                       // undefined.
                       if (!(s.*field)) {
                           return std::nullopt;
                       }
                       return to(*(s.*field));
                   }};
}

const auto asText = [](const QString& t) { return t; };
const auto asInteger = [](std::int32_t v) { return QString::number(v); };

Binding text(const QString& section, const char* key, std::optional<QString> Settings::*field) {
    return bindKey(section, QString::fromLatin1(key), field, asText, asText);
}
Binding base64(const char* key, std::optional<QString> Settings::*field) {
    return bindKey(sectionLumbrazetal, QString::fromLatin1(key), field, decodeBase64, encodeBase64);
}
// Sealed for the account where the system can; nothing read when it does not
// open here.
Binding storedPassword(const char* key, std::optional<QString> Settings::*field) {
    // decodeStoredPassword can return nothing. passw then stays empty, and writing that same
    // record leaves the stored text out of the batch instead of replacing it with a blank.
    return bindKey(sectionLumbrazetal, QString::fromLatin1(key), field, decodeStoredPassword,
                   encodeStoredPassword);
}
Binding strict(const QString& section, const char* key,
               std::optional<std::int32_t> Settings::*field) {
    return bindKey(section, QString::fromLatin1(key), field, strictInteger, asInteger);
}
// Reading and writing back can change the text: "72 pt" reads as 72 and is written as "72".
Binding tolerant(const QString& key, std::optional<std::int32_t> Settings::*field) {
    return bindKey(sectionLumbrazetal, key, field, wholeNumber, asInteger);
}
// Any text but "S" becomes false and is written back as "N", so a lower-case "s" turns into "N" on
// the next write.
Binding flag(const char* key, std::optional<bool> Settings::*field) {
    return bindKey(sectionLumbrazetal, QString::fromLatin1(key), field, stringToFlag, flagToString);
}

// The row order is the order of reading and of the write batch. A new key needs a row here, a
// field in Settings and an entry in settingsKeys().
const std::vector<Binding>& bindings() {
    static const std::vector<Binding> all = [] {
        const QString& L = sectionLumbrazetal;
        std::vector<Binding> b = {
            text(L, "Empresa", &Settings::Empresa),
            text(L, "DB", &Settings::DB),
            text(L, "DBM", &Settings::DBM),
            text(L, "Conexion", &Settings::Conexion),
            base64("Usuario", &Settings::Usuario),
            storedPassword("passw", &Settings::passw),
            text(L, "imagenes", &Settings::imagenes),
            text(L, "Precio", &Settings::Precio),
            tolerant(QStringLiteral("PrecioID"), &Settings::PrecioID),
            strict(L, "ClienteID", &Settings::ClienteID),
            text(L, "TextoOferta", &Settings::TextoOferta),
            flag("MostrarDescr", &Settings::MostrarDescr),
            flag("MostrarSuma", &Settings::MostrarSuma),
            flag("MoverElementos", &Settings::MoverElementos),
            flag("MostrarFoto", &Settings::MostrarFoto),
            text(L, "fotos", &Settings::fotos),
            flag("Voz", &Settings::Voz),
            flag("VozSiempre", &Settings::VozSiempre),
            text(L, "CodigoVoz", &Settings::CodigoVoz),
            tolerant(QStringLiteral("VozVolumen"), &Settings::VozVolumen),
            tolerant(QStringLiteral("VozVelocidad"), &Settings::VozVelocidad),
            flag("VozPrivada", &Settings::VozPrivada),
            flag("Buscar", &Settings::Buscar),
        };
        struct Element {
            std::optional<QString> Settings::*face;
            std::optional<std::int32_t> Settings::*size;
            std::optional<Color> Settings::*color;
            std::optional<FontStyles> Settings::*style;
        };
        // The rows must stay in the order of elementSuffixes(), because the loop below pairs them
        // by index. Two swapped rows would still compile, yet store one element's look under
        // another's keys.
        const Element elements[] = {
            {&Settings::FontNom, &Settings::SizeFontNom, &Settings::ColFontNom,
             &Settings::StyFontNom},
            {&Settings::FontPre, &Settings::SizeFontPre, &Settings::ColFontPre,
             &Settings::StyFontPre},
            {&Settings::FontUni, &Settings::SizeFontUni, &Settings::ColFontUni,
             &Settings::StyFontUni},
            {&Settings::FontTot, &Settings::SizeFontTot, &Settings::ColFontTot,
             &Settings::StyFontTot},
            {&Settings::FontNor, &Settings::SizeFontNor, &Settings::ColFontNor,
             &Settings::StyFontNor},
            {&Settings::FontOferta, &Settings::SizeFontOferta, &Settings::ColFontOferta,
             &Settings::StyFontOferta},
        };
        for (std::size_t i = 0; i < std::size(elements); ++i) {
            // For i = 1 the suffix is "Pre", giving the keys FontPre, SizeFontPre, ColFontPre and
            // StyFontPre.
            const QString& suffix = elementSuffixes()[i];
            const Element& e = elements[i];
            b.push_back(bindKey(L, "Font" + suffix, e.face, asText, asText));
            b.push_back(tolerant("SizeFont" + suffix, e.size));
            b.push_back(bindKey(L, "ColFont" + suffix, e.color, StringToColor, ColorToString));
            b.push_back(
                bindKey(L, "StyFont" + suffix, e.style, StringToFontStyle, FontStyleToString));
        }
        b.push_back(strict(sectionImagenes, "SegsEntre", &Settings::SegsEntre));
        b.push_back(strict(sectionImagenes, "SegsIniciar", &Settings::SegsIniciar));
        b.push_back(text(sectionImagenes, "Fondo", &Settings::Fondo));
        return b;
    }();
    return all;
}

} // namespace

Settings readSettings() {
    Settings s;
    for (const Binding& b : bindings()) {
        // An absent key skips the conversion and leaves its field empty. A key present with an
        // empty value is converted: an empty flag reads as false, not as absent.
        if (const auto value = readSettingValue(b.section, b.key)) {
            b.read(s, *value);
        }
    }
    return s;
}

void writeSettings(const Settings& settings) {
    std::vector<SettingWrite> writes;
    // Converting every value before the file is touched means that a password that cannot be
    // sealed raises here, with nothing written yet.
    for (const Binding& b : bindings()) {
        if (const auto value = b.write(settings)) {
            writes.push_back({b.section, b.key, *value});
        }
    }
    const IniWriteResult written = writeSettings(writes);
    // written.write counts positions in writes, not in bindings(), as skipped fields shift the two
    // apart. It is used only for a value the encoding cannot hold, the one case where a single key
    // is to blame.
    if (!written)
        throw Error(writeFailureText(written, written.kind == IniWriteResult::Kind::Unencodable
                                                  ? writes[written.write].key
                                                  : QString())
                        .toStdString());
}

} // namespace lz
