/*
 * Draws multi-line text with a shadow and an optional frame, shrinking the font or the widget's
 * bounds as its modes ask. Text is split into lines once; drawn() picks the font that fits them,
 * adjustSize() derives the bounds, and placed() gives laid-out paragraphs with their origins to
 * both painting and ink measuring. Results are cached at each stage: the chosen font, line widths
 * and reaches, layouts, glyphs and the ink rectangle. A change must drop the caches that depend on
 * it before anything reads them again, and setText keeps those of the unchanged leading lines so
 * that a growing list stays cheap.
 */
#include "screen/ShadowLabel.h"

#include "screen/GlyphCache.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <memory>
#include <vector>

namespace lz {

ShadowLabel::ShadowLabel(QWidget* parent) : QWidget(parent) {
    m_textColor = palette().color(QPalette::WindowText);
}

QString ShadowLabel::displayText(const QString& text) {
    QString out = text;
    // Pairs go first; otherwise the next step would turn each CR LF into two line breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Caps the font so that one line is no taller than the screen. With a 1080 pixel screen, a spacing
// of 2160 and a size of 1800, the first guess is 900; the loop then steps down, since spacing does
// not shrink in exact proportion to size.
QFont ShadowLabel::screenFont() const {
    QFont f = font();
    const QScreen* s = screen();
    const int limit = s ? s->geometry().height() : 0;
    qreal spacing = QFontMetricsF(f).lineSpacing();
    if (limit > 0 && spacing > limit) {
        f.setPixelSize(std::max(1, int(QFontInfo(font()).pixelSize() * (limit / spacing))));
        for (spacing = QFontMetricsF(f).lineSpacing(); spacing > limit && f.pixelSize() > 1;
             spacing = QFontMetricsF(f).lineSpacing())
            f.setPixelSize(f.pixelSize() - 1);
    }
    return f;
}

namespace {

// How far a line's drawing reaches across: its advance, or its ink where a
// glyph hangs out of it.
qreal lineReach(const QFontMetricsF& fm, const QString& line) {
    // An advance of 100 with ink from -3 to 104 gives a reach of 107, so overhanging glyphs count
    // on both sides.
    const QRectF ink = fm.boundingRect(line);
    return std::max(fm.horizontalAdvance(line), ink.right()) - std::min<qreal>(0, ink.left());
}

} // namespace

// The space the text has to fit, less the shadow. An invalid size means the font is not to be
// shrunk. An auto-sized label is bound by its maximum width alone, with height left open; a fixed
// one by its current size.
QSize ShadowLabel::fitRoom() const {
    if (m_autoSize) {
        if (maximumWidth() >= QWIDGETSIZE_MAX)
            return {};
        return {std::max(1, maximumWidth() - m_shadowSize), QWIDGETSIZE_MAX};
    }
    if (!m_fitText)
        return {};
    return {std::max(1, width() - m_shadowSize), std::max(1, height() - m_shadowSize)};
}

bool ShadowLabel::textFits(const QFont& font, QSize room) const {
    const QFontMetricsF fm(font);
    if (m_wordWrap) {
        QTextOption option;
        // Breaks at word boundaries only, so a word wider than the room shows up in
        // naturalTextWidth and fails the test. Painting may break inside words, but a size that
        // needs this does not count as fitting.
        option.setWrapMode(QTextOption::WordWrap);
        qreal height = 0;
        int count = 0;
        for (const QString& text : m_lineTexts) {
            QTextLayout layout(text, font);
            layout.setTextOption(option);
            layout.beginLayout();
            bool fits = true;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(room.width());
                fits = fits && line.naturalTextWidth() <= room.width();
                height += line.height() + (count++ > 0 ? fm.leading() : 0);
            }
            layout.endLayout();
            if (!fits || height > room.height())
                return false;
        }
        return true;
    }
    // Leading lies between lines, so the last one's is taken off: 3 lines spaced 20 with leading 2
    // need 58, not 60.
    if (qreal(m_lineTexts.size()) * fm.lineSpacing() - fm.leading() > room.height())
        return false;
    // The kept reaches are valid for this one font; a trial size has to measure its lines itself.
    if (font == m_reachFont)
        return widestReach().first <= room.width();
    for (const QString& line : m_lineTexts) {
        if (lineReach(fm, line) > room.width())
            return false;
    }
    return true;
}

// Returns the largest reach and the index of its line. The reaches match the first lines of the
// text in order, so just the missing tail is measured. At least one line must exist, because the
// result of max_element is dereferenced.
std::pair<qreal, qsizetype> ShadowLabel::widestReach() const {
    if (m_lineReaches.size() < size_t(m_lineTexts.size())) {
        const QFontMetricsF fm(m_reachFont);
        for (qsizetype i = qsizetype(m_lineReaches.size()); i < m_lineTexts.size(); ++i)
            m_lineReaches.push_back(lineReach(fm, m_lineTexts[i]));
    }
    const auto widest = std::max_element(m_lineReaches.cbegin(), m_lineReaches.cend());
    return {*widest, widest - m_lineReaches.cbegin()};
}

// Chooses the font on first use and keeps it until m_drawn is reset. It starts from the font
// capped to the screen and shrinks it only if there is a room to fit and the text exceeds it.
const ShadowLabel::Drawn& ShadowLabel::drawn() const {
    if (m_drawn)
        return *m_drawn;
    QFont f = screenFont();
    const QSize room = fitRoom();
    if (m_autoSize && room.isValid() && f != m_reachFont) {
        // The lines' reaches are kept in the screen font: a new one measures them again.
        m_reachFont = f;
        m_lineReaches.clear();
    }
    if (room.isValid() && !textFits(f, room)) {
        if (m_autoSize) {
            // A long list: only its widest line decides, measured once per size.
            const auto [widest, at] = widestReach();
            const QString& widestLine = m_lineTexts[at];
            // A first guess by proportion: size 20, room 300 and reach 400 give 15. Glyph widths
            // do not scale exactly, so the loop below takes off single pixels until the line fits.
            int pixels = std::max(1, int(QFontInfo(f).pixelSize() * room.width() / widest));
            f.setPixelSize(pixels);
            while (pixels > 1 && lineReach(QFontMetricsF(f), widestLine) > room.width())
                f.setPixelSize(--pixels);
        } else {
            // The largest size that fits, found by halving.
            int low = 1;
            // The current size has just failed, so the search starts one below it. If that leaves
            // nothing to search, the loop is skipped and the size ends at 1.
            int high = QFontInfo(f).pixelSize() - 1;
            QFont trial = f;
            while (low < high) {
                // Rounded up so that the search advances: with low 7 and high 8, rounding down
                // would try 7 again and never end if it fits.
                const int middle = (low + high + 1) / 2;
                trial.setPixelSize(middle);
                if (textFits(trial, room))
                    low = middle;
                else
                    high = middle - 1;
            }
            f.setPixelSize(std::max(1, low));
        }
    }
    const QFontMetricsF fm(f);
    m_drawn = Drawn{f, fm.lineSpacing(), fm.leading()};
    return *m_drawn;
}

void ShadowLabel::refit() {
    if (fitRoom().isValid())
        takeFontAgain();
}

// Chooses the font again and tells whether the caches measured in it were dropped. An unchanged
// font keeps them. With no earlier font to compare, they are dropped and the choice waits for the
// next drawn().
bool ShadowLabel::takeFontAgain() {
    const std::optional<Drawn> before = m_drawn;
    m_drawn.reset();
    if (before && drawn().font == before->font)
        return false;
    m_widths.clear();
    m_lineWidths.clear();
    dropLayouts();
    return true;
}

void ShadowLabel::setFitText(bool on) {
    if (on == m_fitText)
        return;
    m_fitText = on;
    takeFontAgain();
    update();
}

void ShadowLabel::setMaximumExtent(QSize maximum) {
    if (maximum == maximumSize())
        return;
    // Read before the maximum changes: a label that was cut off may now have room to grow, even if
    // its font stays the same.
    const bool clipped = overflowsHeight();
    setMaximumSize(maximum);
    // A label that keeps its designed bounds until its text first changes
    // keeps them while they fit.
    if (takeFontAgain() || clipped || overflowsHeight())
        adjustSize();
    update();
}

bool ShadowLabel::overflowsHeight() const {
    return m_autoSize && !m_wordWrap && maximumHeight() < QWIDGETSIZE_MAX &&
           qCeil(qreal(m_lineTexts.size()) * drawn().lineSpacing) + m_shadowSize > maximumHeight();
}

// Counts the lines left out at the top when the height is capped, so the end of the list stays in
// view. With height 100, shadow 2, leading 2 and spacing 20, (100 - 2 + 2) / 20 shows 5 lines, and
// 12 lines hide 7. At least one line is shown.
qsizetype ShadowLabel::hiddenLines() const {
    if (!overflowsHeight())
        return 0;
    const Drawn& font = drawn();
    const qreal room = height() - m_shadowSize + font.leading;
    const qsizetype fit = std::max<qsizetype>(1, qsizetype(room / font.lineSpacing));
    return std::max<qsizetype>(0, m_lineTexts.size() - fit);
}

void ShadowLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    // Lines wholly before the first changed character stay as they are; one more
    // is taken again, since a changed character may join a break to the one before.
    const auto changed = std::mismatch(m_text.cbegin(), m_text.cend(), text.cbegin(), text.cend());
    const qsizetype at = changed.first - m_text.cbegin();
    const auto inLine = std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(), at);
    // A change in the line at index 5 makes upper_bound yield 6, so 4 lines are kept and splitting
    // resumes at index 4. Changes in the first two lines keep none.
    const qsizetype kept = std::max<qsizetype>(0, inLine - m_lineStarts.cbegin() - 2);
    // What the old text covered, while it is still the text: when the label keeps
    // its bounds only that and what the new text covers are painted again, not
    // the whole (often much larger) label.
    const bool visible = isVisible() && !m_autoSize;
    // Must be measured before the text and its lines are replaced, since inkRect() reads the
    // current ones.
    const QRect oldInk = visible ? inkRect() : QRect();
    m_text = text;
    // The layouts can stay: they are looked up by line text, so unchanged lines find theirs again.
    m_ink.reset();
    splitLines(kept);
    // These lists match the lines by index, so entries past the kept lines now belong to old text
    // and must go.
    if (qsizetype(m_lineWidths.size()) > kept)
        m_lineWidths.resize(kept);
    if (qsizetype(m_lineReaches.size()) > kept)
        m_lineReaches.resize(kept);
    refit();

    // A running list grows by a line at its end: only what lies from the first
    // changed line down is painted again, not the whole (often long) label.
    const QRect before = geometry();
    const bool inPlace = linesKeepTheirPlaces() && !overflowsHeight();
    // With static contents, a resize repaints just the newly uncovered part. The attribute is set
    // for this one adjustSize() and cleared right after, so later resizes repaint the label in
    // full.
    setAttribute(Qt::WA_StaticContents, inPlace);
    adjustSize();
    setAttribute(Qt::WA_StaticContents, false);
    if (visible && geometry() == before) {
        update(oldInk | inkRect());
    } else if (inPlace && geometry().x() == before.x() && width() == before.width()) {
        const int top = std::max(0, qFloor(qreal(kept) * drawn().lineSpacing) - 1);
        update(0, top, width(), height() - top);
    } else {
        update();
    }
}

