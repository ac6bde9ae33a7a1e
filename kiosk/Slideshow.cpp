#include "kiosk/Slideshow.h"

#include "kiosk/KioskState.h"
#include "kiosk/ResultDisplay.h"
#include "screen/PictureBox.h"
#include "screen/WindowTimer.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace lz {

namespace {

const QString FolderKey = QStringLiteral("imagenes");
const QString PauseKey = QStringLiteral("SegsEntre");

QString slideshowDefault(const QString& key) {
    return readerDefault(SettingsReader::Slideshow, key).value_or(QString());
}

} // namespace

Slideshow::Slideshow(KioskState& state, ResultDisplay& display, PictureBox& picture,
                     WindowTimer& tImagen)
    : m_state(state), m_display(display), m_picture(picture), m_tImagen(tImagen) {
    connect(&m_watcher, &QFutureWatcher<Decoded>::finished, this, [this] { decoded(); });
}

Slideshow::~Slideshow() {
    // The worker reads a file the window may no longer need; let it end first.
    m_watcher.waitForFinished();
}

QString Slideshow::folderPath(QString folder) {
#ifdef Q_OS_WIN
    const QChar separator = QLatin1Char('\\');
#else
    // A folder written on Windows names the same folder here.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QChar separator = QLatin1Char('/');
#endif
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += separator;
    return folder;
}

bool Slideshow::isPicture(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot).toUpper();
    return extension == QLatin1String(".JPG") || extension == QLatin1String(".BMP") ||
           extension == QLatin1String(".PNG");
}

void Slideshow::LoadImageList() {
    const QString folder =
        folderPath(readSetting(SettingsReader::Slideshow, sectionLumbrazetal, FolderKey));
    std::int32_t seconds =
        readSettingInteger(sectionImagenes, PauseKey, slideshowDefault(PauseKey).toInt());
    if (seconds == 0)
        seconds = 50;
    m_tImagen.setInterval(std::int64_t{seconds} * 1000);

    m_state.Imagenes.clear();
    // In the order the system lists the folder; hidden and system files count too.
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names)
        if (isPicture(name))
            m_state.Imagenes.append(folder + name);
    if (m_state.ImagenIdx >= m_state.Imagenes.size())
        m_state.ImagenIdx = 0;
}

void Slideshow::ShowNextImage() {
    LoadImageList();
    if (m_state.Imagenes.isEmpty())
        return;
    m_wanted.reset();
    m_triesLeft = m_state.Imagenes.size();
    m_resultsAtChange = m_display.resultsShown();
    continueChange();
}

Slideshow::Source Slideshow::sourceOf(const QString& path) const {
    const QFileInfo file(path);
    return {path, file.lastModified(), file.exists() ? file.size() : -1, m_picture.size()};
}

bool Slideshow::knownBroken(const Source& s) const {
    const auto it = m_broken.constFind(s.path);
    return it != m_broken.constEnd() && it->modified == s.modified && it->bytes == s.bytes;
}

bool Slideshow::changeStillWanted() const {
    // A scan, the setup or the layout preview came in while the picture decoded.
    return m_state.VerificaForeground && m_display.resultsShown() == m_resultsAtChange;
}

void Slideshow::continueChange() {
    while (m_triesLeft > 0) {
        --m_triesLeft;
        int& idx = m_state.ImagenIdx;
        if (idx >= m_state.Imagenes.size())
            idx = 0; // a skipped picture was the last one
        const Source source = sourceOf(m_state.Imagenes[idx]);
        ++idx;
        if (knownBroken(source))
            continue;
        if (m_ready && m_ready->source == source) {
            const Decoded ready = std::move(*m_ready);
            m_ready.reset();
            if (present(ready))
                return;
            continue;
        }
        m_wanted = source;
        decode(source);
        return;
    }
}

bool Slideshow::present(const Decoded& d) {
    if (d.picture.image.isNull()) {
        // Once per file as it is: the log, never a box in front of a customer.
        qWarning().noquote() << QStringLiteral("The slideshow skips \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(d.source.path), d.picture.error);
        m_broken.insert(d.source.path, d.source);
        return false;
    }
    m_display.ResetDisplay({});
    m_picture.setImage(d.picture.image);
    m_picture.setVisible(true);
    prefetchNext();
    return true;
}

void Slideshow::prefetchNext() {
    const QStringList& list = m_state.Imagenes;
    if (list.isEmpty())
        return;
    const Source next = sourceOf(list[m_state.ImagenIdx < list.size() ? m_state.ImagenIdx : 0]);
    if (knownBroken(next) || (m_ready && m_ready->source == next))
        return;
    decode(next);
}

void Slideshow::decode(const Source& source) {
    if (m_decoding)
        return; // the picture wanted starts when this one is in
    m_decoding = true;
    m_watcher.setFuture(QtConcurrent::run([source] {
        return Decoded{source, ScaledPicture::read(source.path, source.box)};
    }));
}

void Slideshow::decoded() {
    QFuture<Decoded> done = m_watcher.future();
    if (!m_decoding || done.isCanceled() || done.resultCount() == 0)
        return;
    m_decoding = false;
    Decoded d = done.result(); // the picture's pixels are shared, not copied
    if (m_wanted && *m_wanted == d.source) {
        m_wanted.reset();
        if (!changeStillWanted()) {
            m_ready = std::move(d);
            return;
        }
        if (!present(d))
            continueChange();
        return;
    }
    m_ready = std::move(d);
    if (m_wanted)
        decode(*m_wanted);
}

void Slideshow::waitForDecoding() {
    while (m_decoding) {
        m_watcher.waitForFinished();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace lz
