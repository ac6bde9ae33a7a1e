/*
 * Paints laid-out text by blitting ready-made images of single glyphs, so an outline kept here is
 * filled once and then reused. A walk over a layout goes run by run: face() numbers the font,
 * glyph() finds or renders each image, and the run supplies its decoration lines. draw() paints
 * directly, while prepare() records places and image pointers for later painting. The images are
 * shared state: when a limit is reached they all go at once and the generation rises, which makes
 * earlier prepared lists stale.
 */
#include "screen/GlyphCache.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <optional>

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
    // The names outlive the clearing of m_fontFaces below, so a face gets its old number back and
    // its images are still found. Numbers count up from 0 as names arrive.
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
    // A glyph of 50 by 70 at (0, -70) with a shadow of 2 grows to 52 by 72, then to 54 by 74 at
    // (-1, -71) with the margin for antialiased edges.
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
    // The position is rounded before the whole-pixel offset is added, so an image lands on exact
    // pixels: (100.4, 200.6) with offset (-1, -71) gives (99, 130).
    return QPoint(qRound(at.x()), qRound(at.y())) + offset;
}

} // namespace

// A run's glyphs, as each walk over a layout reads them.
struct GlyphCache::Run {
    // A run without glyphs never counts as decorated, because lines() reads the first and last
    // position.
    explicit Run(const QGlyphRun& run)
        : font(run.rawFont()), indexes(run.glyphIndexes()), positions(run.positions()),
          decorated(!indexes.isEmpty() && (run.strikeOut() || run.underline() || run.overline())) {}
    QRawFont font;
    QList<quint32> indexes;
    QList<QPointF> positions;
    bool decorated;

    // The font's lines span the run from its first glyph to the end of its last.
    Lines lines(const QGlyphRun& run) const {
        const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
        Lines out{positions.first().x(),
                  positions.last().x() + advances.last().x(),
                  positions.first().y(),
                  std::max<qreal>(1.0, font.lineThickness()),
                  font.ascent(),
                  std::max<qreal>(1.0, font.underlinePosition()),
                  {}};
        if (run.strikeOut())
            out.ys.push_back(out.baseline - out.ascent / 3);
        if (run.underline())
            out.ys.push_back(out.baseline + out.underline);
        if (run.overline())
            out.ys.push_back(out.baseline - out.ascent);
        return out;
    }
};

void GlyphCache::Lines::fill(QPainter& painter, QPointF origin, const QColor& color) const {
    // Each y is the middle of its line, so half the thickness lies above it.
    for (qreal y : ys)
        painter.fillRect(
            QRectF(origin.x() + left, origin.y() + y - thickness / 2, right - left, thickness),
            color);
}

// The lines lie within the font's ascent and descent.
QRect GlyphCache::Lines::bounds(QPointF origin, int shadowSize) const {
    // With baseline 40, ascent 30, underline 3 and thickness 2, the box runs from 8 to 45: room
    // for an overline at 9 to 11 and an underline at 42 to 44.
    const qreal below = underline + thickness;
    const QRectF box(origin.x() + left, origin.y() + baseline - ascent - thickness, right - left,
                     ascent + below + thickness);
    return box.toAlignedRect()
        .adjusted(-1, -1, 1, 1)
        .united(box.translated(shadowSize, shadowSize).toAlignedRect().adjusted(-1, -1, 1, 1));
}

const GlyphCache::Glyph* GlyphCache::glyph(const QRawFont& font, int face, quint32 index,
                                           const QColor& color, const Shadow& shadow) {
    // Both colours and the shadow size are painted into the image, so they belong to the key.
    Key key{face, qRound(font.pixelSize()), index, color.rgba(), shadow.color.rgba(), shadow.size};
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end())
        return &it->second;
    const QPainterPath path = font.pathForGlyph(index);
    const QRect box = glyphBox(path, shadow.size);
    const QSize size = box.size().expandedTo({1, 1});
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    // Refused before anything is dropped, so one huge glyph does not empty the cache. The limit of
    // 8 MiB is about 1448 by 1448 pixels at 4 bytes each.
    if (bytes > MaxGlyphBytes)
        return nullptr;
    // Room is made before the new image goes in, so the pointer returned below stays valid. With
    // 60 MiB held, a further 5 MiB clears everything and is then held alone.
    if (qsizetype(m_glyphs.size()) >= MaxGlyphs || m_bytes + bytes > ByteLimit)
        dropGlyphs();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the box's corner to pixel (0, 0). The same corner is kept as the glyph's offset,
        // which undoes the shift at paint.
        p.translate(-box.topLeft());
        fillGlyph(p, path, color, shadow);
    }
    m_bytes += image.sizeInBytes();
    return &m_glyphs.insert_or_assign(key, Glyph{std::move(image), box.topLeft()}).first->second;
}

void GlyphCache::dropGlyphs() {
    m_glyphs.clear();
    m_bytes = 0;
    ++m_generation;
}

