#pragma once

#include "screen/PictureBox.h"

#include <QColor>

class QMouseEvent;

namespace lz {

// The scanned article's picture beside its price: a picture box the operator
// can drag and frame like the value labels. Empty, it draws nothing at all.
class ArticlePhoto : public PictureBox {
    Q_OBJECT
public:
    explicit ArticlePhoto(QWidget* parent = nullptr);

    // An invalid colour (the default) draws no frame.
    void setFrameColor(const QColor& color);
    QColor frameColor() const { return m_frameColor; }
    // A word drawn in the middle while the picture is empty: the operator
    // arranging the screen sees where the picture goes.
    void setPlaceholder(const QString& text);

signals:
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_frameColor;
    QString m_placeholder;
};

} // namespace lz
