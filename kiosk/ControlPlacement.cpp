#include "kiosk/ControlPlacement.h"

#include "platform/ProfileString.h"
#include "platform/Program.h"
#include "screen/Cursor.h"
#include "screen/WindowsColor.h"
#include "settings/IntegerText.h"

#include <QMouseEvent>

namespace lz {

namespace {

// Bounds in the order the file lists them and the reader applies them.
const char16_t* const BoundKeys[] = {u"Top", u"Left", u"Width", u"Height"};

// A resize never makes a side this small or smaller.
constexpr int MinSide = 20;

// Windows' hot-light system colour, as the settings file writes system colours.
constexpr std::uint32_t HotLight = 0xFF00001A;

int bound(const QWidget& w, int which) {
    switch (which) {
    case 0:
        return w.y();
    case 1:
        return w.x();
    case 2:
        return w.width();
    default:
        return w.height();
    }
}

void setBound(QWidget& w, int which, int value) {
    switch (which) {
    case 0:
        w.move(w.x(), value);
        break;
    case 1:
        w.move(value, w.y());
        break;
    case 2:
        w.resize(value, w.height());
        break;
    default:
        w.resize(w.width(), value);
        break;
    }
}

} // namespace

ControlPlacement::ControlPlacement(KioskScreen& screen, KioskState& state)
    : m_screen(screen), m_state(state) {}

std::filesystem::path ControlPlacement::path() const {
    if (m_resolvePath)
        return m_resolvePath();
    return programPath().replace_extension(".ini");
}

bool ControlPlacement::fileExists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path(), ec);
}

void ControlPlacement::ReadControlPlacement() {
    if (!fileExists())
        return;
    const std::filesystem::path file = path();
    for (QWidget* element : m_screen.inOrder()) {
        if (element == m_screen.bSavePos)
            continue;
        const std::u16string section = element->objectName().toStdU16String();
        for (int which = 0; which < 4; ++which) {
            const std::optional<std::u16string> text =
                readProfileValue(file, section, BoundKeys[which]);
            if (!text)
                continue;
            if (const auto value = parseStrictInteger(QString::fromStdU16String(*text)))
                setBound(*element, which, *value);
        }
    }
}

void ControlPlacement::WriteControlPlacement() {
    std::vector<IniWrite> writes;
    for (QWidget* element : m_screen.inOrder()) {
        // The background picture always fills the window: a section for it is
        // the operator's own and stays as written.
        if (element == m_screen.bSavePos || element == m_screen.ImagenFdo)
            continue;
        const std::u16string section = element->objectName().toStdU16String();
        for (int which = 0; which < 4; ++which)
            writes.push_back({section, BoundKeys[which],
                              QString::number(bound(*element, which)).toStdU16String()});
    }
    // Whole or not at all; a file that cannot be written loses the
    // arrangement, nothing else.
    writeProfileStrings(path(), writes);
}

QList<QWidget*> ControlPlacement::movableElements() const {
    const KioskScreen& s = m_screen;
    return {s.vAcumulados, s.vPrecio, s.vArt, s.vOferta, s.vUnidad, s.vDescuento};
}

void ControlPlacement::attachMouseHandlers() {
    for (QWidget* element : movableElements()) {
        auto* label = static_cast<ShadowLabel*>(element);
        // A drag goes on after the button is let go, until a release.
        label->setMouseTracking(true);
        connect(label, &ShadowLabel::mousePressed, this, [this, label](QMouseEvent* e) {
            ControlMouseDown(*label, e->globalPosition().toPoint());
        });
        connect(label, &ShadowLabel::mouseMoved, this, [this, label](QMouseEvent* e) {
            ControlMouseMove(*label, e->modifiers(), e->globalPosition().toPoint());
        });
        connect(label, &ShadowLabel::mouseReleased, this,
                [this, label](QMouseEvent*) { ControlMouseUp(*label); });
    }
}

void ControlPlacement::ControlMouseDown(QWidget& element, QPoint globalPos) {
    m_state.inReposition = true;
    element.grabMouse();
    m_state.oldPos = globalPos;
}

void ControlPlacement::ControlMouseMove(QWidget& element, Qt::KeyboardModifiers modifiers,
                                        QPoint globalPos) {
    if (!m_state.inReposition)
        return;
    if (modifiers & Qt::ShiftModifier) {
        setScreenCursor(ScreenCursor::SizeDiagonal);
        // The press point is not moved on, so a move after Shift is let go
        // takes the whole travel since the last move step.
        const QPoint local = element.mapFromGlobal(globalPos);
        if (local.x() > MinSide)
            element.resize(local.x(), element.height());
        if (local.y() > MinSide)
            element.resize(element.width(), local.y());
        return;
    }
    setScreenCursor(ScreenCursor::Move);
    element.move(element.pos() + (globalPos - m_state.oldPos));
    m_state.oldPos = globalPos;
}

void ControlPlacement::ControlMouseUp(QWidget& element) {
    if (!m_state.inReposition)
        return;
    setScreenCursor(ScreenCursor::Default);
    element.releaseMouse();
    m_state.inReposition = false;
}

void ShowLayoutPreview(KioskScreen& s, KioskState& state) {
    s.vArt->setText(QStringLiteral("Descripción"));
    s.vAcumulados->setText(QStringLiteral("Suma1"));
    s.vPrecio->setText(QStringLiteral("00.00"));
    s.vDescuento->setText(QStringLiteral("Precio Normal"));
    s.vUnidad->setText(QStringLiteral("Unidad"));
    s.vOferta->setVisible(true);
    const QColor frame = toQColor(HotLight);
    for (ShadowLabel* label : {s.vArt, s.vOferta, s.vPrecio, s.vDescuento, s.vUnidad})
        label->setFrameColor(frame);
    s.Imagen->setVisible(false);
    s.lbQuelvara->setVisible(false);
    s.vTotal->setText({});
    state.VerificaForeground = false;
}

} // namespace lz