// Rebuilds the lines after the first kept ones, taking CR, LF and CR LF as one break each. Text
// and start lists grow together and hold at least one line: empty text gives one empty line, and
// "a\n" gives "a" and an empty one.
void ShadowLabel::splitLines(qsizetype kept) {
    m_lineTexts.resize(kept);
    m_lineStarts.resize(kept);
    qsizetype start = kept > 0 ? m_lineStarts.back() + m_lineTexts.back().size() : 0;
    if (kept > 0) // step over the last kept line's break
        start += m_text.mid(start, 2) == QLatin1String("\r\n") ? 2 : 1;
    const qsizetype n = m_text.size();
    for (;;) {
        qsizetype end = start;
        while (end < n && m_text[end] != QLatin1Char('\r') && m_text[end] != QLatin1Char('\n'))
            ++end;
        m_lineStarts.push_back(start);
        m_lineTexts.append(m_text.mid(start, end - start));
        if (end == n)
            break;
        start = end + (m_text[end] == QLatin1Char('\r') && end + 1 < n &&
                               m_text[end + 1] == QLatin1Char('\n')
                           ? 2
                           : 1);
    }
}

// Lines placed from the top stay put when the label grows; centred or bottom-aligned ones shift
// with its height, and wrapped ones can take up varying heights.
bool ShadowLabel::linesKeepTheirPlaces() const {
    return !m_wordWrap && !(m_alignment & (Qt::AlignVCenter | Qt::AlignBottom));
}

