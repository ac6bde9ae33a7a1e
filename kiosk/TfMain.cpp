#include "kiosk/TfMain.h"

#include "kiosk/MoneyText.h"
#include "kiosk/OperatorGate.h"

#include "connect/MicrosipVersion.h"
#include "pricing/Clock.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/LookupPrice.h"
#include "screen/Application.h"
#include "screen/FormLook.h"
#include "screen/MessageBox.h"
#include "screen/StateReport.h"
#include "service/Events.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace lz {

TfMain::TfMain(const Wiring& wire, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_screen(KioskScreen::create(this)),
      m_display(m_screen),
      m_editor({m_state, m_screen, m_display, m_tImagen, m_idleEnd, m_services}),
      m_scan({m_state, m_screen, m_tImagen, m_display, m_services, m_editor, m_connectionScreen}),
      m_keeper(*this, m_state) {
    setWindowTitle(app::Title);
    applyFormLook(*this);
    setFocusPolicy(Qt::StrongFocus);

    resize(DesignWidth, DesignHeight);
    if (QScreen* s = screen())
        move(s->geometry().center() - QPoint(DesignWidth / 2, DesignHeight / 2));

    setDefaultServices();
    makeSearch();
    if (wire)
        wire(*this, m_services);

    connect(&m_tEntrada, &WindowTimer::timeout, this, [this] { tEntradaTimer(); });
    connect(&m_tImagen, &WindowTimer::timeout, this, [this] { tImagenTimer(); });
    connect(&m_tBackground, &WindowTimer::timeout, this, [this] { tBackgroundTimer(); });
    connect(&m_tCuenta, &WindowTimer::timeout, this, [this] { tCuentaTimer(); });
    connect(&m_idleEnd, &WindowTimer::timeout, this, [this] { idleEndTimer(); });
    connect(m_screen.bCerrar, &ShadowLabel::clicked, this, [this] { bCerrarClick(); });
    connect(m_screen.bSavePos, &QPushButton::clicked, this, [this] { bSavePosClick(); });
    connect(m_screen.bBuscar, &ShadowLabel::clicked, this, [this] { bBuscarClick(); });
    // Ending the program some other way than closing the window still closes
    // the connections and keeps the placement.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { FormClose(); });

    FormCreate();
    followScreens();
}

void TfMain::followScreens() {
    auto again = [this] { maximiseIfRunning(); };
    connect(qApp, &QGuiApplication::screenAdded, this, again);
    connect(qApp, &QGuiApplication::screenRemoved, this, again);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, again);
    watchScreen(screen());
}

void TfMain::watchScreen(QScreen* s) {
    disconnect(m_screenWatch);
    if (!s)
        return;
    m_screenWatch = connect(s, &QScreen::geometryChanged, this, [this] { maximiseIfRunning(); });
}

void TfMain::maximiseIfRunning() {
    // Only a kiosk that runs takes the whole screen; its start does so itself.
    if (m_state.VerificaForeground && !m_tEntrada.isEnabled())
        maximise();
}

TfMain::~TfMain() {
    m_state.Imagenes.clear();
}

