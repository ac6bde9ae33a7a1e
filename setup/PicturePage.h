#pragma once

#include "setup/SetupServices.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace lz {

// The setup dialog's «Fotos» tab: whether the kiosk shows the article's
// picture beside its price, and the folder of pictures named by code that
// stands in where Microsip has none.
class PicturePage : public QWidget {
    Q_OBJECT
public:
    explicit PicturePage(const SetupServices& services, QWidget* parent = nullptr);

    void setValues(bool show, const QString& folder);
    bool show() const;
    QString folder() const;

    QCheckBox* vMostrarFoto = nullptr;
    QLineEdit* vFotos = nullptr;
    QToolButton* vFotosButton = nullptr;

private:
    void chooseFolder();
    void showChanged();

    const SetupServices& m_services;
};

} // namespace lz
