/*
 * Keeps one image and paints it into a widget according to three switches: stretch, proportions
 * and centring. A file goes through a reader and on to setImage, while a failed read throws before
 * the kept image is touched. The setters ask for a repaint, and each paint has pictureRect work
 * out the place afresh from the widget's current size, so a resize needs no bookkeeping.
 */
#include "screen/PictureBox.h"

#include "platform/Error.h"

#include <QImageReader>
#include <QPainter>

namespace lz {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

QString PictureBox::readFailure(const QImageReader& reader) {
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("el archivo no existe.");
    case QImageReader::DeviceError:
        return QStringLiteral("no se pudo leer el archivo.");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("el programa no lee imágenes de ese formato.");
    case QImageReader::InvalidDataError:
        return QStringLiteral("el archivo está dañado o no es una imagen.");
    default:
        return QStringLiteral("la imagen no se pudo leer.");
    }
}

void PictureBox::loadFromFile(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the kept image already has its upright width
    // and height.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("No se pudo cargar la imagen \"%1\": %2")
                        .arg(path, readFailure(reader))
                        .toStdString());
    setImage(image);
}

void PictureBox::setImage(const QImage& image) {
    m_image = image;
    update();
}

void PictureBox::setStretch(bool on) {
    m_stretch = on;
    update();
}

void PictureBox::setProportional(bool on) {
    m_proportional = on;
    update();
}

void PictureBox::setCenter(bool on) {
    m_center = on;
    update();
}

void PictureBox::setMouseTransparent(bool on) {
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
}

QRect PictureBox::pictureRect() const {
    if (m_image.isNull())
        return {};
    int w = m_image.width();
    int h = m_image.height();
    const int boxW = width();
    const int boxH = height();
    if (m_stretch && !m_proportional) {
        w = boxW;
        h = boxH;
    } else if (m_proportional && (m_stretch || w > boxW || h > boxH) && w > 0 && h > 0) {
        // Proportional pictures grow only when stretched, but always shrink to fit.
        const QSize fit = proportionalFit({w, h}, size());
        w = fit.width();
        h = fit.height();
    }
    int x = 0;
    int y = 0;
    if (m_center) {
        // Negative when the picture is larger than the box: 300 pixels in a box of 200 start at
        // -50, so both sides are cut equally.
        x = (boxW - w) / 2;
        y = (boxH - h) / 2;
    }
    return {x, y, w, h};
}

QSize PictureBox::proportionalFit(const QSize& picture, const QSize& box) {
    if (picture.isEmpty())
        return picture;
    // The smaller ratio keeps both sides inside the box: 400 x 200 into 100 x 100 gives min(0.25,
    // 0.5), hence 100 x 50.
    const double scale =
        std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    // Adding 0.5 rounds to the nearest pixel, and the floor of 1 keeps a thin picture from
    // vanishing: 1000 x 1 at scale 0.1 becomes 100 x 1.
    return {std::max(1, int(picture.width() * scale + 0.5)),
            std::max(1, int(picture.height() * scale + 0.5))};
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), m_image);
}

} // namespace lz
