#pragma once

#include "kiosk/SetupDialog.h"
#include "screen/IdleTimeout.h"
#include "setup/ConfigurationPage.h"
#include "setup/DesignPage.h"
#include "setup/PicturePage.h"
#include "setup/ScalePage.h"
#include "setup/SearchPage.h"
#include "setup/SetupServices.h"
#include "setup/VoicePage.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;
class QTabWidget;

namespace lz {

class TfMain;

// The setup dialog: signs in to Microsip, picks the connection, the company,
// the price list and the walk-in customer, and holds the looks of the kiosk
// screen. It is made for one edit and composes its pages; the sign-in and
// connection page browses on connections of its own, so what the operator
// merely looks at never reaches the connection the kiosk prices with, which
// only a save (and the restart after it) changes.
//
// On a kiosk that has settings, anyone who typed "conf" (a customer can) gets
// the sign-in alone: the password box starts empty, and nothing else can be
// used until the kiosk's own server (or, with it away, the stored sign-in)
// has accepted what the operator typed. Left alone, the sign-in closes by
// itself and the kiosk prices again.
class TfConecta : public QDialog, public SetupDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Quelvara Punto de Venta");
    static constexpr int ClientWidth = 410;
    static constexpr int ClientHeight = 548;
    // A sign-in nobody types at closes after this long, on a kiosk that ran.
    static constexpr int SignInIdleMs = 60'000;

    explicit TfConecta(TfMain& window, SetupServices services = SetupServices::real());
    ~TfConecta() override;

    // What the settings editor fills and reads.
    void setDesign(const DesignValues& values) override;
    DesignValues design() const override;
    bool showModal() override;
    ConnectionChoice connectionChoice() const override;

    // The opening steps. Showing the dialog runs them once, as soon as its
    // event loop runs; calling it first runs them at once instead.
    void FormShow();
    // The connect action and its steps, on the sign-in page.
    void bConectaClick() { configurationPage->bConectaClick(); }
    bool ConectaMetadatos() { return configurationPage->ConectaMetadatos(); }
    bool ListaEmpresas() { return configurationPage->ListaEmpresas(); }
    void SeleccionaEmpresa() { configurationPage->SeleccionaEmpresa(); }
    void bSaveClick();
    // Also Esc and the window's close box.
    void bCancelClick();
    void Image1Click();
    // Asks for the days (the last 30 unless the operator picks others), writes
    // the manager's report of them and opens it in the browser.
    void bReporteClick();

    // The server accepted the sign-in the boxes show.
    bool signedIn() const { return configurationPage->signedIn(); }
    // What the operator may do waits for the sign-in.
    bool locked() const { return configurationPage->locked(); }
    bool connecting() const { return configurationPage->connecting(); }
    IdleTimeout& signInIdle() { return m_signInIdle; }

    QTabWidget* PageControl = nullptr;
    QWidget* tabConfiguracion = nullptr;
    QWidget* tabDiseno = nullptr;
    QLabel* Image1 = nullptr;
    ConfigurationPage* configurationPage = nullptr;
    DesignPage* designPage = nullptr;
    ScalePage* scalePage = nullptr;
    PicturePage* picturePage = nullptr;
    VoicePage* voicePage = nullptr;
    SearchPage* searchPage = nullptr;
    QPushButton* bReporte = nullptr;
    QPushButton* bSave = nullptr;
    QPushButton* bCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void opening();
    // Enables what waits for the operator's sign-in, or disables it.
    void applyLock();
    // The sign-in was left alone: the boxes over it close, then the dialog.
    void leftAlone();
    void closeBoxes();
    void refuse(QWidget* focus, const QString& text);

    TfMain& m_window;
    SetupServices m_services;
    IdleTimeout m_signInIdle{SignInIdleMs, [this] { leftAlone(); }};
    static constexpr int BoxCloserMs = 250;
    QTimer m_boxCloser;
    bool m_opened = false;
    bool m_closed = false;
};

} // namespace lz
