#pragma once

#include <string_view>

namespace lz {

// What the command line says to the person who typed it (help, version, the
// report's paths and problems), wherever that person is.
enum class Said {
    // Asked for (help, version): shown in a box when no console can show it.
    Answer,
    // Worth a line in a console, not a box: the paths of a report the browser shows.
    Aside,
    // What went wrong: standard error, or an error box when no console can show it.
    Problem,
};

// Windows: a program of the window subsystem started from a console gets no
// standard streams, so nothing it writes would reach the console the command
// was typed in. Attaches the program to that console and leads each standard
// stream that leads nowhere to it; a stream the command redirected to a file or
// a pipe stays where it was sent. False when the program has no console and no
// stream (started from the Start menu or Explorer): tellUser() then shows a box.
// POSIX: the streams are those of the caller, nothing to do; true.
bool attachParentConsole();

// Says the text (lines ending in "\n") on standard output (standard error for
// a problem): to a console in its own characters, to a file or a pipe as UTF-8.
// On Windows, once attachParentConsole() found no console, an answer or a
// problem is shown in a box titled `title` that waits for its OK instead.
void tellUser(Said kind, std::u16string_view text, std::u16string_view title = u"Lumbrazetal");

} // namespace lz
