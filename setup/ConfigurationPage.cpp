#include "setup/ConfigurationPage.h"

#include "connect/TypedConnection.h"
#include "kiosk/OperatorGate.h"
#include "kiosk/SettingsLoad.h"
#include "pricing/SetupQueries.h"
#include "screen/Application.h"
#include "screen/Cursor.h"
#include "screen/MessageBox.h"
#include "screen/StateReport.h"
#include "service/Events.h"
#include "settings/Base64.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "setup/LookupBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace lz {

namespace {

constexpr int TextLength = 31;
constexpr int LabelWidth = 92;

const QString ConfigAttachTitle = QStringLiteral("Error al conectar a la base de datos");
const QString CompanyAttachTitle = QStringLiteral("Error");
const QString WrongSignIn = QStringLiteral("El nombre de usuario o la contraseña no son válidos");
const QString WrongHere =
    QStringLiteral("El servidor del kiosco no responde, y el nombre de usuario o la contraseña "
                   "no son los que el kiosco tiene guardados.\rEl kiosco sigue esperando a su "
                   "servidor.");

bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; });
}

QString withoutBlanks(QString text) {
    text.remove(u' ');
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// A value of the settings file as the dialog reads it, with the dialog's default.
QString dialogSetting(const QString& key) {
    return readSetting(SettingsReader::Dialog, sectionLumbrazetal, key);
}

// The entry whose text equals name without regard to case, or -1.
int findNoCase(const QComboBox* box, const QString& name) {
    return box->findText(name, Qt::MatchFixedString);
}

// The hourglass for as long as it lives.
struct BusyCursor {
    BusyCursor() { setScreenCursor(ScreenCursor::Hourglass); }
    ~BusyCursor() { setScreenCursor(ScreenCursor::Default); }
};

std::vector<LookupList::Row> lookupRows(const std::vector<NamedId>& read) {
    std::vector<LookupList::Row> rows;
    rows.reserve(read.size());
    for (const NamedId& r : read)
        rows.push_back({r.id, r.nombre});
    return rows;
}

} // namespace

ConfigurationPage::ConfigurationPage(std::int32_t& errorDb, ConnectionUi ui, QWidget* parent)
    : QWidget(parent), m_connections(m_company, errorDb) {
    m_connections.setUi(std::move(ui));
    layOut();
    applyLock();
    connect(&m_tCuenta, &WindowTimer::timeout, this, [this] { m_tCuenta.setEnabled(false); });

    connect(vUsuario, &QLineEdit::textChanged, this, [this] { vUsuarioChange(); });
    connect(vPass, &QLineEdit::textChanged, this, [this] { vUsuarioChange(); });
    // Only the operator's pick: an entry selected from code leaves the rule alone.
    connect(vConexiones, &QComboBox::activated, this, [this] { vUsuarioChange(); });
    connect(vConexiones->lineEdit(), &QLineEdit::textEdited, this, [this] { vUsuarioChange(); });
    connect(bConecta, &QPushButton::clicked, this, [this] {
        // The operator's click on a box left empty is told; the opening's own
        // connect on a stored name that matches nothing stays silent.
        if (locked() || !refuseTypedConnection())
            app::reportErrors([this] { bConectaClick(); });
    });
    connect(vEmpresas, &QComboBox::activated, this,
            [this] { app::reportErrors([this] { SeleccionaEmpresa(); }); });
    connect(vPrecio, &QComboBox::activated, this,
            [this] { state::reportPainted(*this, "setup price list chosen"); });
    connect(vCliente, &QComboBox::activated, this,
            [this] { state::reportPainted(*this, "setup customer chosen"); });
    for (QWidget* w :
         {static_cast<QWidget*>(vUsuario), static_cast<QWidget*>(vConexiones),
          static_cast<QWidget*>(vConexiones->lineEdit()), static_cast<QWidget*>(vPass)})
        w->installEventFilter(this);
}