void ShadowLabel::setAlignment(Qt::Alignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    // Alignment is built into each layout but is not part of the cache key, so old layouts would
    // still be drawn the old way.
    dropLayouts();
    update();
}

void ShadowLabel::setWordWrap(bool on) {
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    dropLayouts();
    adjustSize();
    update();
}

void ShadowLabel::setAutoSize(bool on) {
    m_autoSize = on;
    adjustSize();
}

void ShadowLabel::setTextColor(const QColor& color) {
    if (color == m_textColor)
        return;
    // Layouts need not be dropped: prepared() compares colours and makes the glyphs again.
    m_textColor = color;
    update();
}

void ShadowLabel::setShadowSize(int pixels) {
    m_shadowSize = pixels < 0 ? 0 : pixels;
    dropLayouts();
    adjustSize();
    update();
}

void ShadowLabel::setShadowColor(const QColor& color) {
    if (color == m_shadowColor)
        return;
    m_shadowColor = color;
    update();
}

void ShadowLabel::setFrameColor(const QColor& color) {
    if (color == m_frameColor)
        return;
    m_frameColor = color;
    update();
}

void ShadowLabel::setTransparent(bool on) {
    if (on == m_transparent)
        return;
    m_transparent = on;
    update();
}

int ShadowLabel::lineWidth(const QString& line) const {
    auto it = m_widths.constFind(line);
    if (it != m_widths.constEnd())
        return *it;
    // Once past the limit the whole cache is emptied, which bounds memory for texts that keep
    // changing, at the cost of measuring again.
    if (m_widths.size() > 4096)
        m_widths.clear();
    return *m_widths.insert(line, QFontMetrics(drawn().font).horizontalAdvance(line));
}

