/*
 * Builds a frameless, fixed-size dialog that closes on its own timer. The constructor lays out the
 * child widgets by hand and connects the timer, but leaves it stopped. Showing the dialog runs
 * FormShow, which starts the timer and writes the real version, and the timeout ends the modal
 * loop that showSplash runs. Mouse events of the web label arrive through eventFilter, since a
 * plain-text QLabel emits no signal for them.
 */
#include "splash/TfPresentacion.h"

#include "platform/Program.h"
#include "platform/ShellOpen.h"
#include "screen/Maker.h"
#include "screen/PictureBox.h"
#include "screen/WindowsColor.h"
#include "splash/EditionPicture.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace lz {

namespace {

constexpr std::uint32_t HotLight = 0xFF00001A; // the system's link colour
const QString ProgramName = QStringLiteral("Lumbrazetal de Precios");

// Sizes are in pixels, not points, so the text keeps to the hand-set pixel bounds whatever the
// screen's DPI.
QFont tahoma(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    // Where Tahoma is missing, a face of about its width rather than a wide one.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* label(QWidget* parent, const QRect& bounds, const QFont& font, const QColor& colour,
              const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(bounds);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// A label takes the width of its text, about the centre it was given, so a
// longer text or a wider face is never cut off.
void fitToText(QLabel* label) {
    // A label 178 wide at x 91 whose text needs 200 moves to x 80: QRect's centre rounds down to
    // 179, the 1 brings it to the true middle, 180, and half of 200 comes off.
    const int width = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    if (width <= label->width())
        return;
    const QRect r = label->geometry();
    label->setGeometry(r.center().x() + 1 - width / 2, r.y(), width, r.height());
}

} // namespace

TfPresentacion::TfPresentacion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setFont(tahoma(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(ClientWidth, ClientHeight);
    if (QScreen* s = screen())
        move(s->geometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));

    // Created in this order, so each one lies over those before it.
    Shape1 = new QFrame(this);
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setGeometry(0, 0, ClientWidth, ClientHeight);
    Shape1->setPalette(QPalette(Qt::black, Qt::white));

    // FormShow replaces this text when the dialog is shown.
    lbVersion =
        label(this, {36, 310, 285, 16}, tahoma(13), Qt::black, QStringLiteral("Versión 1.0.0.0"));
    lbVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    vrs = new PictureBox(this);
    vrs->setGeometry(76, 229, 193, 75);
    vrs->setStretch(true);
    vrs->setImage(editionPicture(vrs->size()).toImage());

    Label1 = label(this, {91, 204, 178, 19}, tahoma(16, true), QColor(192, 192, 192), ProgramName);
    Label2 = label(this, {91, 204, 178, 19}, tahoma(16, true), QColor(0, 0, 128), ProgramName);
    // Both labels share text, font and bounds, so they widen alike and Label2 stays exactly over
    // Label1.
    fitToText(Label1);
    fitToText(Label2);

    lbWeb = label(this, {116, 334, 124, 16}, tahoma(13), toQColor(HotLight), MakerWebAddress);
    fitToText(lbWeb);
    lbWeb->setCursor(Qt::PointingHandCursor);
    lbWeb->installEventFilter(this);

    Image1 = new PictureBox(this);
    const QPixmap logo = makerLogo(QSize(300, 199));
    Image1->setGeometry(QRect(QPoint(28, 9), logo.size()));
    Image1->setImage(logo.toImage());

    connect(&m_tClose, &WindowTimer::timeout, this, [this] { tCloseTimer(); });
}

void TfPresentacion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfPresentacion::FormShow() {
    // Started here rather than in the constructor, so the time counts from when the dialog is
    // shown.
    m_tClose.setEnabled(true);
    const QString version = versionText();
    lbVersion->setText(version.isEmpty() ? QString() : QStringLiteral("Versión ") + version);
}

void TfPresentacion::tCloseTimer() {
    // Stopped first, so no further timeout can call accept on a dialog already closed.
    m_tClose.setEnabled(false);
    accept();
}

void TfPresentacion::lbWebClick() {
    shellOpen(MakerWebLink.toStdU16String());
}

void TfPresentacion::lbWebMouseEnter() {
    QFont font = lbWeb->font();
    font.setUnderline(true);
    lbWeb->setFont(font);
}

void TfPresentacion::lbWebMouseLeave() {
    QFont font = lbWeb->font();
    font.setUnderline(false);
    lbWeb->setFont(font);
}

bool TfPresentacion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbWeb) {
        switch (event->type()) {
        case QEvent::Enter:
            lbWebMouseEnter();
            break;
        case QEvent::Leave:
            lbWebMouseLeave();
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release counts as a click only inside the label, so dragging off before letting go
            // cancels it.
            if (mouse->button() == Qt::LeftButton &&
                lbWeb->rect().contains(mouse->position().toPoint()))
                lbWebClick();
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns an empty string when there is no version, on which FormShow leaves the label blank
// instead of showing a bare "Versión".
QString versionText() {
    const std::optional<FileVersion> v = programVersion();
    if (!v)
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg(v->major).arg(v->minor).arg(v->release).arg(v->build);
}

void showSplash() {
    TfPresentacion splash;
    // Blocks in its own event loop, which the timer needs to fire, until tCloseTimer accepts the
    // dialog or the user dismisses it with Escape.
    splash.exec();
}

} // namespace lz
