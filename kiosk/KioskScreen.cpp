/*
 * Builds the widgets of the kiosk window and gives them their designed look. KioskScreen::create
 * makes them one after another as children of the window, places each one, then goes through
 * inOrder() to give each its object name. ControlPlacement uses those names as section names when
 * it reads or writes saved bounds, so they are part of the file format. Creation order matters
 * too: a later sibling lies over an earlier one, which keeps the two pictures behind the labels.
 */
#include "kiosk/KioskScreen.h"

#include "screen/Maker.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace lz {

namespace {

// Sized in pixels, not points, so that text keeps its proportion to the pixel bounds whatever the
// screen's DPI.
QFont pixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

ShadowLabel* valueLabel(QWidget* window, QRect bounds, int fontPixels, const QString& text,
                        Qt::Alignment align, int shadow) {
    auto* label = new ShadowLabel(window);
    label->setFont(pixelFont(QStringLiteral("Arial"), fontPixels));
    label->setAlignment(align);
    label->setShadowSize(shadow);
    // A description, price or notice too large for its place is drawn smaller.
    label->setFitText(true);
    label->setText(text);
    // The bounds go on last, so they hold whatever size the calls above left.
    label->setGeometry(bounds);
    return label;
}

} // namespace

KioskScreen KioskScreen::create(QWidget* window) {
    // The bounds below are laid out for this 761 by 536 area.
    const QRect client(0, 0, 761, 536);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    KioskScreen s;

    s.Imagen = new PictureBox(window);
    s.Imagen->setGeometry(client);
    s.Imagen->setStretch(true);
    s.Imagen->setProportional(true);
    s.Imagen->setCenter(true);

    s.ImagenFdo = new PictureBox(window);
    s.ImagenFdo->setGeometry(client);
    s.ImagenFdo->setProportional(true);
    s.ImagenFdo->setCenter(true);
    s.ImagenFdo->setMouseTransparent(true);

    s.vArt = valueLabel(window, {48, 93, 569, 92}, 37, QStringLiteral("Descripción"), centred, 2);
    s.vArt->setWordWrap(true);
    s.vPrecio = valueLabel(window, {278, 303, 205, 113}, 96, QStringLiteral("0.00"), centred, 2);
    s.vUnidad = valueLabel(window, {318, 467, 126, 42}, 35, QStringLiteral("Unidad"), centred, 2);

    s.vClave = new ShadowLabel(window);
    s.vClave->setGeometry(10, 18, 3, 13);
    s.vClave->setVisible(false);

    // Ends at y 252 + 45 = 297, above the price's top at 303, so showing it covers no part of the
    // price.
    s.vOferta =
        valueLabel(window, {277, 252, 207, 45}, 37, QStringLiteral("* OFERTA *"), centred, 2);
    s.vOferta->setWordWrap(true);
    s.vOferta->setTextColor(Qt::red);
    s.vOferta->setVisible(false);

    s.lbQuelvara = new ShadowLabel(window);
    s.lbQuelvara->setFont(pixelFont(QStringLiteral("Arial Rounded MT Bold"), 13));
    s.lbQuelvara->setAlignment(centred);
    s.lbQuelvara->setText(MakerWebAddress);
    s.lbQuelvara->setGeometry(310, 17, 141, 15);
    // Where its face is missing another one stands in, often wider: the label
    // takes the width of its text about the centre it was given.
    const int addressWidth =
        QFontMetrics(s.lbQuelvara->font()).horizontalAdvance(MakerWebAddress) + 2;
    // Up to 141 pixels the designed bounds stay. Wider text is centred on 310 + 70 + 1 = 381: a
    // width of 161 puts the left edge at 381 - 80 = 301.
    if (addressWidth > s.lbQuelvara->width())
        s.lbQuelvara->setGeometry(310 + 141 / 2 + 1 - addressWidth / 2, 17, addressWidth, 15);
    s.lbQuelvara->setFitText(true);

    s.vDescuento =
        valueLabel(window, {310, 416, 156, 35}, 29, QStringLiteral("Descuento"), centred, 2);
    // This label and the running list share a right edge, 640 + 100 = 649 + 91 = 740, so their
    // right-aligned figures line up.
    s.vTotal = valueLabel(window, {640, 66, 100, 42}, 35, QStringLiteral("Suma"), right, 0);
    s.vAcumulados = valueLabel(window, {649, 18, 91, 40}, 35, QStringLiteral("Suma"), right, 0);
    // The running list grows with its text, within the room it is given.
    s.vAcumulados->setFitText(false);
    // Sized to its text from the first change on; the designed bounds hold until then.
    s.vAcumulados->setAutoSize(true);
    // Set again because valueLabel placed the label before auto-sizing was switched on.
    s.vAcumulados->setGeometry(649, 18, 91, 40);

    s.bCerrar = new ShadowLabel(window);
    // Has no text and lies over the address label where the two overlap, from x 368 on.
    s.bCerrar->setGeometry(368, 0, 100, 100);

    s.vFoto = new ArticlePhoto(window);
    // Its right edge, 40 + 230 = 270, stops 8 pixels short of the price at 278.
    s.vFoto->setGeometry(40, 200, 230, 300);

    s.bBuscar = new ShadowLabel(window);
    s.bBuscar->setFont(pixelFont(QStringLiteral("Arial"), 24));
    s.bBuscar->setAlignment(Qt::AlignCenter);
    s.bBuscar->setText(QStringLiteral("Buscar"));
    s.bBuscar->setFitText(true);
    s.bBuscar->setTransparent(false);
    s.bBuscar->setFrameColor(QColor(0x30, 0x30, 0x30));
    // Changes a copy of the label's own palette, so its other colours stay as they are.
    QPalette buttonFace = s.bBuscar->palette();
    buttonFace.setColor(QPalette::Window, QColor(0xff, 0xf2, 0xb3));
    s.bBuscar->setPalette(buttonFace);
    s.bBuscar->setGeometry(10, 10, 120, 48);
    s.bBuscar->setVisible(false);

    s.bSavePos = new QPushButton(window);
    s.bSavePos->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
    s.bSavePos->setIconSize({16, 16});
    // A click here leaves the keyboard focus where it was.
    s.bSavePos->setFocusPolicy(Qt::NoFocus);
    s.bSavePos->setGeometry(728, 503, 33, 33);
    // This explicit hide makes layoutMode() false until the button is shown.
    s.bSavePos->setVisible(false);

    // The placement file names each element's section by its name.
    const char* const names[] = {"Imagen",     "ImagenFdo", "vArt",        "vPrecio",
                                 "vUnidad",    "vClave",    "vOferta",     "lbQuelvara",
                                 "vDescuento", "vTotal",    "vAcumulados", "bCerrar",
                                 "vFoto",      "bBuscar",   "bSavePos"};
    // Names and elements are paired by index, so a new element needs its entry at the same
    // position in both lists; a names list shorter than inOrder() would be read past its end.
    const QList<QWidget*> elements = s.inOrder();
    for (qsizetype i = 0; i < elements.size(); ++i)
        elements[i]->setObjectName(QLatin1String(names[i]));
    return s;
}

// Valid once create has set every pointer; before that the list holds nulls.
QList<QWidget*> KioskScreen::inOrder() const {
    return {Imagen,     ImagenFdo, vArt,        vPrecio, vUnidad, vClave,  vOferta, lbQuelvara,
            vDescuento, vTotal,    vAcumulados, bCerrar, vFoto,   bBuscar, bSavePos};
}

} // namespace lz