void ShadowLabel::adjustSize() {
    if (!m_autoSize)
        return;
    const Drawn& font = drawn();
    const QStringList& lines = m_lineTexts;
    int w = 0;
    int h = 0;
    if (m_wordWrap) {
        const QRect r = QFontMetrics(font.font).boundingRect(QRect(0, 0, width(), 100000),
                                                             Qt::TextWordWrap, displayText(m_text));
        w = r.width();
        h = r.height();
    } else {
        // Only lines without a width yet are measured; setText has already cut the list back to
        // the unchanged ones.
        for (qsizetype i = qsizetype(m_lineWidths.size()); i < lines.size(); ++i)
            m_lineWidths.push_back(lineWidth(lines[i]));
        for (int lw : m_lineWidths)
            w = std::max(w, lw);
        h = qCeil(qreal(lines.size()) * font.lineSpacing);
    }
    w = std::min(w + m_shadowSize, maximumWidth());
    h = std::min(h + m_shadowSize, maximumHeight());
    int left = x();
    // Keeps the right edge in place: at x 100 with width 80, a new width of 60 moves the left edge
    // to 120.
    if (m_alignment & Qt::AlignRight)
        left += width() - w;
    setGeometry(left, y(), w, h);
}

// Shared, so a paragraph already handed out by placed() lives on when the cache that holds it is
// emptied.
struct ShadowLabel::Paragraph {
    std::shared_ptr<QTextLayout> layout;
    qreal height = 0;
    // Its glyphs, ready to draw; made when first asked.
    std::optional<GlyphCache::Prepared> glyphs;
};

namespace {

std::shared_ptr<QTextLayout> layOut(const QString& text, const QFont& font, Qt::Alignment align,
                                    int width, bool wrap, qreal leading, qreal& height) {
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    // Unlike the fitting test, this may break inside a word, so text that is still too wide at the
    // smallest size stays within the width.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    // The leading goes between lines, as Qt's own text drawing spaces them.
    height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        if (line.lineNumber() > 0)
            height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return layout;
}

} // namespace

std::shared_ptr<ShadowLabel::Paragraph> ShadowLabel::paragraph(const QString& line, int width,
                                                               qreal leading) const {
    // The cache is keyed by text alone and so serves one width at a time; another width empties
    // it. Font, alignment and wrapping are covered by dropLayouts().
    if (width != m_layoutWidth) {
        m_lines.clear();
        m_layoutWidth = width;
    }
    auto it = m_lines.constFind(line);
    if (it != m_lines.constEnd())
        return *it;
    if (m_lines.size() > 256)
        m_lines.clear();
    auto para = std::make_shared<Paragraph>();
    para->layout =
        layOut(line, drawn().font, m_alignment, width, m_wordWrap, leading, para->height);
    return *m_lines.insert(line, para);
}

