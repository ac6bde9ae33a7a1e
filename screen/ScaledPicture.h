#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace lz {

// A picture file decoded straight to the size it takes when stretched into a
// box with its proportions kept, so painting it is a plain copy. Safe to call
// on any thread.
struct ScaledPicture {
    QImage image;
    // Why the file could not be read; empty when image holds the picture.
    QString error;

    static ScaledPicture read(const QString& path, const QSize& box);
};

} // namespace lz
