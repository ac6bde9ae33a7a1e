#pragma once

#include "kiosk/KioskScreen.h"
#include "kiosk/KioskState.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <filesystem>
#include <functional>

class QMouseEvent;

namespace lz {

// The operator's arrangement of the kiosk screen: the value labels can be
// dragged, and resized by dragging with Shift held, and the bounds of the
// elements are kept in an INI file beside the program (its path with ".ini").
class ControlPlacement : public QObject {
    Q_OBJECT
public:
    ControlPlacement(KioskScreen& screen, KioskState& state);

    // The placement file; by default the program's path with the extension ".ini".
    std::filesystem::path path() const;
    // Tests point the file at a folder of their own.
    void setPathResolver(std::function<std::filesystem::path()> resolve) {
        m_resolvePath = std::move(resolve);
    }
    bool fileExists() const;

    // Applies the saved bounds of every element but the save button; a missing
    // key or a value that is no integer keeps the element's current one.
    void ReadControlPlacement();
    // Saves the bounds of every element but the save button and the
    // background picture; the file's other lines stay as they were.
    void WriteControlPlacement();

    // Lays the saved arrangement out for a client area of the given size: an
    // arrangement made on another screen size is scaled to this one. The size
    // it was made on is the client area's, which the full-window picture's
    // section records.
    void fitTo(QSize client);

    // Makes the movable elements draggable; they stay so in every mode.
    void attachMouseHandlers();
    void ControlMouseDown(QWidget& element, QPoint globalPos);
    void ControlMouseMove(QWidget& element, Qt::KeyboardModifiers modifiers, QPoint globalPos);
    void ControlMouseUp(QWidget& element);

    QList<QWidget*> movableElements() const;
    // The file places the article's picture: a file saved before the picture
    // existed leaves it to the screen's own rule, beside the price.
    bool photoPlaced() const { return m_photoPlaced; }
    // The same for the search button.
    bool searchPlaced() const { return m_searchPlaced; }

private:
    template <typename Element> void attachDrag(Element* element);
    // Takes the elements' present bounds as the arrangement, made for client.
    void keepArrangement(QSize client);

    KioskScreen& m_screen;
    KioskState& m_state;
    std::function<std::filesystem::path()> m_resolvePath;
    // The arrangement as saved or last arranged by hand, and the client size it
    // was made for; empty while the file gives no size.
    QSize m_madeOn;
    QHash<QWidget*, QRect> m_arranged;
    bool m_photoPlaced = false;
    bool m_searchPlaced = false;
};

// Sample texts and framed labels, so the operator sees every label's extent
// while arranging the screen; it also pauses the kiosk.
void ShowLayoutPreview(KioskScreen& screen, KioskState& state);

} // namespace lz
