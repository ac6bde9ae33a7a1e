#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lz {

class LookupBox;
class LookupList;

// The setup dialog's "Configuración" tab: the sign-in (user, connection,
// password), then the company, the price list to show and the walk-in
// customer. The dialog runs its steps; this page only lays the boxes out.
class ConfigurationPage : public QWidget {
    Q_OBJECT
public:
    ConfigurationPage(LookupList& precios, LookupList& clientes, QWidget* parent = nullptr);

    // The boxes of the sign-in, in the order Enter moves through them.
    QLineEdit* vUsuario = nullptr;
    QComboBox* vConexiones = nullptr;
    QLineEdit* vPass = nullptr;
    QPushButton* bConecta = nullptr;
    // What is chosen once signed in.
    QComboBox* vEmpresas = nullptr;
    LookupBox* vPrecio = nullptr;
    LookupBox* vCliente = nullptr;
};

} // namespace lz
