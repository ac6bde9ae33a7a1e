#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QString>

#include <vector>

class QGlyphRun;
class QPainter;
class QTextLayout;

namespace lz {

// Draws text from glyph images rendered once per face, size, glyph and colour.
// Qt's raster engine caches glyphs only below 64 pixels and fills the outline
// of every larger glyph at every paint; the kiosk's prices are 96 pixels high,
// which made painting a scan's result cost more than looking it up.
class GlyphCache {
public:
    // A drop shadow to the lower right; size 0 draws none.
    struct Shadow {
        QColor color;
        int size = 0;
    };

    // Every line of a laid-out text, the layout's origin placed at origin, over
    // its shadow.
    void draw(QPainter& painter, const QTextLayout& layout, QPointF origin, const QColor& color,
              const Shadow& shadow);
    // The pixels draw() would touch for the same arguments; the glyph images it
    // makes are kept for that draw.
    QRect bounds(const QTextLayout& layout, QPointF origin, const QColor& color,
                 const Shadow& shadow);

    // The font's lines of a run (strike-out, underline, overline), which glyph
    // images leave out, from the layout's origin.
    struct Lines {
        qreal left, right, baseline, thickness, ascent, underline;
        // Where each line runs, in the order they are drawn.
        std::vector<qreal> ys;
        void fill(QPainter& painter, QPointF origin, const QColor& color) const;
        // What filling them at origin, and again shadowSize lower right, touches.
        QRect bounds(QPointF origin, int shadowSize) const;
    };

    // A laid-out text's glyph images with their places from the layout's origin,
    // to draw it again without asking the layout and the cache each time.
    // Incomplete when a glyph is too large to keep.
    struct Prepared {
        struct Item {
            QPointF position;
            QPoint offset;
            QImage image;
        };
        std::vector<Item> items;
        // A run's lines go under its shadow before the run's first item, and over
        // its glyphs before the item after its last.
        struct RunLines {
            qsizetype first, end;
            Lines lines;
        };
        std::vector<RunLines> lines;
        QColor color;
        Shadow shadow;
        bool complete = true;
        bool madeFor(const QColor& c, const Shadow& s) const {
            return c == color && s.color == shadow.color && s.size == shadow.size;
        }
        // What drawing it at origin touches.
        QRect bounds(QPointF origin) const;
        void draw(QPainter& painter, QPointF origin) const;
    };
    Prepared prepare(const QTextLayout& layout, const QColor& color, const Shadow& shadow);

    // The cache is for the UI thread, like every painting.
    static GlyphCache& instance();

    // What the glyph images held now take; it stays within ByteLimit.
    qsizetype bytes() const { return m_bytes; }
    static constexpr qsizetype ByteLimit = qsizetype(64) << 20;

private:
    struct Key {
        int face;
        int pixels;
        quint32 glyph;
        QRgb color;
        QRgb shadowColor;
        int shadowSize;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) {
        return qHashMulti(seed, key.face, key.pixels, key.glyph, key.color, key.shadowColor,
                          key.shadowSize);
    }
    struct Glyph {
        QImage image;
        QPoint offset;
    };
    // A number for the font's face: fonts of one face share their glyph images.
    // Naming a face asks the font engine, so the number is kept per raw font.
    int face(const QRawFont& font);
    // Null when the glyph's image would be too large to keep.
    const Glyph* glyph(const QRawFont& font, int face, quint32 index, const QColor& color,
                       const Shadow& shadow);
    struct Run;

    static constexpr qsizetype MaxGlyphs = 2048;
    QHash<Key, Glyph> m_glyphs;
    QHash<QRawFont, int> m_fontFaces;
    QHash<QString, int> m_faces;
    qsizetype m_bytes = 0;
};

} // namespace lz
