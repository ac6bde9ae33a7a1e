#include "kiosk/SettingsLoad.h"

#include "kiosk/ElementFont.h"
#include "kiosk/OperatorGate.h"
#include "platform/Error.h"
#include "pricing/SetupQueries.h"
#include "screen/ShadowLabel.h"
#include "screen/WindowTimer.h"
#include "service/Events.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"
#include "settings/Color.h"
#include "settings/Flag.h"
#include "settings/FontStyle.h"
#include "settings/IntegerText.h"
#include "settings/Seconds.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/StoredPassword.h"

#include <algorithm>

namespace lz {

// Filled by load from the Empresa key; the settings editor writes this same value back when it
// saves, so it must hold the loaded name before the editor opens.
QString EmpresaActual;

namespace {

// Keys as the load reads them, with the load's default for an absent one.
QString key(const QString& name) {
    return readSetting(SettingsReader::Load, sectionLumbrazetal, name);
}
QString imagesKey(const QString& name) {
    return readSetting(SettingsReader::Load, sectionImagenes, name);
}

// A seconds value the kiosk cannot use never keeps it from starting: it takes
// the default and says so.
std::int32_t secondsKey(const QString& name) {
    const QString text = imagesKey(name);
    if (const auto seconds = parseSeconds(text))
        return *seconds;
    // Any name passed here needs a load default that is a whole number: without one, strictInteger
    // would be given an empty text.
    const std::int32_t fallback =
        strictInteger(readerDefault(SettingsReader::Load, name).value_or(QString()));
    event::settingReplaced(name, text, QStringLiteral("un número de segundos"),
                           QString::number(fallback));
    return fallback;
}

// The operator is told which key to correct; "conf" still opens the editor.
Color colourKey(const QString& name) {
    const QString text = key(name);
    try {
        return StringToColor(text);
    } catch (const Error&) {
        throw Error(QStringLiteral("El color «%1» de la clave %2 del archivo de configuración "
                                   "no es válido. Corríjalo en la configuración (conf).")
                        .arg(text, name)
                        .toStdString());
    }
}

// Face, size, colour and style of one element from its four keys.
void applyFont(ShadowLabel* label, const QString& suffix, FontStyles extra = {}) {
    const QString face = key("Font" + suffix);
    const std::int32_t size = wholeNumber(key("SizeFont" + suffix));
    const Color colour = colourKey("ColFont" + suffix);
    FontStyles style = StringToFontStyle(key("StyFont" + suffix));
    // The extras can add a style but not remove one: a saved style without bold still gives a bold
    // label when extra.bold is set, and a saved bold stays when it is not.
    style.bold |= extra.bold;
    style.strikeOut |= extra.strikeOut;
    setElementFont(*label, face, size, colour, style);
}

// A layout the kiosk cannot read is left out and said in the log; the
// other labels and every other code still price.
std::vector<ScaleLayout> scaleLayouts() {
    ScaleLayouts read = readScaleLayouts(
        [](const QString& name) { return readSettingValue(sectionBasculas, name); });
    for (const QString& problem : read.problems)
        event::scaleLayoutRefused(problem);
    // The layouts are a member of a local, which a plain return would copy; the move hands the
    // vector over.
    return std::move(read.layouts);
}

} // namespace

void SettingsLoad::applyFonts() {
    KioskScreen& s = m.screen;
    applyFont(s.vArt, "Nom");
    applyFont(s.vPrecio, "Pre");
    applyFont(s.vUnidad, "Uni");
    applyFont(s.vAcumulados, "Tot");
    s.vOferta->setText(key("TextoOferta"));
    applyFont(s.vOferta, "Oferta");
    // The total shares the four Tot keys with the running list, so one change in the settings
    // restyles both; bold sets the total apart.
    applyFont(s.vTotal, "Tot", {.bold = true});
    applyFont(s.vDescuento, "Nor", {.strikeOut = true});
}

// The technician's log says what the load came to, whichever way it ends.
bool SettingsLoad::CargaConfig() {
    try {
        return load();
    } catch (const Error& e) {
        event::settingsFailed(ArchivoConfig, QString::fromUtf8(e.what()));
        // Rethrown after logging, so the caller can tell a setting that could not be read from the
        // false that load returns when the company database is away.
        throw;
    }
}

bool SettingsLoad::load() {
    if (m_resolvePath)
        m_resolvePath();
    else
        resolveArchivoConfig();
    // What only the operator may do is checked on the settings the kiosk
    // starts with, whatever becomes of the file while it runs.
    rememberStartingSettings();
    CompanyDatabase& company = m.connections.company();
    EmpresaActual = key("Empresa");
    company.fbDatabase.setDatabaseName(key("DB"));
    m.connections.fbMetadatos.setDatabaseName(key("DBM"));

    applyFonts();
    m.MostrarDescr = stringToFlag(key("MostrarDescr"));
    m.state.Basculas = scaleLayouts();
    const bool showSum = stringToFlag(key("MostrarSuma"));
    m.screen.vAcumulados->setVisible(showSum);
    m.screen.vTotal->setVisible(showSum);
    // The first picture change comes this many milliseconds after the start;
    // the slideshow counts in seconds from then on.
    m.tImagen.setInterval(secondsKey("SegsEntre"));
    m.state.TiempoProtector = secondsKey("SegsIniciar");
    const QString background = imagesKey("Fondo");
    if (!background.isEmpty())
        m.screen.ImagenFdo->loadFromFile(background);
    m.screen.bSavePos->setVisible(stringToFlag(key("MoverElementos")));
    m.state.MostrarFoto = stringToFlag(key("MostrarFoto"));
    m.state.CarpetaFotos = readSettingValue(sectionLumbrazetal, QStringLiteral("fotos"))
                               .value_or(besideSettings(QStringLiteral("fotos")));
    m.screen.vFoto->setImage({});
    m.screen.vFoto->setVisible(m.state.MostrarFoto);
    m.state.Buscar = stringToFlag(key("Buscar"));
    m.screen.bBuscar->setVisible(m.state.Buscar);
    m.state.Voz = {stringToFlag(key("Voz")),
                   stringToFlag(key("VozSiempre")),
                   key("CodigoVoz").trimmed(),
                   std::clamp(wholeNumber(key("VozVolumen")), 0, 100),
                   std::clamp(wholeNumber(key("VozVelocidad")), 50, 200),
                   stringToFlag(key("VozPrivada"))};

    if (company.fbDatabase.databaseName().isEmpty()) {
        event::settingsIncomplete(ArchivoConfig, QStringLiteral("no indica la base de datos (DB)"));
        m.state.VerificaForeground = false;
        m.EditaConfig();
        return true;
    }

    // A password sealed for another account or PC (a copied file) signs in
    // nowhere: the operator signs in again and the save seals it for this one.
    const std::optional<QString> password = decodeStoredPassword(key("passw"));
    if (!password) {
        event::storedPasswordUnusable(ArchivoConfig);
        m.state.VerificaForeground = false;
        m.EditaConfig();
        return true;
    }
    auto signIn = [&password](db::Connection& db) {
        db.setConnected(false);
        ConnectionManager::setSignIn(db, decodeBase64(key("Usuario")), *password);
    };
    signIn(company.fbDatabase);
    if (!m.connections.Reconectar()) {
        event::settingsFailed(ArchivoConfig,
                              QStringLiteral("la base de datos de la empresa no está disponible"));
        return false;
    }
    signIn(m.connections.fbMetadatos);
    QString eMsg;
    m.connections.Conectar(m.connections.fbMetadatos, eMsg);

    EnsureCompanyTransactions(company);
    db::Statement& q = company.Query;
    m.context.PrecioID = priceListIdNamed(q, key("Precio"));
    if (m.context.PrecioID == 0) {
        event::settingsIncomplete(
            ArchivoConfig, QStringLiteral("la lista de precios «%1» no existe").arg(key("Precio")));
        m.EditaConfig();
    } else
        m.state.Configurado = true;

    m.context.ClienteID = customerIdOf(q, strictInteger(key("ClienteID")));
    if (m.context.ClienteID == 0) {
        event::settingsIncomplete(
            ArchivoConfig, QStringLiteral("el cliente «%1» no existe").arg(key("ClienteID")));
        m.EditaConfig();
    } else
        m.state.Configurado = true;

    m.context.MonedaID = localCurrencyId(q);
    event::settingsLoaded(ArchivoConfig, EmpresaActual, company.fbDatabase.databaseName());
    return true;
}

} // namespace lz
