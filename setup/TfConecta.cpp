#include "setup/TfConecta.h"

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
#include "settings/DataFolder.h"
#include "setup/LookupBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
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

// The hourglass for as long as it lives.
struct BusyCursor {
    BusyCursor() { setScreenCursor(ScreenCursor::Hourglass); }
    ~BusyCursor() { setScreenCursor(ScreenCursor::Default); }
};

// The kiosk's connection callbacks, with a failed attach told in a box: the
// operator sits at the dialog, as nobody does at the kiosk's own screen.
ConnectionUi dialogUi(TfMain& window) {
    ConnectionUi ui = window.connections().ui();
    ui.notify = [](const QString& text) {
        showMessage(text, DefaultMessageTitle, mb::IconInformation);
    };
    return ui;
}

} // namespace

TfConecta::TfConecta(TfMain& window, SetupServices services)
    // Over the kiosk window, which stays on top of everything else.
    : QDialog(&window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_window(window), m_services(std::move(services)) {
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
    // The kiosk's ErrorDB: the class of the last attach, whichever connection made it.
    configurationPage = new ConfigurationPage(m_window.state().ErrorDB, dialogUi(m_window));
    tabConfiguracion = configurationPage;
    designPage = new DesignPage(m_services);
    tabDiseno = designPage;
    PageControl->addTab(tabConfiguracion, QStringLiteral("Configuración"));
    PageControl->addTab(tabDiseno, QStringLiteral("Diseño"));
    scalePage = new ScalePage;
    PageControl->addTab(scalePage, QStringLiteral("Básculas"));
    picturePage = new PicturePage(m_services);
    PageControl->addTab(picturePage, QStringLiteral("Fotos"));
    searchPage = new SearchPage;
    PageControl->addTab(searchPage, QStringLiteral("Búsqueda"));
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
    connect(configurationPage, &ConfigurationPage::lockChanged, this, [this] { applyLock(); });
    connect(configurationPage, &ConfigurationPage::cancelDue, this, [this] { bCancelClick(); });
    connect(configurationPage, &ConfigurationPage::shown, this,
            [this] { PageControl->setCurrentWidget(tabConfiguracion); });
    m_boxCloser.setInterval(BoxCloserMs);
    connect(&m_boxCloser, &QTimer::timeout, this, [this] { closeBoxes(); });
    applyLock();
}

// --- the settings editor's side

void TfConecta::setDesign(const DesignValues& v) {
    designPage->setDesign(v);
    scalePage->setLayouts(v.basculas);
    picturePage->setValues(v.mostrarFoto, v.fotos);
    searchPage->setValue(v.buscar);
    voicePage->setValues(v.voz);
}

DesignValues TfConecta::design() const {
    DesignValues v = designPage->design();
    v.basculas = scalePage->layouts();
    v.mostrarFoto = picturePage->show();
    v.fotos = picturePage->folder();
    v.buscar = searchPage->value();
    v.voz = voicePage->values();
    return v;
}

bool TfConecta::showModal() {
    return exec() == QDialog::Accepted;
}

ConnectionChoice TfConecta::connectionChoice() const {
    return configurationPage->connectionChoice();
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

    // A kiosk that started with settings is locked until its operator signs in,
    // also where the file went away since.
    const bool locked = hasSettings();
    configurationPage->lock(locked);
    // A customer who typed "conf" and walked away leaves no kiosk blocked, not
    // even by the box of a failed discovery. One that never ran has nothing
    // to price meanwhile: it waits.
    if (locked && m_window.state().Ran)
        m_signInIdle.start();

    DiscoveryResult found = m_services.discover();
    if (!found.message.isEmpty())
        showMessage(found.message, DefaultMessageTitle, mb::IconInformation);
    if (m_closed)
        return;
    configurationPage->open(std::move(found));
    PageControl->setCurrentWidget(tabConfiguracion);
    state::reportPainted(*this, locked ? "setup ready, signed out" : "setup ready");
}

void TfConecta::applyLock() {
    const bool open = !locked();
    PageControl->setTabEnabled(PageControl->indexOf(tabDiseno), open);
    PageControl->setTabEnabled(PageControl->indexOf(scalePage), open);
    PageControl->setTabEnabled(PageControl->indexOf(picturePage), open);
    PageControl->setTabEnabled(PageControl->indexOf(searchPage), open);
    PageControl->setTabEnabled(PageControl->indexOf(voicePage), open);
    bReporte->setEnabled(open);
    bSave->setEnabled(open);
    Image1->setToolTip(open ? MakerWebAddress : QString());
    // Signed in, the dialog waits for the operator from here on.
    if (open)
        m_signInIdle.stop();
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
    return QDialog::eventFilter(watched, event);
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
    if (!configurationPage->companyAttached()) {
        refuse(nullptr, MustConnect);
        return;
    }
    designPage->applyPreview(m_window.elements());
    const auto empty = [](const LookupBox* box) {
        const QString value = box->value();
        return value == LookupBox::EmptyValue || value.isEmpty();
    };
    if (empty(configurationPage->vPrecio)) {
        refuse(configurationPage->vPrecio, MustPickPriceList);
        return;
    }
    if (empty(configurationPage->vCliente)) {
        refuse(configurationPage->vCliente, MustPickCustomer);
        return;
    }
    m_closed = true;
    done(QDialog::Accepted);
}

void TfConecta::bCancelClick() {
    // The connect action may be waiting in a nested loop: leave once it ends.
    if (configurationPage->deferCancel())
        return;
    // Whether the program ends, or goes back to pricing, is the settings
    // editor's to decide: a kiosk still waiting for its server at the start
    // is not ready yet.
    m_signInIdle.stop();
    m_window.tImagen().setEnabled(true);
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
