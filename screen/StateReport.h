#pragma once

#include <QLoggingCategory>
#include <QString>

class QWidget;

// Moments a driver outside the program (the scripts that run it under Xvfb)
// waits for, instead of guessing how long the program takes on a loaded
// machine. Off unless asked for with QT_LOGGING_RULES="lz.state.debug=true"
// or a log file named in LZ_LOG_FILE, so a shop's kiosk prints nothing.
Q_DECLARE_LOGGING_CATEGORY(lzState)
// The texts a result leaves on the screen, one line per element, for a driver
// that compares two runs of the program (the Windows build under Wine against
// the Linux one). Off unless asked for with "lz.screen.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lzScreen)

namespace lz::state {

// One line naming the state reached. It names the moment only: never a value
// the operator typed or the settings hold.
void report(const char* state);
// A line that carries what the customer is told (a spoken answer): never
// the operator's input nor a setting's value either.
void report(const QString& state);

// The same, once the window has painted what changed until now: a picture of
// the screen taken after the line shows the change.
void reportPainted(QWidget& widget, const char* state);

} // namespace lz::state
