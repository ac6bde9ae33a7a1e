#pragma once

#include "settings/Color.h"
#include "settings/FontStyle.h"
#include "speech/SpeechSettings.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace lz {

// One text element's row on the "Diseño" tab.
struct FontRow {
    // The face picker's face name.
    QString face;
    // The size box's text, as typed or picked, unconverted.
    QString size;
    // The colour button's colour.
    Color colour = 0;
    // Travels with the face picker; no control of the dialog changes it.
    FontStyles style;
    bool operator==(const FontRow&) const = default;
};

// One scale label layout of the «Básculas» tab: its three [Basculas] keys as
// the file holds them. An empty mask is no layout.
struct ScaleLayoutText {
    QString etiqueta;  // EtiquetaN
    QString decimales; // DecimalesN
    QString clave;     // ClaveN
    bool operator==(const ScaleLayoutText&) const = default;
};

// Everything on the "Diseño", «Básculas» and «Fotos» tabs that the settings editor
// fills and reads back.
struct DesignValues {
    QString imagenes;                        // vImg
    QString fondo;                           // vFondo
    QString segsEntre;                       // vSegCambio, its text
    QString segsIniciar;                     // vSegIniciar, its text
    QString textoOferta;                     // vTextoOferta
    FontRow nom;                             // "Artículo:"
    FontRow uni;                             // "Unidad:"
    FontRow pre;                             // "Precio final:"
    FontRow tot;                             // "Sumatoria:"
    FontRow nor;                             // "Precio normal:"
    FontRow oferta;                          // "Aviso Oferta:"
    bool moverElementos = false;             // chkPositionRunTime
    bool mostrarSuma = false;                // chSuma
    bool mostrarDescr = false;               // vMostrarDesc
    std::array<ScaleLayoutText, 9> basculas; // «Básculas», layouts 1 to 9
    bool mostrarFoto = false;                // «Fotos», vMostrarFoto
    QString fotos;                           // «Fotos», vFotos
    speech::SpeechSettings voz;              // «Voz»
    bool buscar = false;                     // «Búsqueda», vBuscar
    bool operator==(const DesignValues&) const = default;
};

// What the operator chose on the "Configuración" tab, read after a save. The
// company's short name is the process-wide EmpresaActual, which the dialog sets.
struct ConnectionChoice {
    QString conexion;  // name of the selected connection entry
    QString usuario;   // plain text; the editor encodes it for the file
    QString passw;     // plain text; the editor encodes it for the file
    QString db;        // connection string of the company database
    QString dbm;       // connection string of the metadata database
    QString precio;    // the name vPrecio shows
    QString precioId;  // vPrecio's value
    QString clienteId; // vCliente's value
};

// The setup dialog as the settings editor sees it: created for one edit,
// filled, shown modally, read after a save and released.
class SetupDialog {
public:
    virtual ~SetupDialog() = default;
    virtual void setDesign(const DesignValues& values) = 0;
    virtual DesignValues design() const = 0;
    // Shows the dialog modally; true only when "&Guardar" closed it.
    virtual bool showModal() = 0;
    virtual ConnectionChoice connectionChoice() const = 0;
};

// Makes a new setup dialog over the kiosk window's timers; it browses on
// connections of its own. The program wires the real dialog in; tests of the
// editor answer with a double.
using SetupDialogFactory = std::function<std::unique_ptr<SetupDialog>()>;

} // namespace lz
