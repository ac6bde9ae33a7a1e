#include "setup/TfConecta.h"

#include "connect/ConnectionManager.h"
#include "connect/TypedConnection.h"
#include "kiosk/OperatorGate.h"
#include "kiosk/SettingsLoad.h"
#include "kiosk/TfMain.h"
#include "pricing/Clock.h"
#include "report/ReportCommand.h"
#include "screen/Application.h"
#include "screen/Cursor.h"
#include "screen/FormLook.h"
#include "screen/Maker.h"
#include "screen/MessageBox.h"
#include "screen/StateReport.h"
#include "service/Events.h"
#include "settings/Base64.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "setup/LookupBox.h"
#include "setup/PicturePage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace lz {

namespace {

const QString MustConnect = QStringLiteral("Debe conectarse a una base de datos.");
const QString MustPickPriceList = QStringLiteral("Debe seleccionar una lista de precios");
const QString MustPickCustomer = QStringLiteral("Debe seleccionar un cliente");
const QString ConfigAttachTitle = QStringLiteral("Error al conectar a la base de datos");
const QString CompanyAttachTitle = QStringLiteral("Error");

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

} // namespace

TfConecta::TfConecta(TfMain& window, SetupServices services)
    // Over the kiosk window, which stays on top of everything else.
    : QDialog(&window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_window(window), m_services(std::move(services)),
      // The kiosk's ErrorDB: the class of the last attach, whichever connection made it.
      m_connections(m_company, window.state().ErrorDB) {
    // The operator sits at the dialog: a failed attach is told in a box, as
    // it is not on the kiosk's own screen.
    ConnectionUi ui = window.connections().ui();
    ui.notify = [](const QString& text) {
        showMessage(text, DefaultMessageTitle, mb::IconInformation);
    };
    m_connections.setUi(std::move(ui));
    FormCreate();
}

TfConecta::~TfConecta() = default;

void TfConecta::FormCreate() {
    setWindowTitle(Caption);
    applyFormLook(*this);
    setFixedSize(ClientWidth, ClientHeight);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);

    Image1 = new QLabel(this);
    const QSize logoSize(140, 92);
    const qreal ratio = devicePixelRatioF();
    QPixmap logo = makerLogo(logoSize * ratio);
    logo.setDevicePixelRatio(ratio);
    Image1->setPixmap(logo);
    Image1->setFixedSize(logoSize);
    Image1->setToolTip(MakerWebAddress);
    Image1->installEventFilter(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);

    PageControl = new QTabWidget(this);
    tabConfiguracion = createConfiguracion();
    tabDiseno = createDiseno();
    PageControl->addTab(tabConfiguracion, QStringLiteral("Configuración"));
    PageControl->addTab(tabDiseno, QStringLiteral("Diseño"));
    scalePage = new ScalePage;
    PageControl->addTab(scalePage, QStringLiteral("Básculas"));
    picturePage = new PicturePage(m_services);
    PageControl->addTab(picturePage, QStringLiteral("Fotos"));
    voicePage = new VoicePage([this]() -> speech::Speaker& { return m_window.speech().speaker(); });
    PageControl->addTab(voicePage, QStringLiteral("Voz"));
    layout->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    bReporte = new QPushButton(QStringLiteral("Reporte de consultas"), this);
    bReporte->setToolTip(QStringLiteral("Lo que los clientes consultaron en los días que elija "
                                        "(los últimos 30 si no los cambia), con los códigos no "
                                        "encontrados"));
    buttons->addWidget(bReporte);
    buttons->addStretch(1);
    bSave = new QPushButton(QStringLiteral("&Guardar"), this);
    bCancel = new QPushButton(QStringLiteral("Ca&ncelar"), this);
    for (QPushButton* b : {bSave, bCancel}) {
        b->setMinimumWidth(84);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(bSave, &QPushButton::clicked, this,
            [this] { app::reportErrors([this] { bSaveClick(); }); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
    connect(bReporte, &QPushButton::clicked, this, [this] { bReporteClick(); });
    connect(&m_tCuenta, &WindowTimer::timeout, this, [this] { m_tCuenta.setEnabled(false); });
    m_boxCloser.setInterval(BoxCloserMs);
    connect(&m_boxCloser, &QTimer::timeout, this, [this] { closeBoxes(); });

    setTabOrder(vUsuario, vConexiones);
    setTabOrder(vConexiones, vPass);
    setTabOrder(vPass, bConecta);
    setTabOrder(bConecta, vEmpresas);
    setTabOrder(vEmpresas, vPrecio);
    setTabOrder(vPrecio, vCliente);
}

QWidget* TfConecta::createConfiguracion() {
    configurationPage = new ConfigurationPage(mPrecios, mClientes);
    ConfigurationPage* page = configurationPage;
    vUsuario = page->vUsuario;
    vConexiones = page->vConexiones;
    vPass = page->vPass;
    bConecta = page->bConecta;
    vEmpresas = page->vEmpresas;
    vPrecio = page->vPrecio;
    vCliente = page->vCliente;

    connect(vUsuario, &QLineEdit::textChanged, this, [this] { vUsuarioChange(); });
    connect(vPass, &QLineEdit::textChanged, this, [this] { vUsuarioChange(); });
    // Only the operator's pick: an entry selected from code leaves the rule alone.
    connect(vConexiones, &QComboBox::activated, this, [this] { vUsuarioChange(); });
    connect(vConexiones->lineEdit(), &QLineEdit::textEdited, this, [this] { vUsuarioChange(); });
    connect(bConecta, &QPushButton::clicked, this, [this] {
        // The operator's click on a box left empty is told; the opening's own
        // connect on a stored name that matches nothing stays silent.
        if (!refuseTypedConnection())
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
    return page;
}

QWidget* TfConecta::createDiseno() {
    designPage = new DesignPage(m_services);
    return designPage;
}

// --- the settings editor's side

void TfConecta::setDesign(const DesignValues& v) {
    designPage->setDesign(v);
    scalePage->setLayouts(v.basculas);
    picturePage->setValues(v.mostrarFoto, v.fotos);
    voicePage->setValues(v.voz);
}

DesignValues TfConecta::design() const {
    DesignValues v = designPage->design();
    v.basculas = scalePage->layouts();
    v.mostrarFoto = picturePage->show();
    v.fotos = picturePage->folder();
    v.voz = voicePage->values();
    return v;
}

bool TfConecta::showModal() {
    return exec() == QDialog::Accepted;
}

ConnectionChoice TfConecta::connectionChoice() const {
    // A save needs a sign-in; what a signed-in dialog shows is what signed in.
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

// --- opening

void TfConecta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once the dialog's own loop runs: the steps wait and ask, and a close
    // asked for before the loop started would leave it running.
    if (!m_opened)
        QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TfConecta::FormShow() {
    if (m_opened)
        return;
    m_opened = true;
    app::reportErrors([this] { opening(); });
}

void TfConecta::opening() {
    EmpresaActual.clear();
    // The kiosk stands still while the operator decides: nothing of it stays
    // open on the shop's database meanwhile.
    EndCompanyTransactions(m_window.companyDatabase());

    m_locked = hasSettings();
    applyLock();
    // A customer who typed "conf" and walked away leaves no kiosk blocked, not
    // even by the box of a failed discovery. One that never ran has nothing
    // to price meanwhile: it waits.
    if (locked() && m_window.state().Ran)
        m_signInIdle.start();

    DiscoveryResult found = m_services.discover();
    if (!found.message.isEmpty())
        showMessage(found.message, DefaultMessageTitle, mb::IconInformation);
    if (m_closed)
        return;
    m_entries = std::move(found.connections);
    vConexiones->clear();
    for (const ConnectionEntry& e : m_entries)
        vConexiones->addItem(e.name);
    if (found.userName)
        vUsuario->setText(*found.userName);

    // The stored user name only: the stored password never leaves the
    // settings file for the dialog. What signs in is what the operator types,
    // checked by the server the operator chose.
    vUsuario->setText(decodeBase64(dialogSetting(QStringLiteral("Usuario"))));
    vPass->clear();
    const QString stored = dialogSetting(QStringLiteral("Conexion"));
    if (!m_entries.empty())
        vConexiones->setCurrentIndex(findNoCase(vConexiones, stored));
    // A connection typed at the last save is found in no list: it shows again as typed.
    if (vConexiones->currentIndex() < 0 && parseTypedConnection(stored).conn) {
        vConexiones->setEditText(stored);
        vUsuarioChange();
    }

    PageControl->setCurrentWidget(tabConfiguracion);
    (vUsuario->text().isEmpty() ? vUsuario : vPass)->setFocus();
    state::reportPainted(*this, locked() ? "setup ready, signed out" : "setup ready");
}

void TfConecta::selectStored() {
    // A first run has nothing stored to show.
    if (!m_locked || std::exchange(m_storedSelected, true) || vEmpresas->count() == 0)
        return;
    selectCompany(dialogSetting(QStringLiteral("Empresa")));
    SeleccionaEmpresa();
    vPrecio->setValue(dialogSetting(QStringLiteral("PrecioID")));
    vCliente->setValue(dialogSetting(QStringLiteral("ClienteID")));
}

void TfConecta::applyLock() {
    const bool open = !locked();
    PageControl->setTabEnabled(PageControl->indexOf(tabDiseno), open);
    PageControl->setTabEnabled(PageControl->indexOf(scalePage), open);
    PageControl->setTabEnabled(PageControl->indexOf(picturePage), open);
    PageControl->setTabEnabled(PageControl->indexOf(voicePage), open);
    bReporte->setEnabled(open);
    Image1->setToolTip(open ? MakerWebAddress : QString());
}

void TfConecta::leftAlone() {
    if (!locked() || m_closed)
        return;
    event::setupLeftAlone();
    closeBoxes();
    bCancelClick();
    // A connect action under way ends after its current attempt, which may
    // still ask: its boxes close too, until the dialog has.
    if (!m_closed)
        m_boxCloser.start();
}

void TfConecta::closeBoxes() {
    // Boxes a failed sign-in left open would hold the dialog: they go first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            box->done(0);
    }
    if (m_closed)
        m_boxCloser.stop();
}

// --- sign-in

void TfConecta::vUsuarioChange() {
    // A typed connection is checked when the operator connects, who is then
    // told what is wrong with it.
    bConecta->setEnabled(!isBlank(vUsuario->text()) && !vPass->text().isEmpty() &&
                         !isBlank(vConexiones->currentText()));
    // Only "&Conectar" signs in again: a company picked meanwhile is not attached.
    m_signIn.reset();
    m_trying.reset();
    m_company.fbDatabase.setConnected(false);
    applyLock();
}

bool TfConecta::signInEnter(QObject* box) {
    PageControl->setCurrentWidget(tabConfiguracion);
    if (box == vUsuario) {
        vConexiones->setFocus(Qt::TabFocusReason);
    } else if (box == vConexiones || box == vConexiones->lineEdit()) {
        if (!refuseTypedConnection())
            vPass->setFocus(Qt::TabFocusReason);
    } else if (bConecta->isEnabled())
        bConecta->setFocus(Qt::TabFocusReason);
    return true;
}

bool TfConecta::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::Enter:
            if (!locked())
                setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            unsetCursor();
            break;
        case QEvent::MouseButtonRelease:
            Image1Click();
            break;
        default:
            break;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return signInEnter(watched);
    }
    return QDialog::eventFilter(watched, event);
}

TfConecta::SignIn TfConecta::currentSignIn() const {
    const std::optional<ConnectionEntry> conn = selectedConnection();
    return {vUsuario->text(), vPass->text(), conn ? conn->name : QString(),
            conn ? conn->conn.DB : QString()};
}

std::optional<ConnectionEntry> TfConecta::selectedConnection() const {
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

bool TfConecta::refuseTypedConnection() {
    if (selectedConnection())
        return false;
    showMessage(parseTypedConnection(vConexiones->currentText()).problem, DefaultMessageTitle,
                mb::IconInformation);
    vConexiones->setFocus(Qt::OtherFocusReason);
    return true;
}

void TfConecta::emptyLookups() {
    mPrecios.clear();
    mClientes.clear();
}

void TfConecta::bConectaClick() {
    // Its waits handle events: a click meanwhile must not start a second action
    // inside the first.
    if (m_connecting)
        return;
    // Only what the operator typed signs in, and never nothing.
    if (vPass->text().isEmpty())
        return;
    const std::optional<ConnectionEntry> conn = selectedConnection();
    // A connection typed wrong is told, and nothing else changes.
    if (!conn && !isBlank(vConexiones->currentText())) {
        refuseTypedConnection();
        return;
    }
    emptyLookups();
    vEmpresas->clear();
    // A stored connection name that matches no entry leaves nothing to connect
    // to: nothing is attached, and the button waits for the operator's pick.
    if (!conn) {
        vUsuarioChange();
        return;
    }
    m_connecting = true;
    m_trying = currentSignIn();
    try {
        BusyCursor busy;
        ConnectionManager& c = m_connections;
        ConnectionManager::setSignIn(c.fbConfig, m_trying->usuario, m_trying->passw);
        c.fbConfig.setDatabaseName(configDatabasePath(conn->conn.DB));
        ConectaMetadatos();
        int retries = 0;
        while (!ListaEmpresas() && c.ErrorDB == 1 && retries < MaxRetries) {
            ++retries;
            m_tCuenta.waitForTick();
            // A cancel (or a sign-in left alone) ends the waits for an absent server.
            if (m_cancelPending)
                break;
        }
    } catch (...) {
        m_connecting = false;
        m_trying.reset();
        // The failure is reported first; a cancel asked for meanwhile follows it.
        if (std::exchange(m_cancelPending, false))
            QTimer::singleShot(0, this, [this] { bCancelClick(); });
        throw;
    }
    m_connecting = false;
    m_trying.reset();
    // Keys typed from here on find the companies listed and the first one's
    // price lists and customers filled.
    if (!m_cancelPending)
        selectStored();
    if (m_company.fbDatabase.connected())
        state::report("setup connected");
    if (std::exchange(m_cancelPending, false))
        bCancelClick();
}

bool TfConecta::ConectaMetadatos() {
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

bool TfConecta::ListaEmpresas() {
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
    // These texts signed in, unless the operator changed them while the action waited.
    if (m_trying) {
        m_signIn = m_trying;
        // Signed in: the dialog waits for the operator from here on.
        m_signInIdle.stop();
        applyLock();
    }
    if (!c.fbConfigTrans.active())
        c.fbConfigTrans.start();
    db::Statement& q = c.qConfig;
    q.close();
    q.setSql({QStringLiteral("select nombre_corto"), QStringLiteral("from empresas")});
    QStringList names;
    for (q.execute(); !q.eof(); q.next())
        names << q.field(0).asString();
    q.close();
    std::stable_sort(names.begin(), names.end(), nameLess);
    vEmpresas->clear();
    vEmpresas->addItems(names);
    if (vEmpresas->count() > 0) {
        selectCompany(EmpresaActual);
        if (vEmpresas->currentIndex() < 0)
            vEmpresas->setCurrentIndex(0);
        SeleccionaEmpresa();
    }
    vEmpresas->setEnabled(true);
    return true;
}

void TfConecta::selectCompany(const QString& name) {
    vEmpresas->setCurrentIndex(findNoCase(vEmpresas, name));
}

void TfConecta::SeleccionaEmpresa() {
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
    auto fill = [&company](LookupList& list, const QStringList& sql) {
        db::Statement& q = company.Query;
        q.close();
        q.setSql(sql);
        std::vector<LookupList::Row> rows;
        for (q.execute(); !q.eof(); q.next())
            rows.push_back({q.field(0).asInt(), q.field(1).asString()});
        q.close();
        list.append(std::move(rows));
    };
    fill(mPrecios, {QStringLiteral("select precio_empresa_id, nombre"),
                    QStringLiteral("from precios_empresa")});
    fill(mClientes, {QStringLiteral("select cliente_id, nombre"), QStringLiteral("from clientes")});
    // Nothing of ours stays open on the shop's database while the operator decides.
    CommitUpdate(company);
}

// --- the way out

void TfConecta::refuse(QWidget* focus, const QString& text) {
    if (focus) {
        PageControl->setCurrentWidget(tabConfiguracion);
        focus->setFocus(Qt::OtherFocusReason);
    }
    showMessage(text, DefaultMessageTitle, mb::IconInformation);
}

void TfConecta::bSaveClick() {
    if (!m_signIn || !m_company.fbDatabase.connected()) {
        refuse(nullptr, MustConnect);
        return;
    }
    designPage->applyPreview(m_window.elements());
    const auto empty = [](const LookupBox* box) {
        const QString value = box->value();
        return value == LookupBox::EmptyValue || value.isEmpty();
    };
    if (empty(vPrecio)) {
        refuse(vPrecio, MustPickPriceList);
        return;
    }
    if (empty(vCliente)) {
        refuse(vCliente, MustPickCustomer);
        return;
    }
    m_closed = true;
    done(QDialog::Accepted);
}

void TfConecta::bCancelClick() {
    // The connect action may be waiting in a nested loop: leave once it ends.
    if (m_connecting) {
        m_cancelPending = true;
        return;
    }
    // Whether the program ends is the settings editor's to decide: a kiosk
    // that ran goes back to pricing on its saved settings.
    m_signInIdle.stop();
    m_window.tImagen().setEnabled(true);
    m_window.state().VerificaForeground = true;
    m_closed = true;
    done(QDialog::Rejected);
}

void TfConecta::reject() {
    bCancelClick();
}

void TfConecta::closeEvent(QCloseEvent* event) {
    event->ignore();
    bCancelClick();
}

void TfConecta::keyPressEvent(QKeyEvent* event) {
    // Enter does not press a default button: a button takes it only when it
    // has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfConecta::Image1Click() {
    // A browser is a way out to the desktop: the operator's only.
    if (locked())
        return;
    m_services.openAddress(MakerWebLink);
}

void TfConecta::bReporteClick() {
    if (locked())
        return;
    const std::filesystem::path folder =
        m_services.journalFolder ? m_services.journalFolder() : dataFolder();
    const QDateTime now = localNow();
    const QDate today = now.date();
    std::optional<std::pair<QDate, QDate>> period{{today.addDays(-29), today}};
    if (m_services.chooseReportPeriod)
        period = m_services.chooseReportPeriod(this, period->first, period->second, today);
    if (!period)
        return;
    // The command line's checks, so that both refuse the same periods.
    const ParsedRequest parsed =
        parseReportArguments({QStringLiteral("--desde"), period->first.toString(Qt::ISODate),
                              QStringLiteral("--hasta"), period->second.toString(Qt::ISODate)},
                             today, folder);
    if (!parsed.request) {
        showMessage(parsed.problem, Caption, mb::IconError);
        return;
    }
    ReportOutcome outcome;
    {
        BusyCursor busy;
        outcome = writeReport(*parsed.request, folder, now);
    }
    if (!outcome.ok) {
        showMessage(outcome.problem, Caption, mb::IconError);
        return;
    }
    m_services.openAddress(QUrl::fromLocalFile(outcome.page).toString());
    if (!outcome.unreadable.isEmpty())
        showMessage(outcome.unreadable.join(QLatin1Char('\n')) +
                        QStringLiteral("\n\nEl reporte no incluye esos días."),
                    Caption, mb::IconError);
}

} // namespace lz
