/*
 * Keeps at most one entry of its own on Qt's override cursor stack, with g_cursor recording which
 * one is in force.
 */
#include "screen/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lz {

namespace {
ScreenCursor g_cursor = ScreenCursor::Default;

Qt::CursorShape shapeOf(ScreenCursor cursor) {
    switch (cursor) {
    case ScreenCursor::Hourglass:
        return Qt::WaitCursor;
    case ScreenCursor::Move:
        return Qt::SizeAllCursor;
    case ScreenCursor::SizeDiagonal:
        return Qt::SizeFDiagCursor;
    case ScreenCursor::Default:
        break;
    }
    return Qt::ArrowCursor;
}
} // namespace

void setScreenCursor(ScreenCursor cursor) {
    if (cursor == g_cursor)
        return;
    // Pops the earlier override before the next is pushed: Hourglass to Move is one restore and
    // one set, Default to Move only a set.
    if (g_cursor != ScreenCursor::Default)
        QGuiApplication::restoreOverrideCursor();
    g_cursor = cursor;
    if (cursor != ScreenCursor::Default)
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
}

ScreenCursor screenCursor() {
    return g_cursor;
}

} // namespace lz
