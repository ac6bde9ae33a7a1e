/*
 * Builds the sign-in and company boxes and sets them out in a two-column grid, labels on the left
 * and fields on the right. It connects no signals and reads no settings: the owner fills the boxes
 * through the public pointers and enables the ones that start disabled.
 */
#include "setup/ConfigurationPage.h"

#include "setup/LookupBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lz {

namespace {
constexpr int TextLength = 31;
constexpr int LabelWidth = 92;
} // namespace

ConfigurationPage::ConfigurationPage(LookupList& precios, LookupList& clientes, QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 16, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, LabelWidth + 14);
    grid->setColumnStretch(1, 1);

    // Qt's Tab key follows the order in which the widgets are created, so this order matches the
    // rows from top to bottom.
    vUsuario = new QLineEdit(this);
    vUsuario->setMaxLength(TextLength);
    vConexiones = new QComboBox(this);
    // Microsip's connections are listed; one it does not know is typed. The
    // list's completion still picks an entry by its first letters.
    vConexiones->setEditable(true);
    // Enter on a typed connection leaves the list as it is; the text stays only in the edit box.
    vConexiones->setInsertPolicy(QComboBox::NoInsert);
    vConexiones->lineEdit()->setPlaceholderText(QStringLiteral("servidor/3050:C:\\Microsip datos"));
    vPass = new QLineEdit(this);
    vPass->setMaxLength(TextLength);
    vPass->setEchoMode(QLineEdit::Password);
    // A password is typed, never copied out of its box or through a menu.
    vPass->setContextMenuPolicy(Qt::NoContextMenu);
    bConecta = new QPushButton(QStringLiteral("&Conectar"), this);
    // Starts disabled, as the company list does; nothing on this page enables either of them.
    bConecta->setEnabled(false);
    bConecta->setMinimumWidth(84);
    vEmpresas = new QComboBox(this);
    vEmpresas->setEditable(false);
    vEmpresas->setMaxVisibleItems(12);
    vEmpresas->setEnabled(false);
    vPrecio = new LookupBox(precios, QStringLiteral(" < Seleccione una lista de precios >"), this);
    vCliente = new LookupBox(clientes, QStringLiteral(" < Seleccione el cliente eventual >"), this);

    int row = 0;
    // Puts a label and its field on the current row, then moves to the next, so the calls must
    // come in display order.
    auto add = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row++, 1);
    };
    add(QStringLiteral("Nombre de usuario:"), vUsuario);
    add(QStringLiteral("Conexión:"), vConexiones);
    add(QStringLiteral("Contraseña:"), vPass);
    grid->addWidget(bConecta, row++, 1, Qt::AlignRight);
    grid->setRowMinimumHeight(row++, 10);
    add(QStringLiteral("Empresa:"), vEmpresas);
    add(QStringLiteral("Precio a mostrar:"), vPrecio);
    add(QStringLiteral("Cliente eventual:"), vCliente);
    // By now row is one past the last field: the fields, the button and the gap fill rows 0 to 7,
    // and the empty row 8 takes the spare height, keeping the boxes at the top.
    grid->setRowStretch(row, 1);
}

} // namespace lz
