#include "screen/ShadowLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace lz {

ShadowLabel::ShadowLabel(QWidget* parent) : QWidget(parent) {
    m_textColor = palette().color(QPalette::WindowText);
}

QString ShadowLabel::displayText(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void ShadowLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    adjustSize();
    update();
}

void ShadowLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void ShadowLabel::setWordWrap(bool on) {
    m_wordWrap = on;
    adjustSize();
    update();
}

void ShadowLabel::setAutoSize(bool on) {
    m_autoSize = on;
    adjustSize();
}

void ShadowLabel::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void ShadowLabel::setShadowSize(int pixels) {
    m_shadowSize = pixels < 0 ? 0 : pixels;
    adjustSize();
    update();
}

void ShadowLabel::setShadowColor(const QColor& color) {
    m_shadowColor = color;
    update();
}

void ShadowLabel::setFrameColor(const QColor& color) {
    m_frameColor = color;
    update();
}

void ShadowLabel::setTransparent(bool on) {
    m_transparent = on;
    update();
}

int ShadowLabel::textFlags() const {
    return static_cast<int>(m_alignment) | (m_wordWrap ? Qt::TextWordWrap : 0);
}

void ShadowLabel::adjustSize() {
    if (!m_autoSize)
        return;
    const QFontMetrics fm(font());
    const QString shown = displayText(m_text);
    // An empty label keeps the height of one line, so it can still be found and dragged.
    QRect r = fm.boundingRect(QRect(0, 0, m_wordWrap ? width() : 100000, 100000),
                              textFlags() & ~Qt::AlignHorizontal_Mask & ~Qt::AlignVertical_Mask,
                              shown.isEmpty() ? QStringLiteral(" ") : shown);
    const int w = r.width() + m_shadowSize;
    const int h = r.height() + m_shadowSize;
    int left = x();
    if (m_alignment & Qt::AlignRight)
        left += width() - w;
    setGeometry(left, y(), w, h);
}

void ShadowLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_transparent)
        p.fillRect(rect(), palette().color(QPalette::Window));
    const QString shown = displayText(m_text);
    const QRect area = rect().adjusted(0, 0, -m_shadowSize, -m_shadowSize);
    p.setFont(font());
    if (m_shadowSize > 0) {
        p.setPen(m_shadowColor);
        p.drawText(area.translated(m_shadowSize, m_shadowSize), textFlags(), shown);
    }
    p.setPen(m_textColor);
    p.drawText(area, textFlags(), shown);
    if (m_frameColor.isValid()) {
        p.setPen(m_frameColor);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ShadowLabel::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event);
    event->accept();
}

void ShadowLabel::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event);
    event->accept();
}

void ShadowLabel::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

void ShadowLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        adjustSize();
    QWidget::changeEvent(event);
}

} // namespace lz