void ConfigurationPage::layOut() {
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 16, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, LabelWidth + 14);
    grid->setColumnStretch(1, 1);

    vUsuario = new QLineEdit(this);
    vUsuario->setMaxLength(TextLength);
    vConexiones = new QComboBox(this);
    // Microsip's connections are listed; one it does not know is typed. The
    // list's completion still picks an entry by its first letters.
    vConexiones->setEditable(true);
    vConexiones->setInsertPolicy(QComboBox::NoInsert);
    vConexiones->lineEdit()->setPlaceholderText(QStringLiteral("servidor/3050:C:\\Microsip datos"));
    vPass = new QLineEdit(this);
    vPass->setMaxLength(TextLength);
    vPass->setEchoMode(QLineEdit::Password);
    // A password is typed, never copied out of its box or through a menu.
    vPass->setContextMenuPolicy(Qt::NoContextMenu);
    bConecta = new QPushButton(QStringLiteral("&Conectar"), this);
    bConecta->setEnabled(false);
    bConecta->setMinimumWidth(84);
    vEmpresas = new QComboBox(this);
    vEmpresas->setEditable(false);
    vEmpresas->setMaxVisibleItems(12);
    vEmpresas->setEnabled(false);
    vPrecio = new LookupBox(mPrecios, QStringLiteral(" < Seleccione una lista de precios >"), this);
    vCliente =
        new LookupBox(mClientes, QStringLiteral(" < Seleccione el cliente eventual >"), this);

    int row = 0;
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
    grid->setRowStretch(row, 1);

    setTabOrder(vUsuario, vConexiones);
    setTabOrder(vConexiones, vPass);
    setTabOrder(vPass, bConecta);
    setTabOrder(bConecta, vEmpresas);
    setTabOrder(vEmpresas, vPrecio);
    setTabOrder(vPrecio, vCliente);
}

// --- opening

void ConfigurationPage::lock(bool locked) {
    m_locked = locked;
    m_proven = false;
    applyLock();
    emit lockChanged();
}

void ConfigurationPage::open(DiscoveryResult found) {
    m_entries = std::move(found.connections);
    vConexiones->clear();
    for (const ConnectionEntry& e : m_entries)
        vConexiones->addItem(e.name);
    if (found.userName)
        vUsuario->setText(*found.userName);

    // The stored user name only: the stored password never leaves the
    // settings for the dialog. On a kiosk that has settings, those it started
    // with, whatever became of the file since.
    const std::optional<StartingSettings>& start = startingSettings();
    const bool fromStart = m_locked && start;
    vUsuario->setText(fromStart ? start->usuario
                                : decodeBase64(dialogSetting(QStringLiteral("Usuario"))));
    vPass->clear();
    const QString stored = fromStart ? start->conexion : dialogSetting(QStringLiteral("Conexion"));
    if (!m_entries.empty())
        vConexiones->setCurrentIndex(findNoCase(vConexiones, stored));
    // A connection typed at the last save is found in no list: it shows again as typed.
    if (vConexiones->currentIndex() < 0 && (m_locked || parseTypedConnection(stored).conn))
        vConexiones->setEditText(stored);
    // Settings that name no connection: the locked box shows the saved server
    // the sign-in goes to, not a placeholder that reads like one.
    if (m_locked && isBlank(stored))
        showProvenConnection();
    vUsuarioChange();
    applyLock();
    (vUsuario->text().isEmpty() ? vUsuario : vPass)->setFocus();
}

void ConfigurationPage::selectStored() {
    // A first run has nothing stored to show.
    if (!m_locked || vEmpresas->count() == 0 || std::exchange(m_storedSelected, true))
        return;
    const std::optional<StartingSettings>& start = startingSettings();
    selectCompany(start ? start->empresa : dialogSetting(QStringLiteral("Empresa")));
    SeleccionaEmpresa();
    vPrecio->setValue(dialogSetting(QStringLiteral("PrecioID")));
    vCliente->setValue(dialogSetting(QStringLiteral("ClienteID")));
}

