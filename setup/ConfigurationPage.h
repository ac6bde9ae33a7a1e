#pragma once

#include "connect/ConnectionManager.h"
#include "connect/DescubreConexiones.h"
#include "kiosk/SetupDialog.h"
#include "pricing/CompanyDatabase.h"
#include "screen/WindowTimer.h"
#include "setup/LookupList.h"

#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lz {

class LookupBox;

// The setup dialog's "Configuración" tab: the sign-in (user, connection,
// password, "&Conectar"), then the company, the price list to show and the
// walk-in customer. It browses on connections of its own: what the operator
// merely looks at never reaches the connection the kiosk prices with.
//
// On a kiosk that started with settings the page is locked: the sign-in is
// checked on the kiosk's own saved server, whatever the connection box shows,
// and nothing but user, password and "&Conectar" can be used until it passes.
// With that server away, the stored user and password decide, here.
class ConfigurationPage : public QWidget {
    Q_OBJECT
public:
    // Between two attempts while the server cannot be reached, and how many
    // attempts follow the first.
    static constexpr int RetryIntervalMs = 6000;
    static constexpr int MaxRetries = 50;

    // errorDb is the kiosk's ErrorDB; ui tells the page's attach failures.
    ConfigurationPage(std::int32_t& errorDb, ConnectionUi ui, QWidget* parent = nullptr);

    // Locked when the kiosk has settings: the opening says so first.
    void lock(bool locked);
    // The opening's part of this page: the connections found, the stored (or
    // found) user name, the stored connection.
    void open(DiscoveryResult found);

    // The steps of the sign-in.
    void bConectaClick();
    bool ConectaMetadatos();
    bool ListaEmpresas();
    void SeleccionaEmpresa();

    // A save needs a sign-in; what a signed-in page shows is what signed in.
    ConnectionChoice connectionChoice() const;
    // The server accepted the sign-in the boxes show, and the company is attached on it.
    bool signedIn() const { return m_signIn.has_value(); }
    bool companyAttached() const;
    // What the operator may do waits for the operator's sign-in.
    bool locked() const { return m_locked && !m_proven; }
    // True while the connect action runs (and waits).
    bool connecting() const { return m_connecting; }
    // A cancel asked for while the connect action waits goes once it ends
    // (cancelDue); false when nothing runs and the cancel may go now.
    bool deferCancel();

    WindowTimer& tCuenta() { return m_tCuenta; }
    ConnectionManager& connections() { return m_connections; }
    CompanyDatabase& companyDatabase() { return m_company; }
    // The connections offered, in the order of vConexiones.
    const std::vector<ConnectionEntry>& entries() const { return m_entries; }

    LookupList mPrecios;
    LookupList mClientes;

    // The boxes of the sign-in, in the order Enter moves through them.
    QLineEdit* vUsuario = nullptr;
    QComboBox* vConexiones = nullptr;
    QLineEdit* vPass = nullptr;
    QPushButton* bConecta = nullptr;
    // What is chosen once signed in.
    QComboBox* vEmpresas = nullptr;
    LookupBox* vPrecio = nullptr;
    LookupBox* vCliente = nullptr;

signals:
    // locked() changed.
    void lockChanged();
    // A cancel deferred by deferCancel() may go now.
    void cancelDue();
    // Enter moved through the sign-in: the page wants to be the one shown.
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void vUsuarioChange();
    void applyLock();
    bool signInEnter(QObject* box);
    void emptyLookups();
    // After the first sign-in: the stored company, price list and customer.
    void selectStored();
    // The connection the box names, picked from the list or typed, with the
    // name the settings keep; while locked, the kiosk's own saved one.
    std::optional<ConnectionEntry> selectedConnection() const;
    // Tells the operator why the typed connection is none; false when it is one.
    bool refuseTypedConnection();
    void selectCompany(const QString& name);
    // The saved server gave no verdict: the stored sign-in decides.
    void showProvenConnection();
    void proveHere();
    // A sign-in of the locked page refused: counted, logged, never with what was typed.
    void refused();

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

    CompanyDatabase m_company;
    ConnectionManager m_connections;
    std::vector<ConnectionEntry> m_entries;
    WindowTimer m_tCuenta{RetryIntervalMs, false};
    // The company is attached and a save accepted only on the last sign-in that
    // succeeded with the texts shown; any change of them drops it.
    std::optional<SignIn> m_signIn;
    std::optional<SignIn> m_trying;
    // The kiosk had settings when the page opened: the operator proves who
    // they are once, on the kiosk's own server, before anything else.
    // Locked until the opening says otherwise: nothing is open before it runs.
    bool m_locked = true;
    bool m_proven = false;
    // The running connect action is the locked page's proof.
    bool m_proving = false;
    bool m_storedSelected = false;
    bool m_connecting = false;
    bool m_cancelPending = false;
};

} // namespace lz
