#pragma once

#include "screen/GlyphCache.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

namespace lz {

// A text label that draws on whatever lies behind it, with an optional grey drop
// shadow to the lower right and an optional frame. Line breaks may be a carriage
// return alone, as the kiosk's texts use them.
class ShadowLabel : public QWidget {
    Q_OBJECT
public:
    explicit ShadowLabel(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    // When on, the label takes the size of its text; a right-aligned label keeps
    // its right edge where it was.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    // Offset of the shadow in pixels; 0 draws none.
    int shadowSize() const { return m_shadowSize; }
    void setShadowSize(int pixels);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    // An invalid colour (the default) draws no frame.
    QColor frameColor() const { return m_frameColor; }
    void setFrameColor(const QColor& color);
    // When on, a text too large for the label is drawn at the largest smaller size
    // at which it shows whole (a wrapping label breaks it between words only);
    // a text that fits is drawn at the label's own size.
    bool fitText() const { return m_fitText; }
    void setFitText(bool on);
    // An opaque label fills its rectangle with its palette's window colour.
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on);

    // The text with every line break made a line feed, as it is drawn.
    static QString displayText(const QString& text);
    // The font the text is drawn in: the label's own, or, when one of its lines
    // would be taller than the screen (a size typed with a zero too many), the
    // largest size whose lines fit.
    // A label that sizes itself to its text stays within its maximum size: its
    // lines are drawn smaller to fit the maximum width, and when they are more
    // than the maximum height holds, the last ones that fit are shown.
    QFont drawnFont() const { return drawn().font; }
    // Sets the maximum size and takes the drawn font and size again.
    void setMaximumExtent(QSize maximum);
    // The rectangle the text's drawing covers, shadow included.
    QRect inkRect() const;

signals:
    void clicked();
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The drawn font with the metrics every change and paint asks for, taken
    // once per font: asking the font engine each time cost more than the text.
    struct Drawn {
        QFont font;
        qreal lineSpacing = 0;
        qreal leading = 0;
    };
    const Drawn& drawn() const;
    // The label's own font, made smaller where a line would be taller than the screen.
    QFont screenFont() const;
    // Whether the whole text, drawn in font, fits a rectangle of the given size.
    bool textFits(const QFont& font, QSize room) const;
    // The widest reach of the lines in m_reachFont, the screen font drawn()
    // took last (it forgets the reaches when that changes), with the line that
    // has it; each line is measured once while the screen font holds.
    std::pair<qreal, qsizetype> widestReach() const;
    // The room the text must fit, or an empty size when any room will do.
    QSize fitRoom() const;
    // Takes the drawn font again after a change of text or size, forgetting
    // what was measured in the old one when it changes.
    void refit();
    bool takeFontAgain();
    // Lines left out at the top: an auto-sized label at its maximum height
    // shows its last lines.
    qsizetype hiddenLines() const;
    bool overflowsHeight() const;
    void adjustSize();
    // Lines keep their places when the text changes only below a line.
    bool linesKeepTheirPlaces() const;
    // Splits the text into m_lineTexts, keeping the first lines as they are.
    void splitLines(qsizetype kept);
    int lineWidth(const QString& line) const;
    // One line of the text laid out in the label's width (wrapped when the label
    // wraps), kept while font, width, wrap and alignment hold.
    struct Paragraph;
    std::shared_ptr<Paragraph> paragraph(const QString& line, int width, qreal leading) const;
    // The paragraphs that meet the exposed rectangle, each with its origin.
    std::vector<std::pair<QPointF, std::shared_ptr<Paragraph>>> placed(const QRect& exposed) const;
    const GlyphCache::Prepared& prepared(Paragraph& para) const;
    // Forgets the laid-out lines and what they cover.
    void dropLayouts();

    QString m_text;
    // The text's lines as drawn, and the widths of the leading ones measured so
    // far: a text that grows at its end keeps both for the lines it kept.
    QStringList m_lineTexts{QString()};
    std::vector<qsizetype> m_lineStarts{0};
    mutable std::vector<int> m_lineWidths;
    // How far the leading lines reach across in m_reachFont (the screen font),
    // kept like m_lineWidths: a growing list measures only its new lines to fit.
    mutable std::vector<qreal> m_lineReaches;
    mutable QFont m_reachFont;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_wordWrap = false;
    bool m_autoSize = false;
    bool m_transparent = true;
    bool m_fitText = false;
    QColor m_textColor;
    int m_shadowSize = 0;
    QColor m_shadowColor{128, 128, 128};
    QColor m_frameColor;
    // Widths of the lines measured for the auto size, by text.
    mutable QHash<QString, int> m_widths;
    mutable QHash<QString, std::shared_ptr<Paragraph>> m_lines;
    mutable std::optional<QRect> m_ink;
    mutable int m_layoutWidth = -1;
    mutable std::optional<Drawn> m_drawn;
};

} // namespace lz