void TfMain::setDefaultServices() {
    // The real parts; tests replace some of them through the wiring.
    m_connections.setUi({[this](const QString& text) { m_connectionScreen.notify(text); },
                         [this](const QString& failure) {
                             // A kiosk waiting for its server at the start already stands as it
                             // will run: full-screen, laid out for the display.
                             if (!m_state.VerificaForeground)
                                 maximise();
                             m_connectionScreen.waitBeforeRetry(failure);
                         },
                         [this] { m_connectionScreen.clearResult(); },
                         [this](bool busy) { m_connectionScreen.busyCursor(busy); },
                         [] { return app::terminating(); }});
    m_services.CargaConfig = [this] {
        // Nobody may stand at the kiosk when it starts: a failed attach is
        // told on its screen and in the log, never in a box.
        ConnectionScreen::Unattended unattended(m_connectionScreen);
        const bool loaded = m_settingsLoad.CargaConfig();
        // Whether the picture shows decides where the result stands.
        m_scaling.FormResize();
        m_speech.configure(m_state.Voz);
        return loaded;
    };
    m_speech.wire(m_services);
    m_services.CheckMicrosipVersion = [this] {
        QStringList refused;
        const QStringList accepted = acceptedMicrosipVersions(
            readSetting(sectionLumbrazetal, AcceptedVersionsKey, QString()), &refused);
        for (const QString& item : refused)
            event::acceptedVersionIgnored(item);
        return lz::CheckMicrosipVersion(m_connections, accepted);
    };
    m_services.InstallDiscountProcedure = [this] { InstallDiscountProcedure(m_db); };
    m_services.LookupPrice = [this](const QString& code) {
        PriceResult r = LookupScan(m_db, code, m_context, m_state.Basculas);
        m_idleEnd.setEnabled(false);
        m_idleEnd.setEnabled(true);
        return r;
    };
    m_services.articlePicture = [this](const PriceResult& result,
                                       std::function<void(PictureOutcome)> answer) {
        if (!m_state.MostrarFoto || m_screen.vFoto->isHidden()) {
            answer(PictureOutcome::Unknown);
            return;
        }
        pictures().request(
            result,
            {m_db.fbDatabase.databaseName(), m_db.fbDatabase.params(), m_state.CarpetaFotos},
            std::move(answer));
    };
    m_services.Reconectar = [this] {
        const bool attached = m_connections.Reconectar();
        // After an outage the catalogue may have changed meanwhile.
        if (attached && m_indexer)
            rebuildSearchIndex();
        return attached;
    };
    m_services.closeCompanyDatabase = [this] { m_db.fbDatabase.close(); };
    m_services.companyDatabaseAttached = [this] { return m_db.fbDatabase.connected(); };
    m_services.closeConnections = [this] { m_connections.closeAll(); };
    m_services.ReadControlPlacement = [this] { m_placement.ReadControlPlacement(); };
    m_services.WriteControlPlacement = [this] { m_placement.WriteControlPlacement(); };
    m_services.ShowLayoutPreview = [this] { ShowLayoutPreview(m_screen, m_state); };
    m_services.showSplash = [] {};
    m_services.ShowNextImage = [this] { m_slideshow.ShowNextImage(); };
    m_services.terminate = [] { app::terminate(); };
    m_services.restart = [this] {
        m_restartWhenClosed = true;
        // Once the handler that asked has returned: the setup dialog that saved
        // is gone by then, with the connections it browsed on.
        QTimer::singleShot(0, this, [this] { handOver(); });
    };
    m_services.startAnotherInstance = [] { return app::startAgain(); };
}

void TfMain::makeSearch() {
    m_search = new search::SearchScreen(
        *this, {[this](const auto& asked) { return searchPrices(asked); },
                [this](const QString& code) { return searchScanned(code); },
                [this](const search::SearchScreen::Outcome& o) { searchClosed(o); }});
}

void TfMain::rebuildSearchIndex() {
    if (!m_indexer)
        m_indexer = std::make_unique<search::SearchIndexer>(
            [this](std::shared_ptr<const search::SearchIndex> index) {
                m_search->setIndex(std::move(index));
                state::report("search index ready");
            });
    m_indexer->rebuild(
        {m_db.fbDatabase.databaseName(), m_db.fbDatabase.params(), m_context.PrecioID});
}

void TfMain::bBuscarClick() {
    if (!m_state.VerificaForeground || !m_state.Buscar || layoutMode() || m_search->isOpen())
        return;
    // The slideshow waits while the customer searches; the search's own idle
    // time closes it.
    m_tImagen.setEnabled(false);
    m_search->open();
}

std::vector<QString>
TfMain::searchPrices(const std::vector<std::pair<std::int32_t, QString>>& asked) {
    std::vector<QString> out(asked.size());
    std::vector<std::int32_t> ids;
    for (const auto& a : asked)
        ids.push_back(a.first);
    app::reportErrors([&] {
        std::optional<std::vector<PriceResult>> many =
            m_db.lookupBlock.runMany(m_db, ids, m_context);
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const PriceResult* r = nullptr;
            if (many)
                for (const PriceResult& m : *many)
                    if (m.ArticleID == asked[i].first && m.Stage == LookupStage::PriceFinal)
                        r = &m;
            PriceResult alone;
            // Where the gathered reads cannot serve, each price as a scan would read it.
            if (!r && !asked[i].second.isEmpty()) {
                alone = m_services.LookupPrice(asked[i].second);
                if (alone.Stage == LookupStage::PriceFinal && alone.ArticleID == asked[i].first)
                    r = &alone;
            }
            if (r)
                out[i] = moneyText(r->FinalPrice, m_display.locale());
        }
    });
    // No transaction of the prices stays open once the customer stops.
    m_idleEnd.setEnabled(false);
    m_idleEnd.setEnabled(true);
    return out;
}

bool TfMain::searchScanned(const QString& code) {
    // The operator's command opens nothing from the customer's search.
    if (isConfCommand(code) || code.isEmpty())
        return false;
    m_search->dismiss();
    app::reportErrors([&] { m_scan.priceCode(code, false); });
    return true;
}