void GlyphCache::draw(QPainter& painter, const QTextLayout& layout, QPointF origin,
                      const QColor& color, const Shadow& shadow) {
    // The device's area in the painter's own coordinates, to compare with glyph positions.
    const QRectF painted = painter.transform().inverted().mapRect(
        QRectF(0, 0, painter.device()->width(), painter.device()->height()));
    for (const QGlyphRun& glyphRun : layout.glyphRuns()) {
        const Run run(glyphRun);
        const auto& [font, indexes, positions, decorated] = run;
        const int fontFace = face(font);
        const bool large = font.pixelSize() > LargePixels;
        const std::optional<Lines> lines =
            decorated ? std::optional(run.lines(glyphRun)) : std::nullopt;
        if (lines && shadow.size > 0)
            lines->fill(painter, origin + QPointF(shadow.size, shadow.size), shadow.color);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QPointF at = origin + positions[i];
            if (large && !font.boundingRect(indexes[i])
                              .translated(at)
                              .adjusted(-1, -1, shadow.size + 1, shadow.size + 1)
                              .intersects(painted))
                continue;
            // The pointer is used at once, since the next glyph() call may drop the images.
            if (const Glyph* g = glyph(font, fontFace, indexes[i], color, shadow)) {
                painter.drawImage(pixelAt(at, g->offset), g->image);
                continue;
            }
            // The shift and the antialiasing hint are for this glyph alone; the next one is placed
            // from the unshifted origin.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(at);
            fillGlyph(painter, font.pathForGlyph(indexes[i]), color, shadow);
            painter.restore();
        }
        if (lines)
            lines->fill(painter, origin, color);
    }
}

GlyphCache::Prepared GlyphCache::prepare(const QTextLayout& layout, const QColor& color,
                                         const Shadow& shadow) {
    // A list that filled the cache part way through points at images let go:
    // made again, it fits unless the text alone is beyond the cap.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Prepared out = prepareOnce(layout, color, shadow);
        // An incomplete list is returned at once: a second try would meet the same oversized
        // glyph.
        if (!out.complete || out.current())
            return out;
    }
    // Both tries went stale. The colours are still set, so madeFor() recognises this result, and
    // its generation stays 0 while the cache counts from 1, so current() is false too.
    Prepared out;
    out.color = color;
    out.shadow = shadow;
    out.complete = false;
    return out;
}

GlyphCache::Prepared GlyphCache::prepareOnce(const QTextLayout& layout, const QColor& color,
                                             const Shadow& shadow) {
    Prepared out;
    out.color = color;
    out.shadow = shadow;
    // Taken before the first glyph: a drop during the walk leaves the list with an older number,
    // which prepare() notices.
    out.generation = m_generation;
    for (const QGlyphRun& glyphRun : layout.glyphRuns()) {
        const Run run(glyphRun);
        const auto& [font, indexes, positions, decorated] = run;
        if (indexes.isEmpty())
            continue;
        // Spans count items across the whole layout: two runs of 3 and 2 glyphs cover 0 to 3 and 3
        // to 5.
        const qsizetype first = qsizetype(out.items.size());
        const int fontFace = face(font);
        out.items.reserve(out.items.size() + indexes.size());
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const Glyph* g = glyph(font, fontFace, indexes[i], color, shadow);
            if (!g) {
                // The items go too, so drawing an incomplete list paints nothing rather than part
                // of the text.
                out.complete = false;
                out.items.clear();
                out.lines.clear();
                return out;
            }
            out.items.push_back({positions[i], g->offset, &g->image});
        }
        if (decorated)
            out.lines.push_back({first, qsizetype(out.items.size()), run.lines(glyphRun)});
    }
    return out;
}

// The same rounding as draw(), so both land on the same pixels.
QRect GlyphCache::Prepared::bounds(QPointF origin) const {
    QRect r;
    for (const Item& item : items) {
        const QPointF at = origin + item.position;
        r |= QRect(pixelAt(at, item.offset), item.image->size());
    }
    for (const RunLines& run : lines)
        r |= run.lines.bounds(origin, shadow.size);
    return r;
}

// In the order GlyphCache::draw() paints a layout: each run's lines in the
// shadow's colour, its glyphs, its lines in the text's colour.
void GlyphCache::Prepared::draw(QPainter& painter, QPointF origin) const {
    const QPointF shadowOrigin = origin + QPointF(shadow.size, shadow.size);
    // Ends come before starts: with runs 0 to 3 and 3 to 5, the call for 3 finishes the first
    // run's lines before it lays the second run's shadow lines.
    auto linesAt = [&](qsizetype i) {
        for (const RunLines& run : lines)
            if (run.end == i)
                run.lines.fill(painter, origin, color);
        if (shadow.size > 0)
            for (const RunLines& run : lines)
                if (run.first == i)
                    run.lines.fill(painter, shadowOrigin, shadow.color);
    };
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        if (!lines.empty())
            linesAt(i);
        const Item& item = items[i];
        const QPointF at = origin + item.position;
        painter.drawImage(pixelAt(at, item.offset), *item.image);
    }
    // A run that closes the text has its end at items.size(), which the loop does not reach.
    if (!lines.empty())
        linesAt(qsizetype(items.size()));
}

QRect GlyphCache::bounds(const QTextLayout& layout, QPointF origin, const QColor& color,
                         const Shadow& shadow) {
    // Starts null, which uniting ignores, so a text without glyphs gives a null rectangle.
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
        if (decorated)
            r |= run.lines(glyphRun).bounds(origin, shadow.size);
    }
    return r;
}

} // namespace lz
