#include "settings/SettingsKeys.h"

#include <array>
#include <vector>

namespace lz {

namespace {

using Opt = std::optional<QString>;
const Opt none;

SettingsKey key(const QString& section, const char* name, Opt load, Opt editor, Opt dialog,
                Opt slideshow) {
    return SettingsKey{
        section,
        QString::fromLatin1(name),
        {std::move(load), std::move(editor), std::move(dialog), std::move(slideshow)}};
}

struct ElementDefaults {
    const char* suffix;
    const char* editorSize;
    const char* editorColor;
};

// The editor shows these when the size text is empty or the colour key is absent.
constexpr std::array<ElementDefaults, 6> elements = {{
    {"Nom", "72", "clBlue"},
    {"Pre", "102", "clRed"},
    {"Uni", "72", "clBlue"},
    {"Tot", "20", "clBlack"},
    {"Nor", "36", "clRed"},
    {"Oferta", "36", "clRed"},
}};

std::vector<SettingsKey> buildKeys() {
    const QString& L = sectionLumbrazetal;
    const QString& I = sectionImagenes;
    const QString empty;
    std::vector<SettingsKey> keys = {
        key(L, "Empresa", empty, none, empty, none),
        key(L, "DB", empty, none, none, none),
        key(L, "DBM", empty, none, none, none),
        key(L, "Conexion", none, none, QStringLiteral("Local"), none),
        key(L, "Usuario", empty, none, empty, none),
        key(L, "passw", empty, none, empty, none),
        // The editor proposes the data folder's "imagenes", known only at run time.
        key(L, "imagenes", none, none, none, QStringLiteral(".")),
        key(L, "Precio", empty, none, none, none),
        key(L, "PrecioID", none, none, empty, none),
        key(L, "ClienteID", QStringLiteral("0"), none, empty, none),
        key(L, "TextoOferta", QStringLiteral("*Oferta*"),
            QStringLiteral("!!! Artículo en Promoción !!!  Antes"), none, none),
        key(L, "MostrarDescr", QStringLiteral("N"), QStringLiteral("S"), none, none),
        key(L, "MostrarSuma", QStringLiteral("N"), QStringLiteral("S"), none, none),
        key(L, "MoverElementos", QStringLiteral("N"), QStringLiteral("N"), none, none),
        // A kiosk that has settings already looks as before; a first run proposes
        // the pictures in the setup dialog.
        key(L, "MostrarFoto", QStringLiteral("N"), QStringLiteral("N"), none, none),
        // The data folder's "fotos", known only at run time.
        key(L, "fotos", none, none, none, none),
        // The spoken answers: a kiosk that has settings already stays silent; a
        // first run proposes them in the setup dialog.
        key(L, "Voz", QStringLiteral("N"), QStringLiteral("N"), none, none),
        key(L, "VozSiempre", QStringLiteral("N"), QStringLiteral("N"), none, none),
        key(L, "CodigoVoz", QStringLiteral("voz"), QStringLiteral("voz"), none, none),
        key(L, "VozVolumen", QStringLiteral("80"), QStringLiteral("80"), none, none),
        key(L, "VozVelocidad", QStringLiteral("100"), QStringLiteral("100"), none, none),
        key(L, "VozPrivada", QStringLiteral("N"), QStringLiteral("N"), none, none),
        // The search by name: a kiosk that has settings stays as it was; a
        // first run proposes it in the setup dialog.
        key(L, "Buscar", QStringLiteral("N"), QStringLiteral("N"), none, none),
    };
    // The editor shows its own face and size for an empty face or size, and its
    // own colour for an absent colour key: what an absent key comes to in the
    // editor is that face, size and colour.
    for (const ElementDefaults& e : elements) {
        const QString suffix = QString::fromLatin1(e.suffix);
        keys.push_back({L, "Font" + suffix, {empty, QStringLiteral("Arial"), none, none}});
        keys.push_back({L,
                        "SizeFont" + suffix,
                        {QStringLiteral("0"), QString::fromLatin1(e.editorSize), none, none}});
        keys.push_back({L,
                        "ColFont" + suffix,
                        {QStringLiteral("0"), QString::fromLatin1(e.editorColor), none, none}});
        keys.push_back({L, "StyFont" + suffix, {empty, empty, none, none}});
    }
    keys.push_back(
        key(I, "SegsEntre", QStringLiteral("3"), QStringLiteral("6"), none, QStringLiteral("35")));
    keys.push_back(key(I, "SegsIniciar", QStringLiteral("6"), QStringLiteral("8"), none, none));
    keys.push_back(key(I, "Fondo", empty, empty, none, none));
    return keys;
}

} // namespace

std::span<const SettingsKey> settingsKeys() {
    static const std::vector<SettingsKey> keys = buildKeys();
    return keys;
}

const SettingsKey* findSettingsKey(const QString& name) {
    for (const SettingsKey& k : settingsKeys()) {
        if (k.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &k;
        }
    }
    return nullptr;
}

std::optional<QString> readerDefault(SettingsReader reader, const QString& name) {
    const SettingsKey* k = findSettingsKey(name);
    if (!k) {
        return std::nullopt;
    }
    return k->defaults[static_cast<int>(reader)];
}

std::span<const QString> elementSuffixes() {
    static const std::array<QString, 6> suffixes = {
        QStringLiteral("Nom"), QStringLiteral("Pre"), QStringLiteral("Uni"),
        QStringLiteral("Tot"), QStringLiteral("Nor"), QStringLiteral("Oferta")};
    return suffixes;
}

} // namespace lz
