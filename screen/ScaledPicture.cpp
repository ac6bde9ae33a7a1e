/*
 * Decodes a picture from a file or from memory to the size it will be shown at, reporting failure
 * as text instead of throwing. Both entry points settle the format and check the byte count first,
 * then hand an open device to readFrom, which checks the size in the header before it decodes any
 * pixels. A caller may pass a flag that is polled during the work; it must outlive the call, since
 * just its address is kept.
 */
#include "screen/ScaledPicture.h"

#include "screen/PictureBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace lz {

namespace {

// A file whose reads fail once a stop is asked, which makes the decoder give up.
class StoppableFile : public QFile {
public:
    StoppableFile(const QString& path, const std::atomic_bool* stop) : QFile(path), m_stop(stop) {}

protected:
    // The flag is looked at on each read of the device, so a decode stops at its next request for
    // data and not in the middle of a computation.
    qint64 readData(char* data, qint64 size) override {
        if (stopped())
            return -1;
        return QFile::readData(data, size);
    }

public:
    bool stopped() const { return m_stop && m_stop->load(); }

private:
    const std::atomic_bool* m_stop;
};

ScaledPicture failed(const QString& why) {
    return {{}, why};
}

} // namespace

QString ScaledPicture::tooLarge(qint64 bytes) {
    // One decimal for the actual size, whole megabytes for the limit: 40 MiB reads as 40.0 against
    // 32.
    return QStringLiteral("ocupa %1 MB, más de los %2 MB que se leen de una imagen.")
        .arg(QString::number(double(bytes) / (1 << 20), 'f', 1))
        .arg(MaxBytes >> 20);
}

QByteArray ScaledPicture::formatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QByteArrayLiteral("jpeg");
    if (suffix == QLatin1String("png"))
        return QByteArrayLiteral("png");
    if (suffix == QLatin1String("bmp"))
        return QByteArrayLiteral("bmp");
    return {};
}

QImage ScaledPicture::drawable(QImage image) {
    const QImage::Format fast =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // A null image is passed through as it is; one already in the wanted format skips the
    // conversion.
    if (!image.isNull() && image.format() != fast)
        image.convertTo(fast);
    return image;
}

ScaledPicture ScaledPicture::read(const QString& path, const QSize& box,
                                  const std::atomic_bool* stop) {
    const QByteArray format = formatOf(path);
    if (format.isEmpty())
        return failed(QStringLiteral("su nombre no es el de una imagen JPEG, PNG o BMP."));
    const QFileInfo info(path);
    if (!info.isFile())
        return failed(QStringLiteral("no es un archivo común."));
    if (info.size() > MaxBytes)
        return failed(tooLarge(info.size()));
    StoppableFile file(path, stop);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    return readFrom(file, format, box, [&file] { return file.stopped(); });
}

QByteArray ScaledPicture::formatOfBytes(const QByteArray& bytes) {
    if (bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1A\n")))
        return QByteArrayLiteral("png");
    return {};
}

ScaledPicture ScaledPicture::decode(const QByteArray& bytes, const QSize& box,
                                    const std::atomic_bool* stop) {
    if (bytes.size() > MaxBytes)
        return failed(tooLarge(bytes.size()));
    const QByteArray format = formatOfBytes(bytes);
    if (format.isEmpty())
        return failed(QStringLiteral("no es una imagen JPEG ni PNG."));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(buffer, format, box, [stop] { return stop && stop->load(); });
}

ScaledPicture ScaledPicture::readFrom(QIODevice& device, const QByteArray& format,
                                      const QSize& box, const std::function<bool()>& stopped) {
    QImageReader reader(&device, format);
    // Both settings hold the reader to the format given, so content of another kind fails instead
    // of choosing its own decoder.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid())
        return failed(PictureBox::readFailure(reader));
    // Both limits are needed: 16384 x 16384 passes the side limit but has twice the pixels
    // allowed, while 16384 x 8192 just passes. The product is taken in 64 bits so that it cannot
    // overflow an int.
    if (stored.width() > MaxSide || stored.height() > MaxSide ||
        qint64(stored.width()) * stored.height() > MaxPixels)
        return failed(QStringLiteral("su encabezado dice %1 x %2 píxeles, más de los que una "
                                         "pantalla necesita.")
                          .arg(stored.width())
                          .arg(stored.height()));
    const bool jpeg = format == "jpeg";
    QSize fit;
    if (!box.isEmpty()) {
        // The scaled size applies before the stored rotation does.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        if (turned)
            stored.transpose();
        // For a stored 4000 x 3000 picture with a quarter turn and a 300 x 400 box, the fit is
        // taken on 3000 x 4000, giving 300 x 400. It is turned back to 400 x 300 for the decoder,
        // which scales before rotating.
        fit = PictureBox::proportionalFit(stored, box);
        if (turned)
            fit.transpose();
        // JPEG decodes at a fraction of its size directly: most of the saving.
        // The others are scaled here, from their full colours: a scaled read
        // of a palette or grey PNG comes out dithered.
        if (jpeg)
            reader.setScaledSize(fit);
    }
    QImage image = reader.read();
    // Tested before the null check, so a stop is reported as a stop and not as a damaged file,
    // even if the decoder returned something.
    if (stopped())
        return failed(QStringLiteral("se detuvo la lectura."));
    if (image.isNull())
        return failed(PictureBox::readFailure(reader));
    // The format the screen draws fastest, converted here rather than at paint.
    image = drawable(std::move(image));
    // The image has been rotated by now, so fit, still in stored orientation, has to be turned
    // once more before the two sizes are compared.
    if (!jpeg && fit.isValid()) {
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            fit.transpose();
        if (image.size() != fit)
            image = image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {std::move(image), {}};
}

} // namespace lz
