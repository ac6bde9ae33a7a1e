/*
 * Builds the design tab and moves its contents to and from a DesignValues: setDesign fills the
 * controls, design reads them back, and applyPreview shows font rows on the kiosk's labels without
 * saving anything. Each text element has a FontControls, three widgets handled together by
 * fontRow, setFontRow and preview. Pickers for colours, folders and files are reached through
 * SetupServices, and a picker that returns nothing leaves the control as it was. The sum check box
 * governs whether the total's controls and the description box are enabled.
 */
#include "setup/DesignPage.h"

#include "kiosk/ElementFont.h"
#include "kiosk/KioskScreen.h"
#include "screen/WindowsColor.h"
#include "settings/IntegerText.h"
#include "setup/ColorButton.h"
#include "setup/FaceBox.h"
#include "setup/SecondsBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace lz {

namespace {

const QString FolderPickerTitle = QStringLiteral("Seleccione una carpeta con imágenes");
const QStringList SizeItems = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                               "20", "22", "24", "26", "28", "36", "48", "72"};
constexpr int LabelWidth = 92;

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The size stays as the text in the box, so an empty or odd entry reaches the caller unchanged;
// preview is where it becomes a number.
FontRow fontRow(const DesignPage::FontControls& c) {
    return {c.face->face(), c.size->currentText(), c.colour->colour(), c.face->styles()};
}

// The page has no boxes for bold, italic and the like, so the styles travel inside the face box
// and come back from it in fontRow.
void setFontRow(const DesignPage::FontControls& c, const FontRow& row) {
    c.face->setFace(row.face);
    c.face->setStyles(row.style);
    // Set as text, not picked from the list, so a size the list lacks, such as "102", is shown as
    // it is.
    c.size->setEditText(row.size);
    c.colour->setColour(row.colour);
}

void preview(ShadowLabel* label, const DesignPage::FontControls& c) {
    const FontRow row = fontRow(c);
    setElementFont(*label, row.face, wholeNumber(row.size), row.colour, row.style);
}

} // namespace

// Makes the three widgets as children of the page but does not place them; the caller must add
// them to the grid. FontControls only points to them, so copying it is harmless.
DesignPage::FontControls DesignPage::createFontRow() {
    FontControls c;
    c.face = new FaceBox(this);
    c.size = new QComboBox(this);
    c.size->setEditable(true);
    c.size->setInsertPolicy(QComboBox::NoInsert);
    c.size->addItems(SizeItems);
    c.size->setCurrentText(QStringLiteral("11"));
    c.size->setMaxVisibleItems(SizeItems.size());
    c.size->setFixedWidth(52);
    c.colour = new ColorButton(this);
    c.colour->setFixedWidth(44);
    // The button pointer is captured by value because c is a local that is gone by the time of a
    // click. The window is looked up at the click too, since the page may have been put inside a
    // dialog after it was built.
    connect(c.colour, &QPushButton::clicked, this, [this, button = c.colour] {
        // When no colour is picked the button is not touched, so a system or "none" colour
        // survives a cancelled choice instead of being turned into plain RGB.
        if (const auto picked = m_services.chooseColour(window(), toQColor(button->colour())))
            button->setColour(*picked);
    });
    return c;
}

