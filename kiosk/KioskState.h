#pragma once

#include "pricing/ScaleLabel.h"
#include "speech/SpeechSettings.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace lz {

// The run-time state the kiosk window keeps in its fields, shared with the
// behaviours it is made of.
struct KioskState {
    // The start sequence has not run yet.
    bool PrimeraVez = true;
    // The settings were complete once; a cancelled setup then keeps the kiosk.
    bool Configurado = false;
    // The start sequence ended with the kiosk running on its settings: a
    // cancelled setup returns to pricing, and only an operator's sign-in
    // changes anything.
    bool Ran = false;
    // The kiosk runs: gates the maximise, the foreground keeper and the slideshow.
    bool VerificaForeground = false;
    // Class of the last attach: 0 attached or not tried, 1 server unreachable, 2 other.
    std::int32_t ErrorDB = 0;
    // Idle seconds after a lookup before the slideshow resumes.
    std::int32_t TiempoProtector = 6000;
    QStringList Imagenes;
    // The layouts of the shop's scale labels, from the settings.
    std::vector<ScaleLayout> Basculas;
    int ImagenIdx = 0;
    // The article's picture beside its price, and the folder of pictures
    // named by code that stands in where the database has none.
    bool MostrarFoto = false;
    QString CarpetaFotos;
    // The «Buscar» button and the search by name behind it.
    bool Buscar = false;
    // The spoken answers, as the settings ask for them.
    speech::SpeechSettings Voz;
    bool inReposition = false;
    QPoint oldPos;
};

} // namespace lz
