#pragma once

#include "watchdog/LastRun.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lz::cli {

// What the command line asks of the program.
enum class Action {
    Kiosk,          // no option of ours: the kiosk starts
    Help,           // -h, --help (and /? on Windows)
    Version,        // --version
    Report,         // --reporte and its own options
    ServiceStopped, // --servicio-detenido: the kiosk's unit ran after the kiosk ended
    Guardian,       // --guardian, alone (Windows only)
    Unknown,        // anything else
};

struct Request {
    Action action = Action::Kiosk;
    // The first argument neither the program nor Qt understands.
    QString unknown;
    // --vigilado: the kiosk runs under the guardian, which started it.
    bool watched = false;
    // --reinicio=bloqueo|caida: why the guardian started the kiosk again (it
    // ended a hung kiosk, or the kiosk crashed or was killed). Another value
    // is no cause: a guardian newer than the kiosk must not keep it from starting.
    RestartCause restartCause = RestartCause::None;
};

// The request the arguments (without the program's name) make. Help and the
// version win over everything else, wherever they stand; `--reporte` takes
// the other arguments as its own options (ReportCommand checks them). The kiosk
// takes no option of its own, only those Qt reads when the window starts
// (-platform xcb, -display :1, -style=fusion, ...): anything else is unknown,
// and no kiosk starts on a mistyped command, besides the guardian's two
// (--vigilado, --reinicio=). `windows` adds "/?".
Request classify(const QStringList& arguments, bool windows);
// The arguments the program was started with, without its name.
QStringList argumentsOf(int argc, char** argv);
// What the kiosk's own arguments ask, on this system.
Request kioskRequest(int argc, char** argv);

// What --help prints: what the program does, its options and the data folder.
QString helpText(const QString& dataFolder, bool windows);
// The short usage an unknown option prints on standard error.
QString usageText();
// What --version prints.
QString versionText();

// The first thing main() does: answers help, version, an unknown option and
// the report, each without a window (no display needed), and gives the exit
// code; nothing when the kiosk is to start. On Windows what it says reaches
// the console the command was typed in, or a box when there is none.
std::optional<int> answerCommandLine(int argc, char** argv);

// Windows: the program started as the guardian (--guardian, alone), which
// starts the kiosk and watches it (watchdog/Guardian.h).
bool asksForGuardian(int argc, char** argv);
// The kiosk was started by the guardian (--vigilado).
bool underGuardian(int argc, char** argv);

} // namespace lz::cli