// Pairs each paragraph to be drawn with its origin in label coordinates. Wrapped text is laid out
// whole, because each height depends on those before it; otherwise line positions follow from the
// spacing and just the lines near the exposed part are laid out.
std::vector<std::pair<QPointF, std::shared_ptr<ShadowLabel::Paragraph>>>
ShadowLabel::placed(const QRect& exposedRect) const {
    // The shadow's strip at the right and bottom is kept out of the text area.
    const QRect area = rect().adjusted(0, 0, -m_shadowSize, -m_shadowSize);
    // Fractional metrics, as the text layout places its lines.
    const Drawn& font = drawn();
    const qreal leading = font.leading;
    const QStringList& lines = m_lineTexts;
    const Qt::Alignment align = m_alignment;

    // Without word wrap every line has the same height, so only the lines that
    // meet the part being painted are laid out: a long running list stays cheap.
    std::vector<std::pair<QPointF, std::shared_ptr<Paragraph>>> out;
    const qsizetype skip = m_wordWrap ? 0 : hiddenLines();
    qreal total = 0;
    if (m_wordWrap) {
        for (const QString& line : lines) {
            std::shared_ptr<Paragraph> para = paragraph(line, area.width(), leading);
            if (!out.empty())
                total += leading;
            const qreal h = para->height;
            out.emplace_back(QPointF(0, total), std::move(para));
            total += h;
        }
    } else {
        total = qreal(lines.size() - skip) * font.lineSpacing - leading;
    }
    qreal top = area.top();
    if (align & Qt::AlignVCenter)
        top += (area.height() - total) / 2;
    else if (align & Qt::AlignBottom)
        top += area.height() - total;
    if (!m_wordWrap) {
        // Extended upwards because a line just above the exposed part can cast its shadow into it.
        const QRect exposed = exposedRect.adjusted(0, -m_shadowSize, 0, 0);
        const qreal spacing = font.lineSpacing;
        const qsizetype first =
            skip + std::max<qsizetype>(0, qsizetype((exposed.top() - top) / spacing) - 1);
        for (qsizetype i = first; i < lines.size(); ++i) {
            const qreal y = qreal(i - skip) * spacing;
            if (top + y > exposed.bottom() + 1)
                break;
            if (top + y + spacing < exposed.top())
                continue;
            out.emplace_back(QPointF(0, y), paragraph(lines[i], area.width(), leading));
        }
    }
    // Origins were relative to the text block up to here; this moves them by its aligned top.
    for (auto& [origin, para] : out)
        origin += QPointF(area.left(), top);
    return out;
}

const GlyphCache::Prepared& ShadowLabel::prepared(Paragraph& para) const {
    const GlyphCache::Shadow shadow{m_shadowColor, m_shadowSize};
    // A list whose images the cache let go is made again rather than keeping
    // them alive: the cache's cap then bounds every glyph image kept.
    if (!para.glyphs || !para.glyphs->madeFor(m_textColor, shadow) || !para.glyphs->current())
        para.glyphs = GlyphCache::instance().prepare(*para.layout, m_textColor, shadow);
    return *para.glyphs;
}

// Bounds of everything the text and its shadow paint, over the whole label and not just an exposed
// part. The result is kept until the text, size or layouts change. Paragraphs whose prepared
// glyphs are incomplete are measured by the glyph cache directly, matching how paintEvent draws
// them.
QRect ShadowLabel::inkRect() const {
    if (m_ink)
        return *m_ink;
    QRect ink;
    for (const auto& [origin, para] : placed(rect())) {
        const GlyphCache::Prepared& glyphs = prepared(*para);
        ink |= glyphs.complete ? glyphs.bounds(origin)
                               : GlyphCache::instance().bounds(*para->layout, origin, m_textColor,
                                                               {m_shadowColor, m_shadowSize});
    }
    m_ink = ink;
    return ink;
}

void ShadowLabel::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (!m_transparent)
        p.fillRect(rect(), palette().color(QPalette::Window));
    for (const auto& [origin, para] : placed(event->rect())) {
        const GlyphCache::Prepared& glyphs = prepared(*para);
        if (glyphs.complete)
            glyphs.draw(p, origin);
        else
            GlyphCache::instance().draw(p, *para->layout, origin, m_textColor,
                                        {m_shadowColor, m_shadowSize});
    }
    if (m_frameColor.isValid()) {
        p.setPen(m_frameColor);
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than its rectangle on each axis, so a label
        // 100 wide needs 99 for its right edge to stay visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ShadowLabel::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event);
    // Accepting keeps the event from going on to the parent widget, and coming after the signal it
    // overrides an ignore() made by a slot.
    event->accept();
}

void ShadowLabel::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event);
    event->accept();
}

void ShadowLabel::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event);
    // A left press dragged off the label and released outside sends mouseReleased but no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

void ShadowLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The chosen font and what was measured in it must go before adjustSize(), which would
        // otherwise size the label from the old font.
        m_drawn.reset();
        m_widths.clear();
        m_lineWidths.clear();
        dropLayouts();
        adjustSize();
    }
    QWidget::changeEvent(event);
}

void ShadowLabel::resizeEvent(QResizeEvent* event) {
    m_ink.reset();
    // An auto-sized label is left out because its room comes from its maximum width, not from the
    // size that has just changed.
    if (m_fitText && !m_autoSize)
        refit();
    QWidget::resizeEvent(event);
}

void ShadowLabel::dropLayouts() {
    m_lines.clear();
    m_ink.reset();
}

} // namespace lz