void ConfigurationPage::applyLock() {
    // The sign-in alone until the operator has proved who they are: no other
    // connection can stand in for the kiosk's own.
    const bool open = !locked();
    vConexiones->setEnabled(open);
    vPrecio->setEnabled(open);
    vCliente->setEnabled(open);
    if (!open)
        vEmpresas->setEnabled(false);
}

// --- sign-in

void ConfigurationPage::vUsuarioChange() {
    // A typed connection is checked when the operator connects, who is then
    // told what is wrong with it. The locked page signs in on the kiosk's own
    // connection, whatever the box shows or lists.
    bConecta->setEnabled(!isBlank(vUsuario->text()) && !vPass->text().isEmpty() &&
                         (locked() || !isBlank(vConexiones->currentText())));
    // Only "&Conectar" signs in again: a company picked meanwhile is not attached.
    m_signIn.reset();
    m_trying.reset();
    m_company.fbDatabase.setConnected(false);
}

bool ConfigurationPage::signInEnter(QObject* box) {
    emit shown();
    if (box == vUsuario) {
        (vConexiones->isEnabled() ? static_cast<QWidget*>(vConexiones) : vPass)
            ->setFocus(Qt::TabFocusReason);
    } else if (box == vConexiones || box == vConexiones->lineEdit()) {
        if (!refuseTypedConnection())
            vPass->setFocus(Qt::TabFocusReason);
    } else if (bConecta->isEnabled())
        bConecta->setFocus(Qt::TabFocusReason);
    return true;
}

bool ConfigurationPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return signInEnter(watched);
    }
    return QWidget::eventFilter(watched, event);
}

ConfigurationPage::SignIn ConfigurationPage::currentSignIn() const {
    const std::optional<ConnectionEntry> conn = selectedConnection();
    return {vUsuario->text(), vPass->text(), conn ? conn->name : QString(),
            conn ? conn->conn.DB : QString()};
}

std::optional<ConnectionEntry> ConfigurationPage::selectedConnection() const {
    if (locked()) {
        const std::optional<StartingSettings>& start = startingSettings();
        if (!start)
            return std::nullopt;
        const std::optional<QString> base =
            savedConnectionBase(start->db, start->dbm, start->empresa);
        if (!base)
            return std::nullopt;
        // Named as Microsip lists it, where it does; always on the saved server.
        const int named = findNoCase(vConexiones, start->conexion);
        const QString name =
            named >= 0 && named < int(m_entries.size()) ? m_entries[named].name : start->conexion;
        return ConnectionEntry{name, TConn{*base}};
    }
    const QString text = vConexiones->currentText();
    const int i = vConexiones->currentIndex();
    if (i >= 0 && i < int(m_entries.size()) && m_entries[i].name == text)
        return m_entries[i];
    // An entry's name typed in full is that entry.
    const int named = findNoCase(vConexiones, text.trimmed());
    if (named >= 0 && named < int(m_entries.size()))
        return m_entries[named];
    if (const TypedConnection typed = parseTypedConnection(text); typed.conn)
        return ConnectionEntry{text.trimmed(), *typed.conn};
    return std::nullopt;
}

bool ConfigurationPage::refuseTypedConnection() {
    if (locked() || selectedConnection())
        return false;
    showMessage(parseTypedConnection(vConexiones->currentText()).problem, DefaultMessageTitle,
                mb::IconInformation);
    vConexiones->setFocus(Qt::OtherFocusReason);
    return true;
}

void ConfigurationPage::emptyLookups() {
    mPrecios.clear();
    mClientes.clear();
}

bool ConfigurationPage::deferCancel() {
    if (!m_connecting)
        return false;
    m_cancelPending = true;
    return true;
}

void ConfigurationPage::refused() {
    SecretThrottle& throttle = operatorThrottle();
    throttle.failed();
    event::signInRefused(throttle.failures());
}

