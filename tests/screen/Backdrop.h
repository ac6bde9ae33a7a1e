#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QWidget>

namespace lz::test {

// Fills the widget with a plain colour, so what its children paint can be
// told from what lies behind them.
inline void setBackdrop(QWidget& widget, const QColor& color) {
    QPalette pal;
    pal.setColor(QPalette::Window, color);
    widget.setPalette(pal);
    widget.setAutoFillBackground(true);
}

inline QFont arialPixels(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

// The rectangle of the pixels darker than mid-grey.
inline QRect darkBounds(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace lz::test
