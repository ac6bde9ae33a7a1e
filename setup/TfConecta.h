#pragma once

#include "connect/ConnectionManager.h"
#include "connect/DescubreConexiones.h"
#include "kiosk/SetupDialog.h"
#include "pricing/CompanyDatabase.h"
#include "screen/IdleTimeout.h"
#include "screen/WindowTimer.h"
#include "setup/ConfigurationPage.h"
#include "setup/DesignPage.h"
#include "setup/LookupList.h"
#include "setup/PicturePage.h"
#include "setup/ScalePage.h"
#include "setup/SetupServices.h"
#include "setup/VoicePage.h"

#include <QDialog>
#include <QTimer>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lz {

class LookupBox;
class TfMain;

// The setup dialog: signs in to Microsip, picks the connection, the company,
// the price list and the walk-in customer, and holds the looks of the kiosk
// screen. It is made for one edit and browses on connections of its own: what
// the operator merely looks at never reaches the connection the kiosk prices
// with, which only a save (and the restart after it) changes.
//
// On a kiosk that has settings, anyone who typed "conf" (a customer can) gets
// the sign-in alone: the password box starts empty, and nothing else can be
// used until the server has accepted what the operator typed. Left alone, the
// sign-in closes by itself and the kiosk prices again.
class TfConecta : public QDialog, public SetupDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Quelvara Punto de Venta");
    static constexpr int ClientWidth = 410;
    static constexpr int ClientHeight = 548;
    // Between two attempts while the server cannot be reached, and how many
    // attempts follow the first.
    static constexpr int RetryIntervalMs = 6000;
    static constexpr int MaxRetries = 50;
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
    // The connect action.
    void bConectaClick();
    bool ConectaMetadatos();
    bool ListaEmpresas();
    void SeleccionaEmpresa();
    void bSaveClick();
    // Also Esc and the window's close box.
    void bCancelClick();
    void Image1Click();
    // Asks for the days (the last 30 unless the operator picks others), writes
    // the manager's report of them and opens it in the browser.
    void bReporteClick();

    WindowTimer& tCuenta() { return m_tCuenta; }
    // The dialog's own configuration, metadata and company connections.
    ConnectionManager& connections() { return m_connections; }
    CompanyDatabase& companyDatabase() { return m_company; }
    // True while the connect action runs (and waits).
    bool connecting() const { return m_connecting; }
    // The server accepted the sign-in the boxes show.
    bool signedIn() const { return m_signIn.has_value(); }
    // What the operator may do waits for the sign-in.
    bool locked() const { return m_locked && !m_signIn; }
    IdleTimeout& signInIdle() { return m_signInIdle; }
    // The connections offered, in the order of vConexiones.
    const std::vector<ConnectionEntry>& connections() const { return m_entries; }

    // Tab "Configuración".
    QTabWidget* PageControl = nullptr;
    QWidget* tabConfiguracion = nullptr;
    QWidget* tabDiseno = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* vUsuario = nullptr;
    QComboBox* vConexiones = nullptr;
    QLineEdit* vPass = nullptr;
    QPushButton* bConecta = nullptr;
    QComboBox* vEmpresas = nullptr;
    LookupBox* vPrecio = nullptr;
    LookupBox* vCliente = nullptr;
    ConfigurationPage* configurationPage = nullptr;
    DesignPage* designPage = nullptr;
    ScalePage* scalePage = nullptr;
    PicturePage* picturePage = nullptr;
    VoicePage* voicePage = nullptr;
    QCheckBox* chSuma = nullptr;
    QCheckBox* vMostrarDesc = nullptr;
    QLineEdit* vTextoOferta = nullptr;
    QCheckBox* chkPositionRunTime = nullptr;
    QPushButton* bReporte = nullptr;
    QPushButton* bSave = nullptr;
    QPushButton* bCancel = nullptr;

    LookupList mPrecios;
    LookupList mClientes;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void opening();
    QWidget* createConfiguracion();
    QWidget* createDiseno();
    void vUsuarioChange();
    // Enables what waits for the operator's sign-in, or disables it.
    void applyLock();
    // The sign-in was left alone: the boxes over it close, then the dialog.
    void leftAlone();
    void closeBoxes();
    // After the first sign-in: the stored company, price list and customer.
    void selectStored();
    // Enter in one of the sign-in boxes moves on to the next.
    bool signInEnter(QObject* box);
    void emptyLookups();
    // The connection the box names, picked from the list or typed, with the
    // name the settings keep; nothing when the box names none.
    std::optional<ConnectionEntry> selectedConnection() const;
    // Tells the operator why the typed connection is none; false when it is one.
    bool refuseTypedConnection();
    void selectCompany(const QString& name);
    void refuse(QWidget* focus, const QString& text);

    // What one successful attach of the configuration database signed in with.
    struct SignIn {
        QString usuario;
        QString passw;
        QString conexion;
        // The connection base the databases' paths start with.
        QString base;
    };
    // The sign-in the running connect action tries, unless changed meanwhile.
    SignIn currentSignIn() const;

    TfMain& m_window;
    SetupServices m_services;
    CompanyDatabase m_company;
    ConnectionManager m_connections;
    std::vector<ConnectionEntry> m_entries;
    WindowTimer m_tCuenta{RetryIntervalMs, false};
    // The company is attached and a save accepted only on the last sign-in that
    // succeeded with the texts shown; any change of them drops it.
    std::optional<SignIn> m_signIn;
    std::optional<SignIn> m_trying;
    IdleTimeout m_signInIdle{SignInIdleMs, [this] { leftAlone(); }};
    static constexpr int BoxCloserMs = 250;
    QTimer m_boxCloser;
    // The kiosk had settings when the dialog opened: the operator signs in.
    bool m_locked = false;
    bool m_storedSelected = false;
    bool m_opened = false;
    bool m_connecting = false;
    bool m_cancelPending = false;
    bool m_closed = false;
};

} // namespace lz
