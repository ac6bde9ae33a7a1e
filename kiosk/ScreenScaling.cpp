#include "kiosk/ScreenScaling.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace lz {

namespace {
// How far the total reaches up into the tape's last line, which is empty:
// never further than that line's height, or it would sit on the rule above.
constexpr int TotalOverlap = 30;

int totalOverlap(const QWidget& tape) {
    return std::min(TotalOverlap, QFontMetrics(tape.font()).lineSpacing());
}
// Room kept between the running list and the result beside it.
constexpr int Gap = 10;
// The running list never shrinks below this, wherever it was put.
constexpr int MinTapeSide = 40;
// The article's picture's least side, as a share of the screen's height
// (landscape) or width (portrait): large enough to see from where one stands.
constexpr qreal PhotoShareLandscape = 0.35;
constexpr qreal PhotoSharePortrait = 0.30;
// The band at the bottom, as a share of the height, that the picture leaves
// free for a button under it.
constexpr int ButtonBandDivisor = 8;
// Room the result column leaves the running list on its right when it makes
// way for the picture, as a share of the width.
constexpr int TapeRoomDivisor = 6;

int atLeast(qreal share, int side) {
    return int(std::ceil(share * side));
}
} // namespace

ScreenScaling::ScreenScaling(QWidget& window, KioskScreen& screen,
                             std::function<bool()> placementSaved,
                             std::function<void(QSize)> fitPlacement,
                             std::function<bool()> photoPlaced, std::function<bool()> photoShown,
                             std::function<bool()> searchPlaced)
    : m_window(window), m_screen(screen), m_placementSaved(std::move(placementSaved)),
      m_fitPlacement(std::move(fitPlacement)), m_photoPlaced(std::move(photoPlaced)),
      m_photoShown(std::move(photoShown)), m_searchPlaced(std::move(searchPlaced)) {
    // The tape grows with every scan and may be dragged: the total follows it
    // whenever it moves or changes size.
    m_screen.vAcumulados->installEventFilter(this);
    // The result makes room for the picture only while the picture has its place.
    m_screen.vFoto->installEventFilter(this);
}

void ScreenScaling::FormResize() {
    KioskScreen& s = m_screen;
    // C++ division truncates toward zero, as the layout's rule needs.
    auto W = [this] { return m_window.width(); };
    if (!m_placementSaved()) {
        // The description keeps its top; one this class moved to fit a short
        // screen counts as the top it was moved from.
        const int top =
            m_fittedTop && s.vArt->y() == m_fittedTop->first ? m_fittedTop->second : s.vArt->y();
        m_fittedTop.reset();
        s.vArt->setGeometry(W() / 15, top, (W() / 6) * 4, 250);
        s.vPrecio->setGeometry(s.vArt->x() + (s.vArt->width() - (W() / 6) * 3) / 2,
                               s.vArt->y() + s.vArt->height() + 20, (W() / 6) * 3, 130);
        s.vUnidad->setGeometry(s.vArt->x() + (s.vArt->width() - s.vPrecio->width()) / 2,
                               s.vPrecio->y() + s.vPrecio->height() + 20, (W() / 6) * 3, 130);
        s.vOferta->setGeometry(s.vPrecio->x() + (s.vPrecio->width() - (W() / 6) * 2) / 2,
                               s.vUnidad->y() + s.vUnidad->height() + 20, (W() / 6) * 2, 115);
        s.vDescuento->setGeometry(s.vPrecio->x() + (s.vPrecio->width() - s.vOferta->width()) / 2,
                                  s.vOferta->y() + s.vOferta->height() + 1, (W() / 6) * 2, 60);
        s.vAcumulados->move(W() - (s.vAcumulados->width() + 10),
                            s.vArt->y() + s.vArt->height() + 20);
        s.vTotal->setText({});
        fitVertically();
    } else if (m_fitPlacement) {
        m_fitPlacement(m_window.size());
    }
    const bool photoShown = m_photoShown && m_photoShown() && !s.vFoto->isHidden();
    if (!m_placementSaved() && photoShown)
        makeRoomForPhoto();
    else if (!m_placementSaved() || !m_photoPlaced || !m_photoPlaced())
        placePhoto();
    if (!m_placementSaved() || !m_searchPlaced || !m_searchPlaced())
        placeSearchButton();
    s.bCerrar->move(W() - s.bCerrar->width(), s.bCerrar->y());
    limitTape();
    glueTotal();
}

void ScreenScaling::fitVertically() {
    KioskScreen& s = m_screen;
    const int height = m_window.height();
    const int bottom = s.vDescuento->y() + s.vDescuento->height();
    if (bottom <= height || bottom <= 0)
        return;
    // The layout as designed where it fits; else every place and height shrinks
    // alike, and the labels draw their texts at the largest size that fits.
    const qreal f = qreal(height) / bottom;
    const int top = s.vArt->y();
    for (ShadowLabel* label : {s.vArt, s.vPrecio, s.vUnidad, s.vOferta, s.vDescuento}) {
        const QRect r = label->geometry();
        label->setGeometry(r.x(), int(r.y() * f), r.width(), int(r.height() * f));
    }
    s.vAcumulados->move(s.vAcumulados->x(), int(s.vAcumulados->y() * f));
    m_fittedTop = std::pair(s.vArt->y(), top);
}

