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
    // fitPlacement lays that arrangement out for a client area of the given size;
    // photoShown tells whether the kiosk shows the article's picture.
    ScreenScaling(QWidget& window, KioskScreen& screen, std::function<bool()> placementSaved,
                  std::function<void(QSize)> fitPlacement = {},
                  std::function<bool()> photoPlaced = {}, std::function<bool()> photoShown = {},
                  std::function<bool()> searchPlaced = {});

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
    // The proportional layout's picture, when it has its place: beside the
    // price's text on a wide screen, under the result on a tall one, taking a
    // clear share of the screen; the result's column narrows and moves to make
    // room for it. The bottom band under it stays free for a button.
    void makeRoomForPhoto();
    // The search button at the left of the bottom band, under the picture.
    void placeSearchButton();

    QWidget& m_window;
    KioskScreen& m_screen;
    std::function<bool()> m_placementSaved;
    std::function<void(QSize)> m_fitPlacement;
    std::function<bool()> m_photoPlaced;
    // Whether the kiosk shows the article's picture: only then does the
    // result make room for it.
    std::function<bool()> m_photoShown;
    std::function<bool()> m_searchPlaced;
    // The description's top as fitted to a short screen, and as it was before.
    std::optional<std::pair<int, int>> m_fittedTop;
};

} // namespace lz