void TfMain::searchClosed(const search::SearchScreen::Outcome& o) {
    // Nothing typed is no search to keep.
    if (m_services.searchAnswered && (o.articleId || !o.typed.trimmed().isEmpty()))
        m_services.searchAnswered({localNow(), o.typed, o.results, o.articleId.value_or(0)});
    if (o.articleId) {
        app::reportErrors([&] { m_scan.priceCode(o.code, true); });
        return;
    }
    m_tImagen.setInterval(std::int64_t{m_state.TiempoProtector} * 1000);
    m_tImagen.setEnabled(true);
}

ArticlePictures& TfMain::pictures() {
    if (!m_pictures) {
        std::filesystem::path cache;
        try {
            cache = m_pictureCache.value_or(dataFolder() / "cache-fotos");
        } catch (const Error&) {
            // No data folder: the pictures are fetched each time.
        }
        m_pictures = std::make_unique<ArticlePictures>(
            *m_screen.vFoto, [this] { return m_display.resultsShown(); }, cache);
    }
    return *m_pictures;
}

bool TfMain::layoutMode() const {
    return m_screen.layoutMode();
}

void TfMain::FormCreate() {
    m_screen.Imagen->raise();
    // The save button stays above the pictures, where the operator can click it.
    m_screen.bSavePos->raise();
    m_services.ReadControlPlacement();
    m_display.MostrarDescr = false;
    m_state.Configurado = false;
    m_state.PrimeraVez = true;
    m_state.Imagenes.clear();
    m_state.ImagenIdx = 0;
    m_state.TiempoProtector = 6000;
    m_placement.attachMouseHandlers();
}

void TfMain::FormShow() {
    m_services.showSplash();
}

void TfMain::FormActivate() {
    if (!m_state.PrimeraVez)
        return;
    m_state.PrimeraVez = false;
    app::reportErrors([this] {
        m_tEntrada.setEnabled(true);
        m_tImagen.setEnabled(true);
        if (!m_services.CargaConfig()) {
            EditaConfig();
            return;
        }
        // A save in the setup dialog restarts the program: the kiosk's own
        // connections never took the dialog's choice, so this instance has
        // nothing left to check or install.
        if (m_restartWhenClosed)
            return;
        if (!m_services.CheckMicrosipVersion())
            EditaConfig();
        if (m_restartWhenClosed)
            return;
        m_services.InstallDiscountProcedure();
        m_state.VerificaForeground = true;
        m_screen.bCerrar->raise();
        if (m_state.Buscar)
            rebuildSearchIndex();
    });
    // The settings load and the procedure install leave transactions behind.
    m_idleEnd.setEnabled(true);
}

void TfMain::EditaConfig() {
    // An instance restarting after a save offers no second edit: the settings
    // load goes on after a save, on the stored connections.
    if (m_restartWhenClosed)
        return;
    m_editor.EditaConfig();
}

void TfMain::RestartThisApp() {
    m_services.restart();
}

void TfMain::bringToFront() {
    maximiseIfRunning();
    if (isMinimized())
        showNormal();
    m_keeper.keep();
    state::report("brought to front");
}

void TfMain::handOver() {
    // The new instance starts only once this one has let go of its databases:
    // the embedded engine opens a database file for one process at a time.
    FormClose();
    if (m_services.startAnotherInstance()) {
        m_services.terminate();
        return;
    }
    if (!m_state.Ran) {
        // Settings it never ran on are no settings to go on with: a
        // supervisor starting the program again is the way out.
        event::restartAbandoned();
        app::terminate(app::RestartFailed);
        return;
    }
    event::restartKeptSettings();
    m_restartWhenClosed = false;
    m_closed = false;
    app::reportErrors([this] {
        ConnectionScreen::Unattended unattended(m_connectionScreen);
        m_services.Reconectar();
    });
    m_state.VerificaForeground = true;
}

void TfMain::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    // The pictures' own attachment goes first: a restart's new instance opens
    // an embedded database only once this process has let go of it. A kiosk
    // that goes on after a failed restart makes it again at its next picture.
    m_pictures.reset();
    m_indexer.reset();
    if (m_search)
        m_search->dismiss();
    app::reportErrors([this] {
        m_services.closeConnections();
        // A first start that ends before its window was laid out (the setup's
        // save restarts it) would otherwise pin the design places for good,
        // and no later start would lay the screen out for its size. A kept
        // arrangement stays current.
        if (m_laidOut || m_placement.fileExists())
            m_services.WriteControlPlacement();
    });
}

