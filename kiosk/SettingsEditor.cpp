#include "kiosk/SettingsEditor.h"

#include "kiosk/KioskScreen.h"
#include "kiosk/KioskServices.h"
#include "kiosk/KioskState.h"
#include "kiosk/OperatorGate.h"
#include "kiosk/ResultDisplay.h"
#include "kiosk/SettingsLoad.h"
#include "platform/Error.h"
#include "pricing/ScaleLabel.h"
#include "screen/MessageBox.h"
#include "screen/WindowTimer.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"
#include "settings/Flag.h"
#include "settings/IntegerText.h"
#include "settings/Seconds.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/StoredPassword.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace lz {

namespace {

QString editorDefault(const QString& key) {
    return readerDefault(SettingsReader::Editor, key).value_or(QString());
}

// A face or size left empty shows as the editor's own.
QString readShown(const QString& key) {
    const QString value = readSetting(SettingsReader::Editor, sectionLumbrazetal, key);
    return value.isEmpty() ? editorDefault(key) : value;
}

FontRow readRow(const QString& suffix) {
    FontRow row;
    row.face = readShown("Font" + suffix);
    row.size = readShown("SizeFont" + suffix);
    // An absent key, and one the load could not read, show the editor's
    // colour: the dialog is where the operator corrects it.
    const QString colourKey = "ColFont" + suffix;
    const std::optional<QString> colour = readSettingValue(sectionLumbrazetal, colourKey);
    row.colour = StringToColor(editorDefault(colourKey));
    if (colour) {
        try {
            row.colour = StringToColor(*colour);
        } catch (const Error&) {
        }
    }
    row.style = StringToFontStyle(
        readSetting(SettingsReader::Editor, sectionLumbrazetal, "StyFont" + suffix));
    return row;
}

bool flag(const QString& key) {
    return stringToFlag(readSetting(SettingsReader::Editor, sectionLumbrazetal, key));
}

// One key as the save writes it, with the field the operator knows it by.
struct Entry {
    const QString& section;
    QString key;
    QString value;
    QString field;
    // How the file holds the value.
    enum class Form { Text, Base64, Password } form = Form::Text;

    QString written() const {
        switch (form) {
        case Form::Base64:
            return encodeBase64(value);
        case Form::Password:
            return encodeStoredPassword(value);
        case Form::Text:
            break;
        }
        return value;
    }
};

void addRow(std::vector<Entry>& entries, const QString& suffix, const FontRow& row,
            const QString& field) {
    const QString& L = sectionLumbrazetal;
    entries.push_back({L, "Font" + suffix, row.face, field});
    entries.push_back({L, "StyFont" + suffix, FontStyleToString(row.style), field});
    entries.push_back({L, "ColFont" + suffix, ColorToString(row.colour), field});
    entries.push_back({L, "SizeFont" + suffix, row.size, field});
}

// Every key of the file in the order the save writes it.
std::vector<Entry> entriesToWrite(const DesignValues& d, const ConnectionChoice& c) {
    const QString& L = sectionLumbrazetal;
    const QString& I = sectionImagenes;
    const QString conexion = QStringLiteral("Conexión");
    std::vector<Entry> e = {
        {L, "DB", c.db, conexion},
        {L, "DBM", c.dbm, conexion},
        {L, "Conexion", c.conexion, conexion},
        {L, "Usuario", c.usuario, QStringLiteral("Nombre de usuario"), Entry::Form::Base64},
        {L, "passw", c.passw, QStringLiteral("Contraseña"), Entry::Form::Password},
        {L, "imagenes", d.imagenes, QStringLiteral("Carpeta")},
        {L, "Empresa", EmpresaActual, QStringLiteral("Empresa")},
        {L, "Precio", c.precio, QStringLiteral("Precio a mostrar")},
        {L, "PrecioID", c.precioId, QStringLiteral("Precio a mostrar")},
        {L, "ClienteID", c.clienteId, QStringLiteral("Cliente eventual")},
    };
    addRow(e, "Nom", d.nom, QStringLiteral("Artículo"));
    addRow(e, "Uni", d.uni, QStringLiteral("Unidad"));
    addRow(e, "Pre", d.pre, QStringLiteral("Precio final"));
    addRow(e, "Tot", d.tot, QStringLiteral("Sumatoria"));
    e.push_back({L, "MostrarSuma", flagToString(d.mostrarSuma), QStringLiteral("Sumatoria")});
    e.push_back({L, "MostrarDescr", flagToString(d.mostrarDescr),
                 QStringLiteral("Mostrar la descripción del artículo")});
    e.push_back({L, "MoverElementos", flagToString(d.moverElementos),
                 QStringLiteral("Permitir mover los elementos de la pantalla")});
    addRow(e, "Nor", d.nor, QStringLiteral("Precio normal"));
    e.push_back({L, "TextoOferta", d.textoOferta, QStringLiteral("Aviso Oferta")});
    addRow(e, "Oferta", d.oferta, QStringLiteral("Aviso Oferta"));
    e.push_back({L, "MostrarFoto", flagToString(d.mostrarFoto),
                 QStringLiteral("Mostrar la foto del artículo")});
    e.push_back({L, "fotos", d.fotos, QStringLiteral("Carpeta de fotos")});
    const QString voz = QStringLiteral("Voz");
    e.push_back({L, "Voz", flagToString(d.voz.on), voz});
    e.push_back({L, "VozSiempre", flagToString(d.voz.always), voz});
    // An empty code would take every Enter on nothing: the card keeps its default.
    e.push_back({L, "CodigoVoz",
                 d.voz.code.trimmed().isEmpty()
                     ? readerDefault(SettingsReader::Editor, QStringLiteral("CodigoVoz"))
                           .value_or(QString())
                     : d.voz.code.trimmed(),
                 QStringLiteral("Código de la tarjeta de voz")});
    e.push_back({L, "VozVolumen", QString::number(d.voz.volume), voz});
    e.push_back({L, "VozVelocidad", QString::number(d.voz.rate), voz});
    e.push_back({L, "VozPrivada", flagToString(d.voz.privateAudio), voz});
    e.push_back({L, "Buscar", flagToString(d.buscar), QStringLiteral("Búsqueda por nombre")});
    e.push_back({I, "SegsEntre", d.segsEntre, QStringLiteral("Cambio (seg)")});
    e.push_back({I, "SegsIniciar", d.segsIniciar, QStringLiteral("Iniciar (seg)")});
    e.push_back({I, "Fondo", d.fondo, QStringLiteral("Fondo")});
    // A layout the dialog holds, or one the file has that the dialog took away.
    for (int n = 1; n <= MaxScaleLayouts; ++n) {
        const ScaleLayoutText& t = d.basculas[n - 1];
        const QString number = QString::number(n);
        if (t.etiqueta.isEmpty() && !readSettingValue(sectionBasculas, "Etiqueta" + number))
            continue;
        const QString field = QStringLiteral("Báscula %1").arg(n);
        e.push_back({sectionBasculas, "Etiqueta" + number, t.etiqueta, field});
        e.push_back({sectionBasculas, "Decimales" + number, t.decimales, field});
        e.push_back({sectionBasculas, "Clave" + number, t.clave, field});
    }
    return e;
}

bool hasLineBreak(const QString& value) {
    return value.contains(u'\r') || value.contains(u'\n');
}

void refuse(const QString& text) {
    showMessage(text, DefaultMessageTitle, mb::IconInformation);
}

// The folder the installer and the package make for the slideshow's pictures,
// in the data folder beside the settings file: what a first run proposes.
QString proposedPictureFolder() {
    return besideSettings(QStringLiteral("imagenes"));
}

} // namespace

