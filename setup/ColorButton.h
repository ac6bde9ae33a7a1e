#pragma once

#include "settings/Color.h"

#include <QPushButton>

namespace lz {

// A button that shows a colour. It keeps the colour value exactly as given
// (system and "none" colours included) until another one is picked.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(QWidget* parent = nullptr);

    Color colour() const { return m_colour; }
    void setColour(Color colour);
    // A colour picked on screen, as a plain RGB value.
    void setColour(const QColor& colour);

private:
    void updateSwatch();

    Color m_colour = 0;
};

} // namespace lz
