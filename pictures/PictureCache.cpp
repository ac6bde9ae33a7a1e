#include "pictures/PictureCache.h"

#include "platform/FileReplace.h"
#include "screen/ScaledPicture.h"
#include "service/Events.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace lz {

namespace {

namespace fs = std::filesystem;

// An entry's file: the magic, the length of the metadata, the metadata (a JSON
// object), then the picture's own bytes (none for an article without one).
constexpr char Magic[] = "LZFOTO1\n";
constexpr qsizetype MagicSize = sizeof Magic - 1;
constexpr qsizetype PrefixSize = MagicSize + 4;
// A source is a blob id or a path: far less than this.
constexpr quint32 MaxMetadata = 16 << 10;

const QLatin1String Suffix(".foto");
const QLatin1String NoPicture("ninguna");

// How often a disk that keeps failing is told again.
constexpr qint64 FailureLogEveryMs = 60 * 60 * 1000;

fs::path fsPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

QString qtName(const fs::path& path) {
    return QString::fromStdU16String(path.filename().u16string());
}

const QRegularExpression& entryName() {
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-f]{16}_-?[0-9]{1,10}_[0-9]{1,5}x[0-9]{1,5}\\.foto$"));
    return re;
}

// What an interrupted write leaves: replaceFile's temporary names (POSIX:
// the entry's name and six letters; Windows: GetTempFileName's).
const QRegularExpression& temporaryName() {
    static const QRegularExpression re(QStringLiteral(
        "^(?:[0-9a-f]{16}_-?[0-9]{1,10}_[0-9]{1,5}x[0-9]{1,5}\\.foto\\.[A-Za-z0-9]{6}|"
        "lz[0-9A-Fa-f]{1,4}\\.tmp)$"));
    return re;
}

bool usableBox(QSize box) {
    return box.width() > 0 && box.height() > 0 && box.width() <= ScaledPicture::MaxSide &&
           box.height() <= ScaledPicture::MaxSide;
}

// Only a picture that shows through somewhere needs PNG; JPEG is far smaller.
bool showsThrough(const QImage& image) {
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

// Times of checks stay far inside what a double holds exactly.
constexpr double MaxMSecs = 1e15;

QString checksum(const QByteArray& picture) {
    return QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha1).toHex());
}

struct Parsed {
    QString source;
    QDateTime checked;
    QByteArray format; // "jpeg", "png", or empty when there is no picture
    QByteArray picture;
};

std::optional<Parsed> parse(const std::string& bytes) {
    const auto size = qsizetype(bytes.size());
    if (size < PrefixSize || bytes.compare(0, MagicSize, Magic) != 0)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(bytes.data() + MagicSize);
    if (length > MaxMetadata || length > size - PrefixSize)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data() + PrefixSize, qsizetype(length)), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject meta = doc.object();
    const QJsonValue source = meta.value(QLatin1String("origen"));
    const QJsonValue checked = meta.value(QLatin1String("revisado"));
    const QString format = meta.value(QLatin1String("formato")).toString();
    if (!source.isString() || !(checked.isDouble() || checked.isNull()) ||
        std::abs(checked.toDouble()) > MaxMSecs)
        return std::nullopt;
    Parsed parsed;
    parsed.source = source.toString();
    if (checked.isDouble())
        parsed.checked = QDateTime::fromMSecsSinceEpoch(qint64(checked.toDouble()), Qt::UTC);
    // Kept as a view into bytes: the caller holds them while it decodes.
    parsed.picture = QByteArray::fromRawData(bytes.data() + PrefixSize + length,
                                             size - PrefixSize - qsizetype(length));
    // A picture cut short or damaged on the disk would still decode, in part.
    if (meta.value(QLatin1String("suma")).toString() != checksum(parsed.picture))
        return std::nullopt;
    if (format == QLatin1String("jpeg") || format == QLatin1String("png"))
        parsed.format = format.toLatin1();
    else if (format != NoPicture || !parsed.picture.isEmpty())
        return std::nullopt;
    return parsed;
}

