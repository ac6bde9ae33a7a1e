#include "pictures/PictureFolder.h"

#include "platform/DeviceName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace lz {

namespace {

// A code or key names a file of the folder only when it cannot name anything
// else: no separator, no parent, no drive, no device (NUL, COM1, also as
// "nul.jpg"), nothing hidden. The code is whatever a customer's bar code says.
bool safeFileName(const QString& name) {
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('.')) ||
        name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) ||
        isWindowsDeviceName(name.toStdU16String()))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                           (u >= u'a' && u <= u'z') || u == u'-' || u == u'_' || u == u'.' ||
                           u == u' ';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

QString pictureInFolder(const QString& folder, const QStringList& names) {
    if (folder.isEmpty())
        return {};
#ifdef Q_OS_WIN
    // The file system ignores the case of a name.
    static const char* const extensions[] = {".jpg", ".jpeg", ".png"};
#else
    static const char* const extensions[] = {".jpg", ".jpeg", ".png", ".JPG", ".JPEG", ".PNG"};
#endif
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    for (const QString& name : names) {
        if (!safeFileName(name))
            continue;
        for (const char* extension : extensions) {
            const QString path = base + name + QLatin1String(extension);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

QString pictureFileSource(const QString& path) {
    const QFileInfo info(path);
    return QStringLiteral("file:%1|%2|%3")
        .arg(QDir::toNativeSeparators(path))
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size());
}

} // namespace lz