void TfMain::FormKeyPress(const QString& text) {
    app::reportErrors([&] { m_scan.keyText(text); });
}

void TfMain::bCerrarClick() {
    if (operatorAllowsExit())
        end();
}

void TfMain::end() {
    m_exitAllowed = true;
    close();
}

void TfMain::bSavePosClick() {
    app::reportErrors([this] {
        writeSetting(sectionLumbrazetal, QStringLiteral("MoverElementos"), QStringLiteral("N"));
        m_services.WriteControlPlacement();
        RestartThisApp();
    });
}

void TfMain::tEntradaTimer() {
    if (!m_state.VerificaForeground)
        return;
    m_tEntrada.setEnabled(false);
    maximise();
    // A window already full-screen while it waited for its server gets no
    // resize from this: it is laid out all the same.
    m_laidOut = true;
    m_state.Ran = true;
    // The start sequence has run and the window has its final size: scans
    // from here on show where they will stay.
    if (m_services.kioskRunning)
        m_services.kioskRunning();
    state::reportPainted(*this, "kiosk ready");
}

void TfMain::maximise() {
    // A frameless window takes the whole screen; this also works where no
    // window manager would honour a maximised state. A window left on a screen
    // that went away moves to the main one.
    QScreen* s = screen();
    if (!s || s->geometry().isEmpty() || !QGuiApplication::screens().contains(s))
        s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    if (windowHandle() && windowHandle()->screen() != s)
        windowHandle()->setScreen(s);
    setGeometry(s->geometry());
}

void TfMain::tBackgroundTimer() {
    if (!m_state.VerificaForeground)
        return;
    m_keeper.keep();
}

void TfMain::tImagenTimer() {
    if (!m_state.VerificaForeground) {
        // Nothing changes while paused; a first-change interval of a few
        // milliseconds must not keep the process busy meanwhile.
        if (m_tImagen.interval() < PausedImagenMs)
            m_tImagen.setInterval(PausedImagenMs);
        return;
    }
    m_tImagen.setEnabled(false);
    // The slideshow closes a search left open.
    if (m_search->isOpen())
        m_search->giveUp();
    const bool done = app::reportErrors([this] {
        m_services.ShowNextImage();
        m_display.resetRunningSum();
    });
    m_tImagen.setEnabled(true);
    if (done)
        m_screen.lbQuelvara->setVisible(false);
}

void TfMain::tCuentaTimer() {
    m_tCuenta.setEnabled(false);
}

void TfMain::idleEndTimer() {
    m_idleEnd.setEnabled(false);
    if (!m_editor.isOpen())
        EndCompanyTransactions(m_db);
}

bool TfMain::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Every character is the scan input's, Tab included; no element gets any.
        const auto* key = static_cast<QKeyEvent*>(event);
        // A keyboard read straight from its Linux input device (the kiosk
        // session's scanner through Qt's evdev plugin) sends Enter without a
        // character; it still ends the code.
        const bool bareEnter =
            key->text().isEmpty() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        const QString text = bareEnter ? QStringLiteral("\r") : key->text();
        // The customer's search takes what is typed while it is open.
        if (m_search && m_search->isOpen())
            m_search->keyText(text);
        else
            FormKeyPress(text);
        event->accept();
        return true;
    }
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::ScreenChangeInternal:
        watchScreen(screen());
        QTimer::singleShot(0, this, [this] { maximiseIfRunning(); });
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TfMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    app::reportErrors([this] { FormShow(); });
    // Where the window system never activates the window (a bare X server
    // without a window manager), the start sequence still runs.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        FormActivate();
    });
}

void TfMain::closeEvent(QCloseEvent* event) {
    // The window's own close (Alt+F4, a close message from another program)
    // is a way out like the close corner: it asks the same. The program's own
    // end (a signal, the installer's request, the end of the session) closes.
    if (!m_exitAllowed && !app::terminating() && !app::sessionEnding()) {
        event->ignore();
        if (!std::exchange(m_exitAsked, true))
            QTimer::singleShot(0, this, [this] {
                bCerrarClick();
                m_exitAsked = false;
            });
        return;
    }
    FormClose();
    event->accept();
}

void TfMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect client = rect();
    m_screen.Imagen->setGeometry(client);
    m_screen.ImagenFdo->setGeometry(client);
    QPushButton* save = m_screen.bSavePos;
    save->move(client.width() - save->width(), client.height() - save->height());
    app::reportErrors([this] { m_scaling.FormResize(); });
    if (m_state.VerificaForeground)
        m_laidOut = true;
}

} // namespace lz