void ConfigurationPage::showProvenConnection() {
    // The box names the connection the sign-in goes to, or went to: a later
    // «Conectar» goes there unless the operator picks or types another.
    if (vConexiones->currentIndex() >= 0 || parseTypedConnection(vConexiones->currentText()).conn)
        return;
    if (const std::optional<ConnectionEntry> conn = selectedConnection())
        vConexiones->setEditText(conn->conn.DB);
}

void ConfigurationPage::proveHere() {
    if (!matchesStoredSignIn(vUsuario->text(), vPass->text())) {
        refused();
        showMessage(WrongHere, DefaultMessageTitle, mb::IconError);
        return;
    }
    operatorThrottle().succeeded();
    event::signInCheckedHere();
    showProvenConnection();
    m_proven = true;
    applyLock();
    vUsuarioChange();
    emit lockChanged();
    state::report("setup signed in, server away");
}

void ConfigurationPage::bConectaClick() {
    // Its waits handle events: a click meanwhile must not start a second action
    // inside the first.
    if (m_connecting)
        return;
    // Only what the operator typed signs in, and never nothing.
    if (vPass->text().isEmpty())
        return;
    const bool proving = locked();
    if (proving) {
        if (const std::optional<int> wait = operatorThrottle().secondsToWait()) {
            showMessage(waitBeforeTryingText(*wait), DefaultMessageTitle, mb::IconInformation);
            return;
        }
    }
    const std::optional<ConnectionEntry> conn = selectedConnection();
    // A connection typed wrong is told, and nothing else changes.
    if (!proving && !conn && !isBlank(vConexiones->currentText())) {
        refuseTypedConnection();
        return;
    }
    emptyLookups();
    vEmpresas->clear();
    if (!conn) {
        // Settings that name no server the kiosk could ask: the stored
        // sign-in is all there is to check.
        if (proving)
            proveHere();
        // A stored connection name that matches no entry leaves nothing to
        // connect to: nothing is attached, and the button waits for the
        // operator's pick.
        else
            vUsuarioChange();
        return;
    }
    m_connecting = true;
    m_proving = proving;
    m_trying = currentSignIn();
    ConnectionManager& c = m_connections;
    try {
        BusyCursor busy;
        ConnectionManager::setSignIn(c.fbConfig, m_trying->usuario, m_trying->passw);
        c.fbConfig.setDatabaseName(configDatabasePath(conn->conn.DB));
        ConectaMetadatos();
        int retries = 0;
        // The kiosk's own server away: the stored sign-in decides at once,
        // and the kiosk goes on waiting for its server by itself.
        while (!ListaEmpresas() && c.ErrorDB == 1 && !proving && retries < MaxRetries) {
            ++retries;
            m_tCuenta.waitForTick();
            // A cancel (or a sign-in left alone) ends the waits for an absent server.
            if (m_cancelPending)
                break;
        }
    } catch (...) {
        m_connecting = false;
        m_proving = false;
        m_trying.reset();
        // The failure is reported first; a cancel asked for meanwhile follows it.
        if (std::exchange(m_cancelPending, false))
            QTimer::singleShot(0, this, [this] { emit cancelDue(); });
        throw;
    }
    m_connecting = false;
    m_proving = false;
    m_trying.reset();
    if (proving && !m_proven) {
        if (c.ErrorDB == 1)
            proveHere();
        else if (c.SignInRefused)
            refused();
        c.fbMetadatos.setConnected(false);
    }
    // Keys typed from here on find the companies listed and the first one's
    // price lists and customers filled.
    if (!m_cancelPending)
        selectStored();
    if (m_company.fbDatabase.connected())
        state::report("setup connected");
    if (std::exchange(m_cancelPending, false))
        emit cancelDue();
}

bool ConfigurationPage::ConectaMetadatos() {
    const std::optional<ConnectionEntry> conn = selectedConnection();
    if (!conn)
        return false;
    ConnectionManager& c = m_connections;
    const QString userid = withoutBlanks(vUsuario->text());
    c.fbMetadatos.setConnected(false);
    ConnectionManager::setSignIn(c.fbMetadatos, userid, vPass->text());
    c.fbMetadatos.setDatabaseName(metadataDatabasePath(conn->conn.DB));
    QString eMsg;
    return c.Conectar(c.fbMetadatos, eMsg);
}

