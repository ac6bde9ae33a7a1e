#pragma once

class QWidget;

namespace lz {

// The look the program's windows are designed in: Tahoma 8 point, drawn at the
// 11 pixels it takes on the 96 dpi screens the layouts were made for, on white.
void applyFormLook(QWidget& form);

} // namespace lz