DesignValues SettingsEditor::readDesign() {
    const QString& L = sectionLumbrazetal;
    const QString& I = sectionImagenes;
    DesignValues d;
    // The order the file is read in decides which malformed colour is reported.
    d.imagenes = readSettingValue(L, QStringLiteral("imagenes")).value_or(proposedPictureFolder());
    d.nom = readRow("Nom");
    d.uni = readRow("Uni");
    d.pre = readRow("Pre");
    d.tot = readRow("Tot");
    d.segsEntre = readSetting(SettingsReader::Editor, I, "SegsEntre");
    d.segsIniciar = readSetting(SettingsReader::Editor, I, "SegsIniciar");
    d.fondo = readSetting(SettingsReader::Editor, I, "Fondo");
    d.nor = readRow("Nor");
    d.oferta = readRow("Oferta");
    d.textoOferta = readSetting(SettingsReader::Editor, L, "TextoOferta");
    d.moverElementos = flag("MoverElementos");
    d.mostrarSuma = flag("MostrarSuma");
    d.mostrarDescr = flag("MostrarDescr");
    // A first run proposes the article's picture; a kiosk with settings keeps
    // what it had, which before the pictures was none.
    d.mostrarFoto = QFileInfo::exists(ArchivoConfig) ? flag("MostrarFoto") : true;
    d.fotos = readSettingValue(L, QStringLiteral("fotos")).value_or(besideSettings("fotos"));
    // The same for the search by name.
    d.buscar = QFileInfo::exists(ArchivoConfig) ? flag("Buscar") : true;
    // Likewise the spoken answers: proposed to a first run, off for a kiosk with settings.
    auto number = [&](const char* key, int low, int high) {
        return std::clamp(wholeNumber(readSetting(SettingsReader::Editor, L, key)), low, high);
    };
    d.voz = {QFileInfo::exists(ArchivoConfig) ? flag("Voz") : true,
             flag("VozSiempre"),
             readSetting(SettingsReader::Editor, L, "CodigoVoz"),
             number("VozVolumen", 0, 100),
             number("VozVelocidad", 50, 200),
             flag("VozPrivada")};
    for (int n = 1; n <= MaxScaleLayouts; ++n) {
        const QString number = QString::number(n);
        auto value = [&](const char* key) {
            return readSettingValue(sectionBasculas, QString::fromLatin1(key) + number)
                .value_or(QString());
        };
        d.basculas[n - 1] = {value("Etiqueta"), value("Decimales"), value("Clave")};
    }
    return d;
}

