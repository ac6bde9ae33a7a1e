#pragma once

#include "kiosk/KioskScreen.h"
#include "kiosk/KioskState.h"

#include <QObject>
#include <QPoint>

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

    // Makes the movable elements draggable; they stay so in every mode.
    void attachMouseHandlers();
    void ControlMouseDown(QWidget& element, QPoint globalPos);
    void ControlMouseMove(QWidget& element, Qt::KeyboardModifiers modifiers, QPoint globalPos);
    void ControlMouseUp(QWidget& element);

    QList<QWidget*> movableElements() const;

private:
    KioskScreen& m_screen;
    KioskState& m_state;
    std::function<std::filesystem::path()> m_resolvePath;
};

// Sample texts and framed labels, so the operator sees every label's extent
// while arranging the screen; it also pauses the kiosk.
void ShowLayoutPreview(KioskScreen& screen, KioskState& state);

} // namespace lz
