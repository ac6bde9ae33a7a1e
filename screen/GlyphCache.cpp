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

int GlyphCache::face(const QRawFont& font) {
    auto known = m_fontFaces.constFind(font);
    if (known != m_fontFaces.constEnd())
        return *known;
    const QString name = font.familyName() + QLatin1Char('/') + font.styleName() +
                         QLatin1Char('/') + QString::number(int(font.weight()));
    auto named = m_faces.constFind(name);
    if (named == m_faces.constEnd())
        named = m_faces.insert(name, int(m_faces.size()));
    const int number = *named;
    // Each raw font held here keeps its engine alive: a bounded few.
    if (m_fontFaces.size() >= 64)
        m_fontFaces.clear();
    m_fontFaces.insert(font, number);
    return number;
}

namespace {

// The glyph over its own shadow, in one image: one blend per glyph at paint.
QRect glyphBox(const QPainterPath& path, int shadowSize) {
    const QRectF bounds = path.boundingRect();
    return (shadowSize > 0 ? bounds.united(bounds.translated(shadowSize, shadowSize)) : bounds)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

void fillGlyph(QPainter& p, const QPainterPath& path, const QColor& color,
               const GlyphCache::Shadow& shadow) {
    if (path.isEmpty())
        return;
    if (shadow.size > 0)
        p.fillPath(path.translated(shadow.size, shadow.size), shadow.color);
    p.fillPath(path, color);
}

// Above this a glyph is drawn from its outline and not kept.
constexpr qsizetype MaxGlyphBytes = GlyphCache::ByteLimit / 8;

// Glyphs this large are few to a screen: the ones outside what is painted are
// skipped before their images are made.
constexpr qreal LargePixels = 256;

// Where a glyph image lands: drawing and the bounds of what it touches round alike.
QPoint pixelAt(QPointF at, QPoint offset) {
    return QPoint(qRound(at.x()), qRound(at.y())) + offset;
}

} // namespace

// A run's glyphs, as each walk over a layout reads them.
struct GlyphCache::Run {
    explicit Run(const QGlyphRun& run)
        : font(run.rawFont()), indexes(run.glyphIndexes()), positions(run.positions()),
          decorated(!indexes.isEmpty() && (run.strikeOut() || run.underline() || run.overline())) {}
    QRawFont font;
    QList<quint32> indexes;
    QList<QPointF> positions;
    bool decorated;

    // The font's lines span the run from its first glyph to the end of its last.
    struct Span {
        qreal left, right, baseline, thickness;
    };
    Span span() const {
        const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
        return {positions.first().x(), positions.last().x() + advances.last().x(),
                positions.first().y(), std::max<qreal>(1.0, font.lineThickness())};
    }
};

const GlyphCache::Glyph* GlyphCache::glyph(const QRawFont& font, int face, quint32 index,
                                           const QColor& color, const Shadow& shadow) {
    Key key{face, qRound(font.pixelSize()), index, color.rgba(), shadow.color.rgba(), shadow.size};
    auto it = m_glyphs.constFind(key);
    if (it != m_glyphs.constEnd())
        return &*it;
    const QPainterPath path = font.pathForGlyph(index);
    const QRect box = glyphBox(path, shadow.size);
    const QSize size = box.size().expandedTo({1, 1});
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    if (bytes > MaxGlyphBytes)
        return nullptr;
    if (m_glyphs.size() >= MaxGlyphs || m_bytes + bytes > ByteLimit) {
        m_glyphs.clear();
        m_bytes = 0;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-box.topLeft());
        fillGlyph(p, path, color, shadow);
    }
    m_bytes += image.sizeInBytes();
    return &*m_glyphs.insert(key, {image, box.topLeft()});
}

