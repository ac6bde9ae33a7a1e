#pragma once

#include "settings/Color.h"
#include "settings/FontStyle.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace lz {

// The typed view of the settings file, one field per key, named as the key.
// A field is empty when its key is absent from the file, so each reader can
// apply its own default and tell an absent key from an empty one.
struct Settings {
    template <typename T> using Key = std::optional<T>;

    // Section "Lumbrazetal".
    Key<QString> Empresa;
    Key<QString> DB;
    Key<QString> DBM;
    Key<QString> Conexion;
    Key<QString> Usuario; // decoded from Base64
    Key<QString> passw;   // decoded (settings/StoredPassword.h); none when it does not open here
    Key<QString> imagenes;
    Key<QString> Precio;
    Key<std::int32_t> PrecioID;
    Key<std::int32_t> ClienteID;
    Key<QString> TextoOferta;
    Key<bool> MostrarDescr;
    Key<bool> MostrarSuma;
    Key<bool> MoverElementos;
    Key<bool> MostrarFoto;
    Key<QString> fotos;
    Key<bool> Voz;
    Key<bool> VozSiempre;
    Key<QString> CodigoVoz;
    Key<std::int32_t> VozVolumen;
    Key<std::int32_t> VozVelocidad;
    Key<bool> VozPrivada;
    Key<bool> Buscar;

    Key<QString> FontNom, FontPre, FontUni, FontTot, FontNor, FontOferta;
    Key<std::int32_t> SizeFontNom, SizeFontPre, SizeFontUni, SizeFontTot, SizeFontNor,
        SizeFontOferta;
    Key<Color> ColFontNom, ColFontPre, ColFontUni, ColFontTot, ColFontNor, ColFontOferta;
    Key<FontStyles> StyFontNom, StyFontPre, StyFontUni, StyFontTot, StyFontNor, StyFontOferta;

    // Section "Imagenes".
    Key<std::int32_t> SegsEntre;
    Key<std::int32_t> SegsIniciar;
    Key<QString> Fondo;

    bool operator==(const Settings&) const = default;
};

// Reads every key of the file at ArchivoConfig. Conversions: ClienteID,
// SegsEntre, SegsIniciar with the strict integer reading and the colours with
// StringToColor, each raising lz::Error on a malformed text (reading stops at
// that key); sizes and PrecioID with the tolerant reading; flags, styles,
// Base64 and the stored password never fail.
Settings readSettings();

// Writes every present field, in the file's key order, all at once. Raises
// lz::Error, in Spanish, when a value cannot be held by the file's encoding,
// the password cannot be sealed, or the system refuses the write; the message
// says what is on the disk.
void writeSettings(const Settings& settings);

} // namespace lz
