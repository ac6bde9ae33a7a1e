#pragma once

#include "kiosk/KioskScreen.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace lz {

// Fits the kiosk screen, designed at 761 x 536, to the window's size: until the
// operator has saved an arrangement the value labels are laid out in
// proportion to the client width; the exit zone always keeps to the top-right
// corner. Outside layout mode the running total stays glued under the tape.
class ScreenScaling : public QObject {
    Q_OBJECT
public:
    // placementSaved tells whether the operator's arrangement rules;
    // fitPlacement lays that arrangement out for a client area of the given size.
    ScreenScaling(QWidget& window, KioskScreen& screen, std::function<bool()> placementSaved,
                  std::function<void(QSize)> fitPlacement = {},
                  std::function<bool()> photoPlaced = {}, std::function<bool()> searchPlaced = {});

    // Runs at every change of the client area's size.
    void FormResize();
    // Puts the total under the tape unless the layout is being arranged.
    void glueTotal();
    // Keeps the running list and its total inside the client area, beside the
    // price rather than over it.
    void limitTape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the proportional layout would end below the client area, scales
    // its places and heights so that it ends inside.
    void fitVertically();
    // The article's picture beside the price, in the room the result leaves:
    // to the left of the price on a wide screen, under the result on a tall one.
    void placePhoto();
    // The search button in the top-left corner, above the description.
    void placeSearchButton();

    QWidget& m_window;
    KioskScreen& m_screen;
    std::function<bool()> m_placementSaved;
    std::function<void(QSize)> m_fitPlacement;
    std::function<bool()> m_photoPlaced;
    std::function<bool()> m_searchPlaced;
    // The description's top as fitted to a short screen, and as it was before.
    std::optional<std::pair<int, int>> m_fittedTop;
};

} // namespace lz