void GlyphCache::draw(QPainter& painter, const QTextLayout& layout, QPointF origin,
                      const QColor& color, const Shadow& shadow) {
    const QRectF painted = painter.transform().inverted().mapRect(
        QRectF(0, 0, painter.device()->width(), painter.device()->height()));
    for (const QGlyphRun& glyphRun : layout.glyphRuns()) {
        const Run run(glyphRun);
        const auto& [font, indexes, positions, decorated] = run;
        const int fontFace = face(font);
        const bool large = font.pixelSize() > LargePixels;
        if (decorated && shadow.size > 0)
            drawDecorations(painter, glyphRun, run, origin + QPointF(shadow.size, shadow.size),
                            shadow.color);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QPointF at = origin + positions[i];
            if (large && !font.boundingRect(indexes[i])
                              .translated(at)
                              .adjusted(-1, -1, shadow.size + 1, shadow.size + 1)
                              .intersects(painted))
                continue;
            if (const Glyph* g = glyph(font, fontFace, indexes[i], color, shadow)) {
                painter.drawImage(pixelAt(at, g->offset), g->image);
                continue;
            }
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(at);
            fillGlyph(painter, font.pathForGlyph(indexes[i]), color, shadow);
            painter.restore();
        }
        if (decorated)
            drawDecorations(painter, glyphRun, run, origin, color);
    }
}

GlyphCache::Prepared GlyphCache::prepare(const QTextLayout& layout, const QColor& color,
                                         const Shadow& shadow) {
    Prepared out;
    out.color = color;
    out.shadow = shadow;
    for (const QGlyphRun& glyphRun : layout.glyphRuns()) {
        const Run run(glyphRun);
        const auto& [font, indexes, positions, decorated] = run;
        if (indexes.isEmpty())
            continue;
        if (decorated) {
            out.complete = false;
            return out;
        }
        const int fontFace = face(font);
        out.items.reserve(out.items.size() + indexes.size());
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const Glyph* g = glyph(font, fontFace, indexes[i], color, shadow);
            if (!g) {
                out.complete = false;
                return out;
            }
            out.items.push_back({positions[i], g->offset, g->image});
        }
    }
    return out;
}

// The same rounding as draw(), so both land on the same pixels.
QRect GlyphCache::Prepared::bounds(QPointF origin) const {
    QRect r;
    for (const Item& item : items) {
        const QPointF at = origin + item.position;
        r |= QRect(pixelAt(at, item.offset), item.image.size());
    }
    return r;
}

void GlyphCache::Prepared::draw(QPainter& painter, QPointF origin) const {
    for (const Item& item : items) {
        const QPointF at = origin + item.position;
        painter.drawImage(pixelAt(at, item.offset), item.image);
    }
}

QRect GlyphCache::bounds(const QTextLayout& layout, QPointF origin, const QColor& color,
                         const Shadow& shadow) {
    QRect r;
    for (const QGlyphRun& glyphRun : layout.glyphRuns()) {
        const Run run(glyphRun);
        const auto& [font, indexes, positions, decorated] = run;
        if (indexes.isEmpty())
            continue;
        const int fontFace = face(font);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QPointF at = origin + positions[i];
            if (const Glyph* g = glyph(font, fontFace, indexes[i], color, shadow)) {
                r |= QRect(pixelAt(at, g->offset), g->image.size());
                continue;
            }
            // Filled from its outline with antialiasing: a pixel's margin around.
            r |= glyphBox(font.pathForGlyph(indexes[i]).translated(at), shadow.size);
        }
        if (decorated) {
            // The lines lie within the font's ascent and descent.
            const auto [left, right, baseline, thickness] = run.span();
            const qreal below = std::max<qreal>(1.0, font.underlinePosition()) + thickness;
            const QRectF lines(origin.x() + left, origin.y() + baseline - font.ascent() - thickness,
                               right - left, font.ascent() + below + thickness);
            r |= lines.toAlignedRect()
                     .adjusted(-1, -1, 1, 1)
                     .united(lines.translated(shadow.size, shadow.size)
                                 .toAlignedRect()
                                 .adjusted(-1, -1, 1, 1));
        }
    }
    return r;
}

// The font's lines (strike-out, underline, overline) that glyph images leave out.
void GlyphCache::drawDecorations(QPainter& painter, const QGlyphRun& run, const Run& glyphs,
                                 QPointF origin, const QColor& color) {
    const QRawFont& font = glyphs.font;
    const auto [left, right, baseline, thickness] = glyphs.span();
    auto line = [&](qreal y) {
        painter.fillRect(
            QRectF(origin.x() + left, origin.y() + y - thickness / 2, right - left, thickness),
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
