#pragma once

#include "screen/ScaledPicture.h"
#include "service/Worker.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace lz {

class PictureBox;
class ResultDisplay;
class WindowTimer;
struct KioskState;

// The pictures of a folder shown one after another while nobody uses the
// kiosk. The folder and the pause between pictures come from the settings file
// at every change. The folder is listed, and its files looked at, on a worker
// thread: a shared folder that stops answering never freezes the window.
// Pictures are decoded ahead of time on a worker thread at the size they are
// shown, so a change only swaps in a ready picture; a picture that cannot be
// read is skipped and reported once in the log, and the show goes on. At the
// exit either worker is waited for only briefly: a share that stopped
// answering holds a thread, never the program's end.
class Slideshow : public QObject {
    Q_OBJECT
public:
    Slideshow(KioskState& state, ResultDisplay& display, PictureBox& picture, WindowTimer& tImagen);
    ~Slideshow() override;

    // One change: rescans the folder and shows the picture at ImagenIdx (or,
    // when it is not decoded yet, as soon as it is), then moves ImagenIdx on.
    void ShowNextImage();
    // Reads the folder and the pause from the settings file and sets the pause;
    // the folder's pictures reach Imagenes once the worker has listed them.
    void LoadImageList();

    // The folder value made a folder path that file names can follow.
    static QString folderPath(QString folder);
    // True for the names the slideshow shows: ".JPG", ".BMP", ".PNG" in any case.
    static bool isPicture(const QString& name);

    // Waits until the folder is listed, no picture is being decoded and the last
    // one decoded has been handled: the idle seconds between changes, for tests
    // and benchmarks.
    void waitForDecoding();
    // Waits only until the change under way has its listing and, when its
    // picture was decoded ahead, shows it.
    void waitForListing();

    // What turns a file into a picture; the real decoder unless a test replaces it.
    using Decoder = std::function<ScaledPicture(const QString& path, const QSize& box,
                                                const std::atomic_bool* stop)>;
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }
    // What lists a folder's file names; the system's listing unless a test
    // replaces it (with one that never returns, as a share that stopped answering).
    using Lister = std::function<QStringList(const QString& folder)>;
    void setLister(Lister lister) { m_listNames = std::move(lister); }

private:
    // How long the exit waits for a listing or a decode under way.
    static constexpr std::chrono::milliseconds EndWait{500};

    // What a decoded picture was made from: the file as it was, at the box's size.
    struct Source {
        QString path;
        QDateTime modified;
        qint64 bytes = -1;
        QSize box;
        bool operator==(const Source&) const = default;
    };
    struct Decoded {
        Source source;
        ScaledPicture picture;
    };
    // The folder's pictures, each as the worker found it.
    using Listing = QList<Source>;

    // The folder's pictures as they are now, each with what a change compares.
    static Listing listFolder(const Lister& lister, const QString& folder, QSize box);
    void listed(Listing listing);
    void startChange();
    void continueChange();
    bool present(const Decoded& decoded);
    void skip(const Source& source, const QString& why);
    void prefetchNext();
    void decode(const Source& source);
    void decoded(Decoded d);
    bool knownBroken(const Source& source) const;
    bool changeStillWanted() const;

    KioskState& m_state;
    ResultDisplay& m_display;
    PictureBox& m_picture;
    WindowTimer& m_tImagen;
    Decoder m_decoder = &ScaledPicture::read;
    Lister m_listNames;

    bool m_listing = false;
    // A change waits for the listing under way.
    bool m_changeWaiting = false;
    Listing m_sources;

    bool m_decoding = false;
    std::optional<Decoded> m_ready;
    // The picture the change under way waits for.
    std::optional<Source> m_wanted;
    // Pictures the change under way may still try before it gives up.
    qsizetype m_triesLeft = 0;
    std::uint64_t m_resultsAtChange = 0;
    // Files that could not be read, as they were then: skipped until they change.
    QHash<QString, Source> m_broken;

    // Last, so they go first: a decode under way gives up at its next read,
    // and nothing they finish afterwards reaches the show.
    Worker m_listWorker{EndWait};
    Worker m_decodeWorker{EndWait};
};

} // namespace lz