std::string compose(const QString& source, const QDateTime& checked, const QByteArray& format,
                    const QByteArray& picture) {
    QJsonObject meta;
    meta.insert(QLatin1String("origen"), source);
    meta.insert(QLatin1String("revisado"),
                checked.isValid() ? QJsonValue(double(checked.toMSecsSinceEpoch())) : QJsonValue());
    meta.insert(QLatin1String("formato"),
                format.isEmpty() ? QString(NoPicture) : QString::fromLatin1(format));
    meta.insert(QLatin1String("suma"), checksum(picture));
    const QByteArray json = QJsonDocument(meta).toJson(QJsonDocument::Compact);
    std::string bytes(Magic, MagicSize);
    char length[4];
    qToBigEndian<quint32>(quint32(json.size()), length);
    bytes.append(length, sizeof length);
    bytes.append(json.constData(), std::size_t(json.size()));
    bytes.append(picture.constData(), std::size_t(picture.size()));
    return bytes;
}

// The picture, no larger than the box, decoded only when its header says so.
QImage decode(const Parsed& parsed, QSize box) {
    QBuffer buffer;
    buffer.setData(parsed.picture);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, parsed.format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.width() > box.width() || stored.height() > box.height())
        return {};
    QImage image = reader.read();
    if (image.size() != stored)
        return {};
    return ScaledPicture::drawable(std::move(image));
}

} // namespace

PictureCache::PictureCache(const QString& folder, qint64 bound)
    : m_folder(QDir::cleanPath(folder)), m_bound(bound) {}

QString PictureCache::fileName(const QString& scope, int articleId, QSize box) const {
    const QByteArray hash =
        QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1_%2_%3x%4")
               .arg(QString::fromLatin1(hash))
               .arg(articleId)
               .arg(box.width())
               .arg(box.height()) +
           Suffix;
}

fs::path PictureCache::pathOf(const QString& name) const {
    return fsPath(m_folder) / fsPath(name);
}

void PictureCache::scanOnce() {
    if (m_scanned)
        return;
    m_scanned = true;
    std::error_code ec;
    const fs::path folder = fsPath(m_folder);
    // A link in the folder's place would have every write land where it points.
    if (fileKindAt(folder) == FileKind::Link)
        fs::remove(folder, ec);
    fs::create_directories(folder, ec);

    struct Found {
        QString name;
        qint64 bytes;
        fs::file_time_type used;
    };
    std::vector<Found> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const QString name = qtName(it->path());
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        std::error_code ignored;
        if (entryName().match(name).hasMatch()) {
            if (fs::is_regular_file(status)) {
                const auto bytes = it->file_size(ignored);
                const auto used = it->last_write_time(ignored);
                if (!ignored && bytes <= std::uintmax_t(m_bound)) {
                    found.push_back({name, qint64(bytes), used});
                    continue;
                }
            }
            // Too large to be ours, a link, or anything but a file.
            fs::remove(it->path(), ignored);
        } else if (temporaryName().match(name).hasMatch()) {
            // A write cut short (a power cut, a crash): never an entry.
            fs::remove(it->path(), ignored);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.used < b.used; });
    for (const Found& f : found) {
        m_useOrder.push_back(f.name);
        m_entries.insert(f.name, {f.bytes, std::prev(m_useOrder.end())});
        m_bytes += f.bytes;
    }
    // The bound may be smaller than the last run's.
    while (m_bytes > m_bound && !m_useOrder.empty()) {
        const QString oldest = m_useOrder.front();
        removeFile(oldest);
    }
}

std::optional<std::string> PictureCache::readEntry(const QString& name) {
    std::optional<std::string> bytes = readFileInPlace(pathOf(name), std::size_t(m_bound));
    if (!bytes) {
        // A link, a file grown past the bound, or gone.
        removeFile(name);
        return std::nullopt;
    }
    // Someone else's write may have changed its size.
    Entry& entry = m_entries[name];
    m_bytes += qint64(bytes->size()) - entry.bytes;
    entry.bytes = qint64(bytes->size());
    return bytes;
}

std::optional<CachedPicture> PictureCache::find(const QString& scope, int articleId, QSize box) {
    scanOnce();
    if (!usableBox(box))
        return std::nullopt;
    const QString name = fileName(scope, articleId, box);
    if (!m_entries.contains(name))
        return std::nullopt;
    const std::optional<std::string> bytes = readEntry(name);
    if (!bytes)
        return std::nullopt;
    const std::optional<Parsed> parsed = parse(*bytes);
    CachedPicture picture;
    if (parsed) {
        picture.source = parsed->source;
        picture.checked = parsed->checked;
        if (!parsed->format.isEmpty())
            picture.image = decode(*parsed, box);
    }
    if (!parsed || (!parsed->format.isEmpty() && picture.image.isNull())) {
        removeFile(name);
        return std::nullopt;
    }
    touch(name);
    return picture;
}