void SettingsEditor::EditaConfig() {
    if (!m.services.createSetupDialog)
        throw Error("La configuración del sistema no está disponible en este programa.");
    ++m_open;
    m.idleEnd.setEnabled(false);
    struct Closed {
        SettingsEditor& editor;
        ~Closed() {
            if (--editor.m_open == 0)
                editor.m.idleEnd.setEnabled(true);
        }
    } closed{*this};
    const std::unique_ptr<SetupDialog> dialog = m.services.createSetupDialog();
    m.tImagen.setEnabled(false);
    dialog->setDesign(readDesign());
    // Told before the operator types anything that a save could not be kept.
    if (!settingsFolderWritable())
        showMessage(QStringLiteral("No se puede escribir en la carpeta de datos del programa:\r%1\r"
                                   "La configuración no se podrá guardar.")
                        .arg(QFileInfo(ArchivoConfig).absolutePath()),
                    DefaultMessageTitle, mb::IconError);
    for (;;) {
        if (!dialog->showModal()) {
            cancelled();
            return;
        }
        const DesignValues design = dialog->design();
        const ConnectionChoice choice = dialog->connectionChoice();
        // The operator corrects the value, or tries again, in the dialog shown
        // again with what was typed.
        if (refusesValues(design, choice) || !save(design, choice))
            continue;
        return;
    }
}

bool SettingsEditor::refusesValues(const DesignValues& design,
                                   const ConnectionChoice& choice) const {
    // A line break in a value would turn the rest of it into keys or sections
    // of their own. The texts are checked as the operator gave them.
    for (const Entry& e : entriesToWrite(design, choice)) {
        if (hasLineBreak(e.value)) {
            refuse(
                QStringLiteral("El valor de «%1» no puede contener saltos de línea.").arg(e.field));
            return true;
        }
    }
    for (const auto& [field, text] :
         {std::pair{QStringLiteral("Cambio (seg)"), design.segsEntre},
          std::pair{QStringLiteral("Iniciar (seg)"), design.segsIniciar}}) {
        if (!parseSeconds(text)) {
            refuse(QStringLiteral("El valor de «%1» debe ser un número entero de segundos, "
                                  "0 o mayor.")
                       .arg(field));
            return true;
        }
    }
    const ScaleLayouts scales = readScaleLayouts([&](const QString& key) -> std::optional<QString> {
        for (const Entry& e : entriesToWrite(design, choice))
            if (&e.section == &sectionBasculas && e.key == key && !e.value.isEmpty())
                return e.value;
        return std::nullopt;
    });
    if (!scales.problems.isEmpty()) {
        refuse(QStringLiteral("En «Básculas»: %1").arg(scales.problems.first()));
        return true;
    }
    return false;
}

bool SettingsEditor::save(const DesignValues& design, const ConnectionChoice& choice) {
    const std::vector<Entry> entries = entriesToWrite(design, choice);
    std::vector<SettingWrite> writes;
    try {
        for (const Entry& e : entries)
            writes.push_back({e.section, e.key, e.written()});
    } catch (const Error& e) {
        // The password is sealed before anything is written, or nothing is.
        showMessage(QString::fromUtf8(e.what()), DefaultMessageTitle, mb::IconError);
        return false;
    }
    // A character the file's encoding lacks (on Windows its code page) is the
    // operator's to change; nothing is written until every value fits.
    if (const IniWriteResult written = writeSettings(writes); !written) {
        const bool refused = written.kind == IniWriteResult::Kind::Unencodable;
        showMessage(writeFailureText(written, refused ? entries[written.write].field : QString()),
                    DefaultMessageTitle, refused ? mb::IconInformation : mb::IconError);
        return false;
    }
    m.display.ResetDisplay(QString());
    m.tImagen.setEnabled(true);
    m.state.TiempoProtector = strictInteger(design.segsIniciar);
    // Milliseconds, as at load: the slideshow counts in seconds from its first change.
    m.tImagen.setInterval(strictInteger(design.segsEntre));
    m.screen.vAcumulados->setVisible(design.mostrarSuma);
    m.state.VerificaForeground = true;
    m.services.restart();
    return true;
}

void SettingsEditor::cancelled() {
    // The dialog's own cancel already did this; it is repeated so that no way
    // out of the dialog leaves the kiosk paused.
    m.tImagen.setEnabled(true);
    // A kiosk that started with settings goes back to them, whatever was
    // typed: to pricing, or to waiting for its server when it was away at the
    // start (the start sequence, still under way, then ends as it does).
    // Ending here would leave the desktop to whoever typed "conf". Only a
    // first run, with nothing to price, ends.
    if (hasSettings()) {
        if (m.state.Ran || (m.services.companyDatabaseAttached() && m.state.Configurado))
            m.state.VerificaForeground = true;
        return;
    }
    m.state.VerificaForeground = true;
    if (!m.state.Ran && (!m.services.companyDatabaseAttached() || !m.state.Configurado))
        m.services.terminate();
}

} // namespace lz