void ScreenScaling::placePhoto() {
    KioskScreen& s = m_screen;
    QRect client = m_window.rect();
    // The search button's band stays free under it.
    if (!s.bBuscar->isHidden())
        client.setBottom(client.height() - Gap - client.height() / ButtonBandDivisor - 1);
    const QRect price = s.vPrecio->geometry();
    const int bottom =
        std::max({price.bottom(), s.vUnidad->geometry().bottom(), s.vOferta->geometry().bottom(),
                  s.vDescuento->geometry().bottom()});
    // Beside the price: from the window's edge to the price, as tall as the result.
    const QRect beside =
        QRect(QPoint(Gap, price.top()), QPoint(price.left() - Gap - 1, bottom)) & client;
    // Under the result, as wide as the price, at most as tall as it is wide.
    const int top = bottom + Gap;
    const int height = std::min(price.width(), client.bottom() - Gap - top);
    const QRect under = QRect(price.left(), top, price.width(), height) & client;
    // Whichever shows a square picture larger.
    auto side = [](const QRect& r) { return r.isValid() ? std::min(r.width(), r.height()) : 0; };
    s.vFoto->setGeometry(side(under) > side(beside) ? under : beside);
}

void ScreenScaling::makeRoomForPhoto() {
    KioskScreen& s = m_screen;
    const int W = m_window.width();
    const int H = m_window.height();
    const int bottom = H - Gap - H / ButtonBandDivisor;
    if (H > W) {
        // Under the result, on the price's axis, as wide as the price.
        const QRect price = s.vPrecio->geometry();
        const int top =
            std::max({price.bottom(), s.vUnidad->geometry().bottom(),
                      s.vOferta->geometry().bottom(), s.vDescuento->geometry().bottom()}) +
            1 + Gap;
        const int side =
            std::max(atLeast(PhotoSharePortrait, W), std::min(price.width(), bottom - top));
        s.vFoto->setGeometry(price.center().x() - side / 2, top, side, side);
        return;
    }
    // Beside the price's text, on its left: the price, the unit and the normal
    // price keep no wider than the notice about their axis, and the column
    // moves right when the picture needs more room than is left of it.
    ShadowLabel* const column[] = {s.vPrecio, s.vUnidad, s.vOferta, s.vDescuento};
    const int width = s.vOferta->width();
    for (ShadowLabel* label : column) {
        if (label->width() > width) {
            const QRect r = label->geometry();
            label->setGeometry(r.x() + (r.width() - width) / 2, r.y(), width, r.height());
        }
    }
    int left = W, right = 0;
    for (ShadowLabel* label : column) {
        left = std::min(left, label->x());
        right = std::max(right, label->x() + label->width());
    }
    const int top = s.vPrecio->y();
    int side = std::max(atLeast(PhotoShareLandscape, H), std::min(bottom - top, left - 2 * Gap));
    const int most = std::max(0, W - Gap - W / TapeRoomDivisor - right);
    const int shift = std::clamp(2 * Gap + side - left, 0, most);
    side = std::min({side, left + shift - 2 * Gap, H - Gap - top});
    for (ShadowLabel* label : column)
        label->move(label->x() + shift, label->y());
    s.vFoto->setGeometry(left + shift - Gap - side, top, side, side);
}

void ScreenScaling::placeSearchButton() {
    KioskScreen& s = m_screen;
    const QRect client = m_window.rect();
    // Large enough for a finger, at the left in the bottom band the picture
    // leaves free under it, clear of the result and of the picture.
    const int band = client.height() / ButtonBandDivisor;
    const int height = std::clamp(client.height() / 12, 40, std::max(40, band - Gap));
    const int width = std::clamp(client.width() / 8, 3 * height, 4 * height);
    s.bBuscar->setGeometry(Gap, client.height() - Gap - height, width, height);
    QFont font = s.bBuscar->font();
    font.setPixelSize(std::max(14, height / 2));
    s.bBuscar->setFont(font);
}

void ScreenScaling::limitTape() {
    KioskScreen& s = m_screen;
    ShadowLabel& tape = *s.vAcumulados;
    const int right = tape.x() + tape.width();
    // Beside whatever of the result stands to its left.
    int left = 0;
    for (QWidget* label :
         std::initializer_list<QWidget*>{s.vPrecio, s.vUnidad, s.vOferta, s.vDescuento, s.vFoto}) {
        const int end = label->x() + label->width() + Gap;
        if (end < right)
            left = std::max(left, end);
    }
    // The total reaches below the list's end by its height less the overlap,
    // and stays inside the client area.
    const int height =
        m_window.height() - tape.y() + totalOverlap(*s.vAcumulados) - s.vTotal->height();
    tape.setMaximumExtent(
        QSize(std::max(MinTapeSide, right - left), std::max(MinTapeSide, height)));
}

void ScreenScaling::glueTotal() {
    if (m_screen.layoutMode())
        return;
    const QRect tape = m_screen.vAcumulados->geometry();
    // Setting the same bounds again is a no-op in the toolkit, so this settles.
    m_screen.vTotal->setGeometry(tape.left(),
                                 tape.top() + tape.height() - totalOverlap(*m_screen.vAcumulados),
                                 tape.width(), m_screen.vTotal->height());
}

bool ScreenScaling::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screen.vFoto &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        FormResize();
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_screen.vAcumulados &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (event->type() == QEvent::Move)
            limitTape();
        glueTotal();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lz
