#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QString>

#include <unordered_map>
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
    // Incomplete when a glyph is too large to keep. It holds no pixels of its
    // own, only the cache's images, so the cache's cap covers every glyph kept:
    // it is good until the cache lets its images go (see current()).
    struct Prepared {
        struct Item {
            QPointF position;
            QPoint offset;
            const QImage* image;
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
        // The cache's generation of images it points into.
        quint64 generation = 0;
        bool madeFor(const QColor& c, const Shadow& s) const {
            return c == color && s.color == shadow.color && s.size == shadow.size;
        }
        // False once the cache has let the images it points into go: prepare again.
        bool current() const { return generation == instance().generation(); }
        // What drawing it at origin touches.
        QRect bounds(QPointF origin) const;
        void draw(QPainter& painter, QPointF origin) const;
    };
    Prepared prepare(const QTextLayout& layout, const QColor& color, const Shadow& shadow);

    // The cache is for the UI thread, like every painting.
    static GlyphCache& instance();

    // What the glyph images held now take; it stays within ByteLimit. Nothing
    // else holds glyph images: Prepared lists point into these.
    qsizetype bytes() const { return m_bytes; }
    // Counts the times the images were let go; Prepared lists of an older one
    // must not be drawn.
    quint64 generation() const { return m_generation; }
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
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return qHashMulti(0, key.face, key.pixels, key.glyph, key.color, key.shadowColor,
                              key.shadowSize);
        }
    };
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
    Prepared prepareOnce(const QTextLayout& layout, const QColor& color, const Shadow& shadow);
    // Lets every image go, which makes every Prepared list stale.
    void dropGlyphs();

    static constexpr qsizetype MaxGlyphs = 2048;
    // A node map: an image keeps its address while others come and go, so
    // Prepared lists can point at it.
    std::unordered_map<Key, Glyph, KeyHash> m_glyphs;
    QHash<QRawFont, int> m_fontFaces;
    QHash<QString, int> m_faces;
    qsizetype m_bytes = 0;
    quint64 m_generation = 1;
};

} // namespace lz
