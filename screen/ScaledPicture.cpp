#include "screen/ScaledPicture.h"

#include "screen/PictureBox.h"

#include <QImageReader>

namespace lz {

ScaledPicture ScaledPicture::read(const QString& path, const QSize& box) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (stored.isValid() && !box.isEmpty()) {
        // The scaled size applies before the stored rotation does.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        if (turned)
            stored.transpose();
        QSize fit = PictureBox::proportionalFit(stored, box);
        if (turned)
            fit.transpose();
        // JPEG decodes at a fraction of its size directly: most of the saving.
        reader.setScaledSize(fit);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {{}, reader.errorString()};
    // The format the screen draws fastest, converted here rather than at paint.
    const QImage::Format fast =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != fast)
        image.convertTo(fast);
    return {std::move(image), {}};
}

} // namespace lz
