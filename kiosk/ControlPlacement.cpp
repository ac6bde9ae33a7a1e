#include "kiosk/ControlPlacement.h"

#include "platform/ProfileString.h"
#include "platform/Program.h"
#include "screen/Cursor.h"
#include "screen/WindowsColor.h"
#include "settings/DataFolder.h"
#include "settings/IntegerText.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace lz {

namespace {

// Bounds in the order the file lists them and the reader applies them.
const char16_t* const BoundKeys[] = {u"Top", u"Left", u"Width", u"Height"};

// A resize never makes a side this small or smaller.
constexpr int MinSide = 20;

// Windows' hot-light system colour, as the settings file writes system colours.
constexpr std::uint32_t HotLight = 0xFF00001A;

// How many of the largest screen's sides a saved value may reach.
constexpr int FewScreens = 4;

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

// A saved value is taken within a few screen sizes either way: a value typed
// by hand or left by another program never puts an element where its bounds
// no longer add up.
int clampedBound(int which, std::int64_t value) {
    int side = 1920;
    for (const QScreen* s : QGuiApplication::screens())
        side = std::max({side, s->geometry().width(), s->geometry().height()});
    const std::int64_t limit = std::int64_t{FewScreens} * side;
    return int(std::clamp<std::int64_t>(value, which < 2 ? -limit : 0, limit));
}

// The elements an arrangement scales; the full-window pictures, the exit zone
// and the save button keep places of their own.
QList<QWidget*> scaledElements(const KioskScreen& s) {
    return {s.vArt,   s.vPrecio,    s.vUnidad,     s.vOferta, s.vDescuento,
            s.vTotal, s.lbQuelvara, s.vAcumulados, s.vFoto,   s.bBuscar};
}

} // namespace

ControlPlacement::ControlPlacement(KioskScreen& screen, KioskState& state)
    : m_screen(screen), m_state(state) {}

std::filesystem::path ControlPlacement::path() const {
    if (m_resolvePath)
        return m_resolvePath();
    // lumbrazetal.ini, beside the settings in use.
    return dataFolder() / programPath().replace_extension(".ini").filename();
}

bool ControlPlacement::fileExists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path(), ec);
}

void ControlPlacement::ReadControlPlacement() {
    if (!fileExists())
        return;
    const std::filesystem::path file = path();
    m_photoPlaced = false;
    m_searchPlaced = false;
    for (QWidget* element : m_screen.inOrder()) {
        if (element == m_screen.bSavePos)
            continue;
        const std::u16string section = element->objectName().toStdU16String();
        for (int which = 0; which < 4; ++which) {
            const std::optional<std::u16string> text =
                readProfileValue(file, section, BoundKeys[which]);
            if (!text)
                continue;
            if (element == m_screen.vFoto)
                m_photoPlaced = true;
            if (element == m_screen.bBuscar)
                m_searchPlaced = true;
            if (const auto value = parseStrictInteger(QString::fromStdU16String(*text)))
                setBound(*element, which, clampedBound(which, *value));
        }
    }
    const QSize client = m_screen.Imagen->size();
    const bool sized = readProfileValue(file, u"Imagen", u"Width") &&
                       readProfileValue(file, u"Imagen", u"Height") && !client.isEmpty();
    if (sized)
        keepArrangement(client);
}

void ControlPlacement::keepArrangement(QSize client) {
    m_madeOn = client;
    m_arranged.clear();
    for (QWidget* element : scaledElements(m_screen))
        m_arranged.insert(element, element->geometry());
}

void ControlPlacement::fitTo(QSize client) {
    if (m_madeOn.isEmpty() || client.isEmpty())
        return;
    const qreal fx = qreal(client.width()) / m_madeOn.width();
    const qreal fy = qreal(client.height()) / m_madeOn.height();
    for (auto it = m_arranged.cbegin(); it != m_arranged.cend(); ++it) {
        const QRect r = it.value();
        QWidget* element = it.key();
        auto* label = qobject_cast<ShadowLabel*>(element);
        if (label && label->autoSize()) {
            // A list takes the size of its text: its right edge and top scale.
            const int right = qRound((r.x() + r.width()) * fx);
            label->move(right - label->width(), qRound(r.y() * fy));
            continue;
        }
        element->setGeometry(qRound(r.x() * fx), qRound(r.y() * fy), qRound(r.width() * fx),
                             qRound(r.height() * fy));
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
    return {s.vAcumulados, s.vPrecio, s.vArt, s.vOferta, s.vUnidad, s.vDescuento, s.vFoto};
}

template <typename Element> void ControlPlacement::attachDrag(Element* element) {
    // A drag goes on after the button is let go, until a release.
    element->setMouseTracking(true);
    connect(element, &Element::mousePressed, this, [this, element](QMouseEvent* e) {
        ControlMouseDown(*element, e->globalPosition().toPoint());
    });
    connect(element, &Element::mouseMoved, this, [this, element](QMouseEvent* e) {
        ControlMouseMove(*element, e->modifiers(), e->globalPosition().toPoint());
    });
    connect(element, &Element::mouseReleased, this,
            [this, element](QMouseEvent*) { ControlMouseUp(*element); });
}

void ControlPlacement::attachMouseHandlers() {
    for (QWidget* element : movableElements()) {
        if (auto* label = qobject_cast<ShadowLabel*>(element))
            attachDrag(label);
        else if (auto* photo = qobject_cast<ArticlePhoto*>(element))
            attachDrag(photo);
    }
    // The search button is a customer's to touch: the operator moves it only
    // while arranging the screen, so that a finger never drags it away.
    ShadowLabel* search = m_screen.bBuscar;
    search->setMouseTracking(true);
    connect(search, &ShadowLabel::mousePressed, this, [this, search](QMouseEvent* e) {
        if (m_screen.layoutMode())
            ControlMouseDown(*search, e->globalPosition().toPoint());
    });
    connect(search, &ShadowLabel::mouseMoved, this, [this, search](QMouseEvent* e) {
        ControlMouseMove(*search, e->modifiers(), e->globalPosition().toPoint());
    });
    connect(search, &ShadowLabel::mouseReleased, this,
            [this, search](QMouseEvent*) { ControlMouseUp(*search); });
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
    if (&element == m_screen.vFoto)
        m_photoPlaced = true;
    if (&element == m_screen.bBuscar)
        m_searchPlaced = true;
    // What the operator arranged is the arrangement from now on.
    if (!m_madeOn.isEmpty())
        keepArrangement(m_screen.Imagen->size());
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
    s.vFoto->setImage({});
    s.vFoto->setFrameColor(frame);
    s.vFoto->setPlaceholder(QStringLiteral("Foto"));
    s.vFoto->setVisible(true);
    s.bBuscar->setFrameColor(frame);
    s.bBuscar->setVisible(true);
    s.Imagen->setVisible(false);
    s.lbQuelvara->setVisible(false);
    s.vTotal->setText({});
    state.VerificaForeground = false;
}

} // namespace lz
