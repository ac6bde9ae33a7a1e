#pragma once

#include "kiosk/SetupDialog.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace lz {

// The setup dialog's «Básculas» tab: the layouts of the labels the shop's
// scales print, one at a time, and a field that reads a typed or scanned
// label as the kiosk will, before anything is saved.
//
// A layout is edited as its parts (prefix, weight or amount, its digits and
// decimals, the verifier digit, how the article digits become the key); the
// article gets the digits left. A mask from the file in another order stays as
// it is until one of its parts is changed here.
class ScalePage : public QWidget {
    Q_OBJECT
public:
    explicit ScalePage(QWidget* parent = nullptr);

    void setLayouts(const std::array<ScaleLayoutText, 9>& layouts);
    std::array<ScaleLayoutText, 9> layouts() const;

    // What the test field shows for `code` with the layouts as they stand.
    QString reading(const QString& code) const;

    QComboBox* vBascula = nullptr;
    QCheckBox* vUsar = nullptr;
    QLineEdit* vPrefijo = nullptr;
    QComboBox* vValor = nullptr;
    QSpinBox* vDigitos = nullptr;
    QSpinBox* vDecimales = nullptr;
    QCheckBox* vVerificador = nullptr;
    QComboBox* vClave = nullptr;
    QLineEdit* vTextoClave = nullptr;
    QLabel* lMascara = nullptr;
    QLineEdit* vPrueba = nullptr;
    QLabel* lLectura = nullptr;

private:
    void showLayout(int index);
    void fieldsChanged();
    void updateReading();
    void updateTitles();

    std::array<ScaleLayoutText, 9> m_layouts;
    int m_current = 0;
    bool m_filling = false;
};

} // namespace lz