bool PictureCache::contains(const QString& scope, int articleId, QSize box) {
    scanOnce();
    return usableBox(box) && m_entries.contains(fileName(scope, articleId, box));
}

void PictureCache::store(const QString& scope, int articleId, QSize box,
                         const CachedPicture& picture) {
    scanOnce();
    if (!usableBox(box))
        return;
    const QString name = fileName(scope, articleId, box);
    QByteArray format;
    QByteArray encoded;
    if (!picture.image.isNull()) {
        QImage image = picture.image;
        if (image.width() > box.width() || image.height() > box.height())
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        format = showsThrough(image) ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg");
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (format == "jpeg")
            writer.setQuality(90);
        if (!writer.write(image)) {
            removeFile(name);
            return;
        }
    }
    const std::string bytes = compose(picture.source, picture.checked, format, encoded);
    const qint64 size = qint64(bytes.size());
    // What it replaces is out of date whatever happens next.
    const qint64 replaced = m_entries.contains(name) ? m_entries.value(name).bytes : 0;
    if (size > m_bound) {
        removeFile(name);
        return;
    }
    for (auto it = m_useOrder.begin();
         m_bytes - replaced + size > m_bound && it != m_useOrder.end();) {
        const QString victim = *it++;
        if (victim != name)
            removeFile(victim);
    }
    if (!write(name, bytes)) {
        // The file there, if any, no longer says what the source holds.
        removeFile(name);
        return;
    }
    if (auto it = m_entries.find(name); it != m_entries.end()) {
        m_bytes -= it->bytes;
        it->bytes = size;
        m_useOrder.splice(m_useOrder.end(), m_useOrder, it->use);
    } else {
        m_useOrder.push_back(name);
        m_entries.insert(name, {size, std::prev(m_useOrder.end())});
    }
    m_bytes += size;
}

void PictureCache::markChecked(const QString& scope, int articleId, QSize box,
                               const QDateTime& when) {
    scanOnce();
    if (!usableBox(box))
        return;
    const QString name = fileName(scope, articleId, box);
    if (!m_entries.contains(name))
        return;
    const std::optional<std::string> bytes = readEntry(name);
    if (!bytes)
        return;
    const std::optional<Parsed> parsed = parse(*bytes);
    if (!parsed) {
        removeFile(name);
        return;
    }
    // The picture's bytes go across as they are: no decode, no new loss. An
    // entry that could not be marked is still right, only checked earlier.
    const std::string updated = compose(parsed->source, when, parsed->format, parsed->picture);
    if (!write(name, updated))
        return;
    Entry& entry = m_entries[name];
    m_bytes += qint64(updated.size()) - entry.bytes;
    entry.bytes = qint64(updated.size());
    m_useOrder.splice(m_useOrder.end(), m_useOrder, entry.use);
}

qint64 PictureCache::bytesKept() {
    scanOnce();
    return m_bytes;
}

bool PictureCache::write(const QString& name, const std::string& bytes) {
    const int error = replaceFile(pathOf(name), bytes);
    if (error == 0)
        return true;
    writeFailed(QString::fromStdString(systemErrorText(error)));
    return false;
}

void PictureCache::forget(const QString& name) {
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return;
    m_bytes -= it->bytes;
    m_useOrder.erase(it->use);
    m_entries.erase(it);
}

void PictureCache::removeFile(const QString& name) {
    // Before forget(): the name may be the use order's own, which it erases.
    const fs::path path = pathOf(name);
    forget(name);
    std::error_code ignored;
    // remove() takes a link away, never its target.
    fs::remove(path, ignored);
}

void PictureCache::touch(const QString& name) {
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return;
    m_useOrder.splice(m_useOrder.end(), m_useOrder, it->use);
    // The order after a restart comes from the files' times.
    (void)touchInPlace(pathOf(name));
}

void PictureCache::writeFailed(const QString& why) {
    if (m_lastFailureLogged.isValid() && m_lastFailureLogged.elapsed() < FailureLogEveryMs)
        return;
    m_lastFailureLogged.start();
    event::pictureCacheWriteFailed(QDir::toNativeSeparators(m_folder), why);
}

} // namespace lz
