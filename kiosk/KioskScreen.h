#pragma once

#include "screen/ArticlePhoto.h"
#include "screen/PictureBox.h"
#include "screen/ShadowLabel.h"

#include <QPushButton>

namespace lz {

// The fifteen elements of the kiosk window, in the order they are created
// (the placement file lists them in this order). The window owns them.
struct KioskScreen {
    PictureBox* Imagen = nullptr;
    PictureBox* ImagenFdo = nullptr;
    ShadowLabel* vArt = nullptr;
    ShadowLabel* vPrecio = nullptr;
    ShadowLabel* vUnidad = nullptr;
    ShadowLabel* vClave = nullptr;
    ShadowLabel* vOferta = nullptr;
    ShadowLabel* lbQuelvara = nullptr;
    ShadowLabel* vDescuento = nullptr;
    ShadowLabel* vTotal = nullptr;
    ShadowLabel* vAcumulados = nullptr;
    ShadowLabel* bCerrar = nullptr;
    // The scanned article's picture, beside its price.
    ArticlePhoto* vFoto = nullptr;
    // Opens the search by name; shown where the operator switched it on.
    ShadowLabel* bBuscar = nullptr;
    QPushButton* bSavePos = nullptr;

    // Creates the elements on the window with their designed bounds, fonts and texts.
    static KioskScreen create(QWidget* window);
    // Every element in creation order.
    QList<QWidget*> inOrder() const;
    // Layout editing is on while the save-placement button is shown, also
    // before the window itself shows.
    bool layoutMode() const { return !bSavePos->isHidden(); }
};

} // namespace lz
