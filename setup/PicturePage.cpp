/*
 * Shows a tick box and a folder field and hands their values back to the setup dialog. setValues()
 * fills both, show() and folder() read them; nothing is saved here. A change of the tick runs
 * showChanged(), which enables or disables the folder controls, and the folder button reaches a
 * picker through m_services.
 */
#include "setup/PicturePage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace lz {

// The services are kept by reference and read at each click, so they must live as long as the page
// is in use.
PicturePage::PicturePage(const SetupServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
    auto* page = new QVBoxLayout(this);
    vMostrarFoto = new QCheckBox(QStringLiteral("Mostrar la foto del artículo"), this);
    page->addWidget(vMostrarFoto);

    auto* where = new QLabel(
        QStringLiteral("La foto se muestra junto al precio. Primero se usa la imagen del artículo "
                       "en Microsip; si no tiene, un archivo de esta carpeta con el nombre del "
                       "código escaneado o de una clave del artículo, terminado en .jpg, .jpeg o "
                       ".png (por ejemplo 7501000000005.jpg)."),
        this);
    where->setWordWrap(true);
    page->addWidget(where);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("Carpeta de fotos:"), this);
    vFotos = new QLineEdit(this);
    caption->setBuddy(vFotos);
    vFotosButton = new QToolButton(this);
    vFotosButton->setText(QStringLiteral("…"));
    vFotosButton->setFixedWidth(26);
    row->addWidget(caption);
    row->addSpacing(6);
    row->addWidget(vFotos, 1);
    row->addWidget(vFotosButton);
    page->addLayout(row);

    auto* later = new QLabel(
        QStringLiteral("Una foto nueva o cambiada se ve en la pantalla a más tardar al día "
                       "siguiente. Si un artículo no tiene foto, el espacio queda vacío."),
        this);
    later->setWordWrap(true);
    page->addWidget(later);
    page->addStretch(1);

    connect(vFotosButton, &QToolButton::clicked, this, [this] { chooseFolder(); });
    connect(vMostrarFoto, &QCheckBox::toggled, this, [this] { showChanged(); });
    // The tick box starts unticked without sending toggled, so the folder controls are disabled
    // here.
    showChanged();
}

void PicturePage::setValues(bool show, const QString& folder) {
    vMostrarFoto->setChecked(show);
    vFotos->setText(folder);
    // setChecked() sends toggled only when the tick changes; this call covers the other case.
    showChanged();
}

bool PicturePage::show() const {
    return vMostrarFoto->isChecked();
}

QString PicturePage::folder() const {
    return vFotos->text();
}

void PicturePage::showChanged() {
    // The folder stays as typed, so switching the pictures off and on loses nothing.
    vFotos->setEnabled(vMostrarFoto->isChecked());
    vFotosButton->setEnabled(vMostrarFoto->isChecked());
}

void PicturePage::chooseFolder() {
    // Calling an empty std::function would throw, so services without a picker make the button do
    // nothing.
    if (!m_services.chooseFolder)
        return;
    // The picker starts at the typed folder; a cancel returns nothing and leaves the text alone.
    if (const auto folder = m_services.chooseFolder(
            window(), QStringLiteral("Seleccione la carpeta de fotos de los artículos"),
            vFotos->text()))
        vFotos->setText(*folder);
}

} // namespace lz
