#include "kiosk/Slideshow.h"

#include "kiosk/KioskState.h"
#include "kiosk/ResultDisplay.h"
#include "screen/PictureBox.h"
#include "screen/WindowTimer.h"
#include "service/Events.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lz {

namespace {

const QString FolderKey = QStringLiteral("imagenes");
const QString PauseKey = QStringLiteral("SegsEntre");

QString slideshowDefault(const QString& key) {
    return readerDefault(SettingsReader::Slideshow, key).value_or(QString());
}

// The tests' and benchmarks' waits: as long as the work takes.
constexpr std::chrono::milliseconds Unbounded = std::chrono::hours(24);

QStringList systemListing(const QString& folder) {
    // In the order the system lists the folder; hidden and system files count too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

} // namespace

Slideshow::Slideshow(KioskState& state, ResultDisplay& display, PictureBox& picture,
                     WindowTimer& tImagen)
    : m_state(state), m_display(display), m_picture(picture), m_tImagen(tImagen) {}

// Neither a decode nor a listing holds anything of ours: one the workers leave
// running at the end touches nothing that went.
Slideshow::~Slideshow() = default;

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

// Run on a worker: a shared folder may take any time to answer.
Slideshow::Listing Slideshow::listFolder(const Lister& lister, const QString& folder, QSize box) {
    Listing out;
    const QStringList names = lister ? lister(folder) : systemListing(folder);
    for (const QString& name : names) {
        if (!Slideshow::isPicture(name))
            continue;
        const QFileInfo file(folder + name);
        out.append({folder + name, file.lastModified(), file.exists() ? file.size() : -1, box});
    }
    return out;
}

void Slideshow::LoadImageList() {
    const QString folder =
        folderPath(readSetting(SettingsReader::Slideshow, sectionLumbrazetal, FolderKey));
    std::int32_t seconds =
        readSettingInteger(sectionImagenes, PauseKey, slideshowDefault(PauseKey).toInt());
    if (seconds == 0)
        seconds = 50;
    m_tImagen.setInterval(std::int64_t{seconds} * 1000);
    if (m_listing)
        return; // a folder that does not answer is asked once, not at every tick
    m_listing = true;
    m_listWorker.post(
        [lister = m_listNames, folder, box = m_picture.size()](const Worker::Stop&) {
            // Whatever the listing does, the change gets an answer.
            try {
                return listFolder(lister, folder, box);
            } catch (...) {
                return Listing();
            }
        },
        [this](Listing listing) { listed(std::move(listing)); });
}

void Slideshow::listed(Listing listing) {
    if (!m_listing)
        return;
    m_listing = false;
    m_sources = std::move(listing);
    m_state.Imagenes.clear();
    for (const Source& source : m_sources)
        m_state.Imagenes.append(source.path);
    if (m_state.ImagenIdx >= m_state.Imagenes.size())
        m_state.ImagenIdx = 0;
    if (!m_changeWaiting)
        return;
    m_changeWaiting = false;
    if (changeStillWanted())
        startChange();
    else
        prefetchNext(); // ready for the change after the scan
}

void Slideshow::ShowNextImage() {
    m_resultsAtChange = m_display.resultsShown();
    m_changeWaiting = true;
    LoadImageList();
}

void Slideshow::startChange() {
    if (m_state.Imagenes.isEmpty())
        return;
    m_wanted.reset();
    m_triesLeft = m_state.Imagenes.size();
    continueChange();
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
        if (idx >= m_sources.size())
            idx = 0; // a skipped picture was the last one
        const Source source = m_sources[idx];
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

void Slideshow::skip(const Source& source, const QString& why) {
    // Once per file as it is: the log, never a box in front of a customer.
    event::pictureSkipped(QDir::toNativeSeparators(source.path), why);
    m_broken.insert(source.path, source);
}

bool Slideshow::present(const Decoded& d) {
    if (d.picture.image.isNull()) {
        skip(d.source, d.picture.error.isEmpty() ? QStringLiteral("no se obtuvo ninguna imagen.")
                                                 : d.picture.error);
        return false;
    }
    m_display.ResetDisplay({});
    m_picture.setImage(d.picture.image);
    m_picture.setVisible(true);
    prefetchNext();
    return true;
}

void Slideshow::prefetchNext() {
    if (m_sources.isEmpty())
        return;
    const Source& next = m_sources[m_state.ImagenIdx < m_sources.size() ? m_state.ImagenIdx : 0];
    if (knownBroken(next) || (m_ready && m_ready->source == next))
        return;
    decode(next);
}

void Slideshow::decode(const Source& source) {
    if (m_decoding)
        return; // the picture wanted starts when this one is in
    m_decoding = true;
    m_decodeWorker.post(
        [source, decoder = m_decoder](const Worker::Stop& stop) -> Decoded {
            // Whatever the decoder does, the change gets an answer.
            try {
                return {source, decoder(source.path, source.box, &stop)};
            } catch (const std::exception& e) {
                return {source, {{}, QString::fromLocal8Bit(e.what())}};
            } catch (...) {
                return {source, {{}, QStringLiteral("falló la lectura de la imagen.")}};
            }
        },
        [this](Decoded d) { decoded(std::move(d)); });
}

void Slideshow::decoded(Decoded d) {
    if (!m_decoding)
        return;
    m_decoding = false;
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
    while (m_decoding || m_listing)
        (m_listing ? m_listWorker : m_decodeWorker)
            .waitIdle(Unbounded, QEventLoop::ExcludeUserInputEvents);
}

void Slideshow::waitForListing() {
    while (m_listing)
        m_listWorker.waitIdle(Unbounded, QEventLoop::ExcludeUserInputEvents);
}

} // namespace lz