bool ConfigurationPage::ListaEmpresas() {
    ConnectionManager& c = m_connections;
    QString eMsg;
    if (!c.Conectar(c.fbConfig, eMsg)) {
        showMessage(eMsg, ConfigAttachTitle, mb::IconError);
        return false;
    }
    // The configuration database is needed only for the list, also when
    // reading it fails.
    struct Detach {
        db::Connection& config;
        ~Detach() { config.close(); }
    } detach{c.fbConfig};
    // The locked page's proof: a server checked the password. A database
    // opened in this process checks none: the stored sign-in must match.
    if (m_proving && m_trying) {
        if (!passwordCheckedByServer(c.qConfig) &&
            !matchesStoredSignIn(m_trying->usuario, m_trying->passw)) {
            c.SignInRefused = true;
            showMessage(WrongSignIn, ConfigAttachTitle, mb::IconError);
            return false;
        }
        operatorThrottle().succeeded();
        showProvenConnection();
        m_proven = true;
        applyLock();
        emit lockChanged();
        state::report("setup signed in");
    }
    // These texts signed in, unless the operator changed them while the action waited.
    if (m_trying)
        m_signIn = m_trying;
    if (!c.fbConfigTrans.active())
        c.fbConfigTrans.start();
    QStringList names = readCompanyNames(c.qConfig);
    std::stable_sort(names.begin(), names.end(), nameLess);
    vEmpresas->clear();
    vEmpresas->addItems(names);
    if (vEmpresas->count() > 0) {
        selectCompany(EmpresaActual);
        if (vEmpresas->currentIndex() < 0)
            vEmpresas->setCurrentIndex(0);
        SeleccionaEmpresa();
    }
    vEmpresas->setEnabled(!locked());
    return true;
}

void ConfigurationPage::selectCompany(const QString& name) {
    vEmpresas->setCurrentIndex(findNoCase(vEmpresas, name));
}

void ConfigurationPage::SeleccionaEmpresa() {
    emptyLookups();
    EmpresaActual = vEmpresas->currentText();
    if (isBlank(EmpresaActual))
        return;
    CompanyDatabase& company = m_company;
    company.fbDatabase.setConnected(false);
    // The company is attached on the sign-in that listed it, never on texts
    // changed since.
    if (!m_signIn)
        return;
    ConnectionManager::setSignIn(company.fbDatabase, m_signIn->usuario, m_signIn->passw);
    company.fbDatabase.setDatabaseName(companyDatabasePath(m_signIn->base, EmpresaActual));
    QString eMsg;
    if (!m_connections.Conectar(company.fbDatabase, eMsg)) {
        showMessage(eMsg, CompanyAttachTitle, mb::IconError);
        return;
    }
    mPrecios.append(lookupRows(readPriceLists(company.Query)));
    mClientes.append(lookupRows(readCustomers(company.Query)));
    // Nothing of ours stays open on the shop's database while the operator decides.
    CommitUpdate(company);
}

bool ConfigurationPage::companyAttached() const {
    return m_signIn && m_company.fbDatabase.connected();
}

ConnectionChoice ConfigurationPage::connectionChoice() const {
    const SignIn s = m_signIn ? *m_signIn : currentSignIn();
    ConnectionChoice choice;
    choice.conexion = s.conexion;
    choice.usuario = s.usuario;
    choice.passw = s.passw;
    choice.db = m_company.fbDatabase.databaseName();
    choice.dbm = m_connections.fbMetadatos.databaseName();
    // The list's name as the company keeps it: the next start finds the list by it.
    choice.precio = vPrecio->fullName();
    choice.precioId = vPrecio->value();
    choice.clienteId = vCliente->value();
    return choice;
}

} // namespace lz
