#pragma once

#include "connect/ConnectionManager.h"
#include "kiosk/ConnectionScreen.h"
#include "kiosk/ControlPlacement.h"
#include "kiosk/ForegroundKeeper.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/KioskServices.h"
#include "kiosk/KioskSpeech.h"
#include "kiosk/KioskState.h"
#include "kiosk/ResultDisplay.h"
#include "kiosk/ScanInput.h"
#include "kiosk/ScreenScaling.h"
#include "kiosk/SettingsEditor.h"
#include "kiosk/SettingsLoad.h"
#include "kiosk/Slideshow.h"
#include "pictures/ArticlePictures.h"
#include "pricing/CompanyDatabase.h"
#include "pricing/PriceResult.h"
#include "screen/WindowTimer.h"
#include "search/SearchIndexer.h"
#include "search/SearchScreen.h"

#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace lz {

// The kiosk window. It owns the screen elements, the timers and the state, and
// wires the window's events to the behaviours it is made of.
class TfMain : public QWidget {
    Q_OBJECT
public:
    // Called once the elements exist and before anything reads the services, so
    // the real parts (or a test's stand-ins) can be given the window they serve.
    using Wiring = std::function<void(TfMain&, KioskServices&)>;

    explicit TfMain(const Wiring& wire = {}, QWidget* parent = nullptr);
    ~TfMain() override;

    KioskScreen& elements() { return m_screen; }
    KioskState& state() { return m_state; }
    KioskServices& services() { return m_services; }
    ResultDisplay& display() { return m_display; }
    ScanInput& scanInput() { return m_scan; }
    SettingsEditor& settingsEditor() { return m_editor; }
    ConnectionScreen& connectionScreen() { return m_connectionScreen; }
    // The configuration, metadata and company connections.
    ConnectionManager& connections() { return m_connections; }
    SettingsLoad& settingsLoad() { return m_settingsLoad; }
    ControlPlacement& placement() { return m_placement; }
    Slideshow& slideshow() { return m_slideshow; }
    // The search by name over the window, and the builder of its index.
    search::SearchScreen& searchScreen() { return *m_search; }
    // Reads the articles for the search again (at the start, after an outage).
    void rebuildSearchIndex();
    // The builder, once the search has been switched on and built.
    search::SearchIndexer* searchIndexer() { return m_indexer.get(); }
    void bBuscarClick();
    // The article's pictures; made at the first one asked for.
    ArticlePictures& pictures();
    // The spoken answers.
    KioskSpeech& speech() { return m_speech; }
    // Where the pictures are kept scaled; by default the data folder's
    // "cache-fotos". Taken when the first picture is asked for.
    void setPictureCacheFolder(std::filesystem::path folder) { m_pictureCache = std::move(folder); }
    // The company database the price engine runs on, and the ids it prices with.
    CompanyDatabase& companyDatabase() { return m_db; }
    PricingContext& pricingContext() { return m_context; }

    WindowTimer& tEntrada() { return m_tEntrada; }
    WindowTimer& tImagen() { return m_tImagen; }
    WindowTimer& tBackground() { return m_tBackground; }
    WindowTimer& tCuenta() { return m_tCuenta; }
    // Ends the company transactions a few seconds after the last scan.
    WindowTimer& idleEnd() { return m_idleEnd; }
    static constexpr int IdleEndMs = 3000;
    // The maximise waits for the kiosk to run, ticking all the while it is
    // paused (a setup dialog open, settings that did not load): a coarse tick,
    // never one a millisecond.
    static constexpr int EntradaPollMs = 250;
    // The shortest interval of the picture timer while the kiosk is paused: the load
    // may have set it to a few milliseconds for the first change.
    static constexpr int PausedImagenMs = 250;

    // Layout editing is on while the save-placement button shows.
    bool layoutMode() const;

    void FormActivate();
    void EditaConfig();
    void RestartThisApp();
    // A later start of the program asked for the kiosk: it comes to the front.
    void bringToFront();
    void bCerrarClick();
    // Closes the window without asking: the operator's exit once the password
    // is given, or the program's own end.
    void end();
    void bSavePosClick();
    void tEntradaTimer();
    void tBackgroundTimer();
    void tImagenTimer();
    void tCuentaTimer();
    void idleEndTimer();

    static constexpr int DesignWidth = 761;
    static constexpr int DesignHeight = 536;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormKeyPress(const QString& text);
    void maximise();
    // Follows the screen the window is on: a change of its size or turn, or a
    // screen that comes or goes, takes the whole screen again.
    void followScreens();
    void watchScreen(QScreen* screen);
    void maximiseIfRunning();
    void setDefaultServices();
    void makeSearch();
    std::vector<QString> searchPrices(const std::vector<std::pair<std::int32_t, QString>>& asked);
    void searchClosed(const search::SearchScreen::Outcome& outcome);
    bool searchScanned(const QString& code);
    // Closes what the new instance needs and starts it; when it cannot be
    // started, a kiosk that ran goes on with the settings it has.
    void handOver();

    KioskScreen m_screen;
    KioskState m_state;
    ControlPlacement m_placement{m_screen, m_state};
    ScreenScaling m_scaling{*this,
                            m_screen,
                            [this] { return m_placement.fileExists(); },
                            [this](QSize client) { m_placement.fitTo(client); },
                            [this] { return m_placement.photoPlaced(); },
                            [this] { return m_state.MostrarFoto; },
                            [this] { return m_placement.searchPlaced(); }};
    CompanyDatabase m_db;
    PricingContext m_context;
    KioskServices m_services;
    WindowTimer m_tEntrada{EntradaPollMs, false};
    WindowTimer m_tImagen{1000, false};
    WindowTimer m_tBackground{5000, true};
    WindowTimer m_tCuenta{5000, false};
    WindowTimer m_idleEnd{IdleEndMs, false};
    ResultDisplay m_display;
    Slideshow m_slideshow{m_state, m_display, *m_screen.Imagen, m_tImagen};
    SettingsEditor m_editor;
    ScanInput m_scan;
    ForegroundKeeper m_keeper;
    ConnectionScreen m_connectionScreen{m_screen, m_tCuenta};
    ConnectionManager m_connections{m_db, m_state.ErrorDB};
    SettingsLoad m_settingsLoad{{m_screen, m_state, m_display.MostrarDescr, m_tImagen,
                                 m_connections, m_context, [this] { EditaConfig(); }}};
    bool m_shown = false;
    bool m_closed = false;
    // The operator's password opened the way out; a close without it asks for it.
    bool m_exitAllowed = false;
    bool m_exitAsked = false;
    bool m_restartWhenClosed = false;
    // The elements were laid out for the window of a running kiosk. Until then
    // they stand at their design places, which are no arrangement to keep.
    bool m_laidOut = false;
    QMetaObject::Connection m_screenWatch;
    std::unique_ptr<ArticlePictures> m_pictures;
    KioskSpeech m_speech;
    std::optional<std::filesystem::path> m_pictureCache;
    search::SearchScreen* m_search = nullptr;
    std::unique_ptr<search::SearchIndexer> m_indexer;
};

} // namespace lz
