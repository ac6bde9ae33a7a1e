#pragma once

#include <QWidget>

class QCheckBox;

namespace lz {

// The setup dialog's «Búsqueda» tab: whether the kiosk shows the «Buscar»
// button, which lets a customer find an article by its name or short key.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    explicit SearchPage(QWidget* parent = nullptr);

    void setValue(bool on);
    bool value() const;

    QCheckBox* vBuscar = nullptr;
};

} // namespace lz
