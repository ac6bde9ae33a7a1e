#pragma once

#include "kiosk/SetupDialog.h"
#include "setup/SetupServices.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace lz {

class ColorButton;
class FaceBox;
class SecondsBox;
struct KioskScreen;

// The setup dialog's "Diseño" tab: the picture folder and its timing, the
// background, the face, size and colour of each text element, the offer text
// and whether the elements may be moved.
class DesignPage : public QWidget {
    Q_OBJECT
public:
    struct FontControls {
        FaceBox* face = nullptr;
        QComboBox* size = nullptr;
        ColorButton* colour = nullptr;
    };

    DesignPage(const SetupServices& services, QWidget* parent = nullptr);

    void setDesign(const DesignValues& values);
    DesignValues design() const;
    // Shows five rows on the kiosk's own elements, as "&Guardar" does first.
    void applyPreview(KioskScreen& screen) const;

    void chSumaClick();
    void vImgRightButtonClick();
    void vFondoRightButtonClick();

    QLineEdit* vImg = nullptr;
    QToolButton* vImgButton = nullptr;
    SecondsBox* vSegIniciar = nullptr;
    SecondsBox* vSegCambio = nullptr;
    QLineEdit* vFondo = nullptr;
    QToolButton* vFondoButton = nullptr;
    FontControls vNombre, vUnidad, vPrecioFont, vNormal, vOferta, vTotal;
    QCheckBox* chSuma = nullptr;
    QCheckBox* vMostrarDesc = nullptr;
    QLineEdit* vTextoOferta = nullptr;
    QCheckBox* chkPositionRunTime = nullptr;

private:
    FontControls createFontRow();

    const SetupServices& m_services;
};

} // namespace lz
