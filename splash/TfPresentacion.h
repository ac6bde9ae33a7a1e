#pragma once

#include "screen/WindowTimer.h"

#include <QDialog>

class QFrame;
class QLabel;

namespace lz {

class PictureBox;

// The small window that presents the program while the kiosk window is about
// to appear: the maker's logo, the program's name, the edition picture, the
// version and the maker's web address as a link. It closes itself two seconds
// after it shows.
class TfPresentacion : public QDialog {
    Q_OBJECT
public:
    explicit TfPresentacion(QWidget* parent = nullptr);

    QFrame* Shape1 = nullptr;
    QLabel* lbVersion = nullptr;
    PictureBox* vrs = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbWeb = nullptr;
    PictureBox* Image1 = nullptr;

    WindowTimer& tClose() { return m_tClose; }

    void tCloseTimer();
    void lbWebClick();
    void lbWebMouseEnter();
    void lbWebMouseLeave();

    static constexpr int ClientWidth = 357;
    static constexpr int ClientHeight = 361;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();

    WindowTimer m_tClose{2000, false};
};

// The program's file version as four numbers joined by dots; empty when the
// program carries no version.
QString versionText();

// Shows the splash modally until it closes itself, then releases it.
void showSplash();

} // namespace lz
