/*
 * Holds the search setting as the state of one checkbox: TfConecta fills it through setValue() and
 * reads it back through value(), and nothing here saves or applies it.
 */
#include "setup/SearchPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lz {

SearchPage::SearchPage(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    vBuscar = new QCheckBox(QStringLiteral("Permitir buscar artículos por nombre"), this);
    page->addWidget(vBuscar);
    auto* what = new QLabel(
        QStringLiteral("La pantalla muestra el botón «Buscar»: el cliente escribe en un teclado "
                       "de la pantalla parte del nombre (o la clave corta de frutas y verduras) y "
                       "toca el artículo para ver su precio, como si lo hubiera escaneado. Solo "
                       "se listan los artículos con precio en la lista elegida."),
        this);
    what->setWordWrap(true);
    page->addWidget(what);
    // The stretch takes the height left over, so the checkbox and its explanation stay together at
    // the top of the tab.
    page->addStretch(1);
}

void SearchPage::setValue(bool on) {
    vBuscar->setChecked(on);
}

bool SearchPage::value() const {
    return vBuscar->isChecked();
}

} // namespace lz
