#pragma once

namespace lz {

enum class ScreenCursor { Default, Hourglass, Move, SizeDiagonal };

// The one cursor shown over every window of the program, like a screen-wide
// setting: each call replaces the previous one.
void setScreenCursor(ScreenCursor cursor);
ScreenCursor screenCursor();

} // namespace lz