// The services are held by reference and must outlive the page.
DesignPage::DesignPage(const SetupServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // Columns 0 and 1 together hold the labels, 14 + 78 = 92 pixels before spacing; a widget that
    // starts in column 1 is therefore indented. Column 2 stretches, and columns 3 and 4 hold the
    // size and the colour.
    grid->setColumnMinimumWidth(0, 14);
    grid->setColumnMinimumWidth(1, LabelWidth - 14);
    grid->setColumnStretch(2, 1);
    int row = 0;

    // Leaves row as it is, so the field added next lands beside its label and moves the row on.
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0, 1, 2);
    };
    // Takes the pointers by reference because it creates the widgets and stores them in the page's
    // members.
    auto picker = [&](const QString& text, QLineEdit*& edit, QToolButton*& button) {
        edit = new QLineEdit(this);
        label(text, edit);
        button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        button->setFixedWidth(26);
        auto* box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(edit, 1);
        box->addWidget(button);
        grid->addLayout(box, row++, 2, 1, 3);
    };
    auto addFontRow = [&](const QString& text, FontControls& controls) {
        controls = createFontRow();
        label(text, controls.face);
        grid->addWidget(controls.face, row, 2);
        grid->addWidget(controls.size, row, 3);
        grid->addWidget(controls.colour, row++, 4);
    };

    grid->addWidget(heading(QStringLiteral("Imágenes"), this), row++, 0, 1, 5);
    picker(QStringLiteral("Carpeta:"), vImg, vImgButton);
    vSegIniciar = new SecondsBox(this);
    vSegCambio = new SecondsBox(this);
    {
        label(QStringLiteral("Iniciar (seg):"), vSegIniciar);
        auto* box = new QHBoxLayout;
        box->setSpacing(8);
        vSegIniciar->setFixedWidth(64);
        vSegCambio->setFixedWidth(64);
        auto* cambio = new QLabel(QStringLiteral("Cambio (seg):"), this);
        cambio->setBuddy(vSegCambio);
        box->addWidget(vSegIniciar);
        box->addSpacing(16);
        box->addWidget(cambio);
        box->addWidget(vSegCambio);
        box->addStretch(1);
        grid->addLayout(box, row++, 2, 1, 3);
    }
    picker(QStringLiteral("Fondo:"), vFondo, vFondoButton);

    grid->setRowMinimumHeight(row++, 4);
    grid->addWidget(heading(QStringLiteral("Fuentes y color del texto"), this), row++, 0, 1, 5);
    addFontRow(QStringLiteral("Artículo:"), vNombre);
    addFontRow(QStringLiteral("Unidad:"), vUnidad);
    addFontRow(QStringLiteral("Precio final:"), vPrecioFont);
    addFontRow(QStringLiteral("Precio normal:"), vNormal);
    addFontRow(QStringLiteral("Aviso Oferta:"), vOferta);
    // Built by hand, not with addFontRow, because a check box stands where the label would be. It
    // is created before the total's controls so that Tab reaches it first.
    chSuma = new QCheckBox(QStringLiteral("Sumatoria:"), this);
    vTotal = createFontRow();
    grid->addWidget(chSuma, row, 0, 1, 2);
    grid->addWidget(vTotal.face, row, 2);
    grid->addWidget(vTotal.size, row, 3);
    grid->addWidget(vTotal.colour, row++, 4);
    vMostrarDesc = new QCheckBox(QStringLiteral("Mostrar la descripción del artículo"), this);
    vMostrarDesc->setChecked(true);
    grid->addWidget(vMostrarDesc, row++, 1, 1, 4);

    grid->setRowMinimumHeight(row++, 4);
    grid->addWidget(heading(QStringLiteral("Texto de los elementos"), this), row++, 0, 1, 5);
    vTextoOferta = new QLineEdit(this);
    label(QStringLiteral("Aviso Oferta:"), vTextoOferta);
    grid->addWidget(vTextoOferta, row++, 2, 1, 3);

    grid->setRowMinimumHeight(row++, 4);
    grid->addWidget(heading(QStringLiteral("Posición de los elementos"), this), row++, 0, 1, 5);
    chkPositionRunTime =
        new QCheckBox(QStringLiteral("Permitir mover los elementos de la pantalla"), this);
    chkPositionRunTime->setChecked(true);
    grid->addWidget(chkPositionRunTime, row++, 0, 1, 5);
    grid->setRowStretch(row, 1);

    connect(chSuma, &QCheckBox::toggled, this, [this] { chSumaClick(); });
    connect(vImgButton, &QToolButton::clicked, this, [this] { vImgRightButtonClick(); });
    connect(vFondoButton, &QToolButton::clicked, this, [this] { vFondoRightButtonClick(); });
    // A check box signals only a change, and chSuma starts unchecked, so the first state must be
    // applied by hand: the total's controls and vMostrarDesc begin disabled.
    chSumaClick();
}

void DesignPage::setDesign(const DesignValues& v) {
    vImg->setText(v.imagenes);
    vFondo->setText(v.fondo);
    vSegCambio->setText(v.segsEntre);
    vSegIniciar->setText(v.segsIniciar);
    vTextoOferta->setText(v.textoOferta);
    setFontRow(vNombre, v.nom);
    setFontRow(vUnidad, v.uni);
    setFontRow(vPrecioFont, v.pre);
    setFontRow(vTotal, v.tot);
    setFontRow(vNormal, v.nor);
    setFontRow(vOferta, v.oferta);
    chkPositionRunTime->setChecked(v.moverElementos);
    // If this changes the check, toggled runs chSumaClick; if not, the controls already match it.
    // No further call is needed.
    chSuma->setChecked(v.mostrarSuma);
    vMostrarDesc->setChecked(v.mostrarDescr);
}

// Disabled controls are read as well, so switching the sum off does not lose the total's font or
// the description choice. Nothing is validated here; the seconds and sizes go out as text.
DesignValues DesignPage::design() const {
    DesignValues v;
    v.imagenes = vImg->text();
    v.fondo = vFondo->text();
    v.segsEntre = vSegCambio->text();
    v.segsIniciar = vSegIniciar->text();
    v.textoOferta = vTextoOferta->text();
    v.nom = fontRow(vNombre);
    v.uni = fontRow(vUnidad);
    v.pre = fontRow(vPrecioFont);
    v.tot = fontRow(vTotal);
    v.nor = fontRow(vNormal);
    v.oferta = fontRow(vOferta);
    v.moverElementos = chkPositionRunTime->isChecked();
    v.mostrarSuma = chSuma->isChecked();
    v.mostrarDescr = vMostrarDesc->isChecked();
    return v;
}

// The kiosk's labels carry other names than the rows: vTotal goes to vAcumulados and vNormal to
// vDescuento. The offer row is not shown here.
void DesignPage::applyPreview(KioskScreen& s) const {
    preview(s.vArt, vNombre);
    preview(s.vPrecio, vPrecioFont);
    preview(s.vUnidad, vUnidad);
    preview(s.vAcumulados, vTotal);
    preview(s.vDescuento, vNormal);
}

void DesignPage::chSumaClick() {
    const bool on = chSuma->isChecked();
    // The casts give the list a single element type, which the loop needs to deduce it. Disabling
    // keeps the contents and checks, so they reappear when the sum is switched on again.
    for (QWidget* w : {static_cast<QWidget*>(vTotal.face), static_cast<QWidget*>(vTotal.size),
                       static_cast<QWidget*>(vTotal.colour), static_cast<QWidget*>(vMostrarDesc)})
        w->setEnabled(on);
}

void DesignPage::vImgRightButtonClick() {
    // The current text goes along with the request, and it is replaced only when a folder comes
    // back.
    if (const auto folder = m_services.chooseFolder(window(), FolderPickerTitle, vImg->text()))
        vImg->setText(*folder);
}

void DesignPage::vFondoRightButtonClick() {
    if (const auto file = m_services.chooseFile(window(), vFondo->text()))
        vFondo->setText(*file);
}

} // namespace lz
