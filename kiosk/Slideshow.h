#pragma once

#include "screen/ScaledPicture.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

namespace lz {

class PictureBox;
class ResultDisplay;
class WindowTimer;
struct KioskState;

// The pictures of a folder shown one after another while nobody uses the
// kiosk. The folder and the pause between pictures come from the settings file
// at every change. Pictures are decoded ahead of time on a worker thread at the
// size they are shown, so a change only swaps in a ready picture; a picture
// that cannot be read is skipped and reported once in the log.
class Slideshow : public QObject {
    Q_OBJECT
public:
    Slideshow(KioskState& state, ResultDisplay& display, PictureBox& picture, WindowTimer& tImagen);
    ~Slideshow() override;

    // One change: rescans the folder and shows the picture at ImagenIdx (or,
    // when it is not decoded yet, as soon as it is), then moves ImagenIdx on.
    void ShowNextImage();
    // Reads the folder and the pause from the settings file, sets the pause
    // and lists the folder's pictures into Imagenes.
    void LoadImageList();

    // The folder value made a folder path that file names can follow.
    static QString folderPath(QString folder);
    // True for the names the slideshow shows: ".JPG", ".BMP", ".PNG" in any case.
    static bool isPicture(const QString& name);

    // Waits until no picture is being decoded and the last one decoded has been
    // handled: the idle seconds between changes, for tests and benchmarks.
    void waitForDecoding();

private:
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

    Source sourceOf(const QString& path) const;
    void continueChange();
    bool present(const Decoded& decoded);
    void prefetchNext();
    void decode(const Source& source);
    void decoded();
    bool knownBroken(const Source& source) const;
    bool changeStillWanted() const;

    KioskState& m_state;
    ResultDisplay& m_display;
    PictureBox& m_picture;
    WindowTimer& m_tImagen;

    QFutureWatcher<Decoded> m_watcher;
    bool m_decoding = false;
    std::optional<Decoded> m_ready;
    // The picture the change under way waits for.
    std::optional<Source> m_wanted;
    // Pictures the change under way may still try before it gives up.
    qsizetype m_triesLeft = 0;
    std::uint64_t m_resultsAtChange = 0;
    // Files that could not be read, as they were then: skipped until they change.
    QHash<QString, Source> m_broken;
};

} // namespace lz
