#include "screen/GlyphCache.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace lz {

GlyphCache& GlyphCache::instance() {
    static GlyphCache cache;
    return cache;
}

QString GlyphCache::faceKey(const QRawFont& font) {
    return font.familyName() + QLatin1Char('/') + font.styleName() + QLatin1Char('/') +
           QString::number(int(font.weight()));
}

const GlyphCache::Glyph& GlyphCache::glyph(const QRawFont& font, const QString& face, quint32 index,
                                           const QColor& color, const Shadow& shadow) {
    Key key{face, qRound(font.pixelSize()), index, color.rgba(), shadow.color.rgba(), shadow.size};
    auto it = m_glyphs.constFind(key);
    if (it != m_glyphs.constEnd())
        return *it;
    if (m_glyphs.size() >= MaxGlyphs)
        m_glyphs.clear();
    const QPainterPath path = font.pathForGlyph(index);
    // The glyph over its own shadow, in one image: one blend per glyph at paint.
    const QRectF bounds = path.boundingRect();
    const QRect box = (shadow.size > 0 ? bounds.united(bounds.translated(shadow.size, shadow.size)) : bounds)
                          .toAlignedRect()
                          .adjusted(-1, -1, 1, 1);
    QImage image(box.size().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!path.isEmpty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-box.topLeft());
        if (shadow.size > 0)
            p.fillPath(path.translated(shadow.size, shadow.size), shadow.color);
        p.fillPath(path, color);
    }
    return *m_glyphs.insert(key, {image, box.topLeft()});
}

void GlyphCache::draw(QPainter& painter, const QTextLayout& layout, QPointF origin,
                      const QColor& color, const Shadow& shadow) {
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Naming the face asks the font engine; once a run is enough.
        const QString face = faceKey(font);
        const bool decorated = !indexes.isEmpty() && (run.strikeOut() || run.underline() || run.overline());
        if (decorated && shadow.size > 0)
            drawDecorations(painter, run, origin + QPointF(shadow.size, shadow.size), shadow.color);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const Glyph& g = glyph(font, face, indexes[i], color, shadow);
            const QPointF at = origin + positions[i];
            painter.drawImage(QPoint(qRound(at.x()), qRound(at.y())) + g.offset, g.image);
        }
        if (decorated)
            drawDecorations(painter, run, origin, color);
    }
}

// The font's lines (strike-out, underline, overline) that glyph images leave out.
void GlyphCache::drawDecorations(QPainter& painter, const QGlyphRun& run, QPointF origin,
                                 const QColor& color) {
    const QRawFont font = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
    const qreal left = positions.first().x();
    const qreal right = positions.last().x() + advances.last().x();
    const qreal baseline = positions.first().y();
    const qreal thickness = std::max<qreal>(1.0, font.lineThickness());
    auto line = [&](qreal y) {
        painter.fillRect(QRectF(origin.x() + left, origin.y() + y - thickness / 2, right - left, thickness),
                         color);
    };
    if (run.strikeOut())
        line(baseline - font.ascent() / 3);
    if (run.underline())
        line(baseline + std::max<qreal>(1.0, font.underlinePosition()));
    if (run.overline())
        line(baseline - font.ascent());
}

} // namespace lz
