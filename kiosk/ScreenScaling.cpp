#include "kiosk/ScreenScaling.h"

#include <QEvent>

namespace lz {

namespace {
// How far the total reaches up into the tape's last line.
constexpr int TotalOverlap = 30;
} // namespace

ScreenScaling::ScreenScaling(QWidget& window, KioskScreen& screen,
                             std::function<bool()> placementSaved)
    : m_window(window), m_screen(screen), m_placementSaved(std::move(placementSaved)) {
    // The tape grows with every scan and may be dragged: the total follows it
    // whenever it moves or changes size.
    m_screen.vAcumulados->installEventFilter(this);
}

void ScreenScaling::FormResize() {
    KioskScreen& s = m_screen;
    // C++ division truncates toward zero, as the layout's rule needs.
    auto W = [this] { return m_window.width(); };
    if (!m_placementSaved()) {
        s.vArt->setGeometry(W() / 15, s.vArt->y(), (W() / 6) * 4, 250);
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
    }
    s.bCerrar->move(W() - s.bCerrar->width(), s.bCerrar->y());
    glueTotal();
}

void ScreenScaling::glueTotal() {
    if (m_screen.layoutMode())
        return;
    const QRect tape = m_screen.vAcumulados->geometry();
    // Setting the same bounds again is a no-op in the toolkit, so this settles.
    m_screen.vTotal->setGeometry(tape.left(), tape.top() + tape.height() - TotalOverlap,
                                 tape.width(), m_screen.vTotal->height());
}

bool ScreenScaling::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screen.vAcumulados &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        glueTotal();
    return QObject::eventFilter(watched, event);
}

} // namespace lz
