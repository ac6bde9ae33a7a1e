/*
 * Sorts the program's arguments into one Request and answers the ones that need no window.
 * classify holds the rules and touches nothing outside its parameters; answerCommandLine runs it
 * and either returns nothing, so that the start goes on, or prints, runs the report and returns
 * the exit code. The guardian and kiosk questions that main() asks use the same rules, except
 * underGuardian, which only searches the raw arguments. All of it works from argc and argv,
 * because it runs before the application object exists.
 */
#include "app/CommandLine.h"

#include "platform/Console.h"
#include "platform/Error.h"
#include "pricing/Clock.h"
#include "report/ReportCommand.h"
#include "settings/DataFolder.h"
#include "watchdog/GuardianProtocol.h"

#include <QCoreApplication>
#include <QDir>

#include <array>
#include <string_view>

#ifndef LZ_VERSION
#error "LZ_VERSION comes from the project's version in CMake"
#endif

namespace lz::cli {

namespace {

#ifdef _WIN32
// A value instead of an #ifdef at each use: both branches compile on every system, and classify
// and helpText can be asked for either one.
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

// The options Qt takes from the command line when the window starts (the
// application, the platform plugin and X11's), with one dash or two. A kiosk
// started with them must still start.
constexpr std::array<std::u16string_view, 16> QtOptionsWithValue = {
    u"platform",     u"platformpluginpath", u"platformtheme", u"plugin",     u"qwindowgeometry",
    u"qwindowtitle", u"qwindowicon",        u"style",         u"stylesheet", u"session",
    u"display",      u"geometry",           u"title",         u"icon",       u"name",
    u"visual"};
// These stand alone: the argument after one of them is read as an option in its own right.
constexpr std::array<std::u16string_view, 6> QtFlags = {u"reverse", u"widgetcount", u"nograb",
                                                        u"dograb",  u"sync",        u"testability"};
// Qt reads these three also as "-name=value".
constexpr std::array<std::u16string_view, 3> QtOptionsWithEquals = {u"style", u"stylesheet",
                                                                    u"qmljsdebugger"};

template <std::size_t N>
bool among(const std::array<std::u16string_view, N>& names, const QString& name) {
    for (const std::u16string_view n : names)
        if (name == QStringView(n.data(), qsizetype(n.size())))
            return true;
    return false;
}

// How many arguments the Qt option at `i` takes, itself included; 0 when it is none.
int qtOptionLength(const QStringList& arguments, qsizetype i) {
    // The caller keeps `i` within the list; it is not checked here.
    const QString& argument = arguments[i];
    if (!argument.startsWith(u'-') || argument == u"-" || argument == u"--")
        return 0;
    const QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    // "-style=fusion" gives "style" and counts as 1, while "-platform=xcb" gives 0, since that
    // option takes its value only as a separate argument. With nothing before the "=", the whole
    // text goes on to the lists below and matches none.
    if (const qsizetype eq = name.indexOf(u'='); eq > 0)
        return among(QtOptionsWithEquals, name.left(eq)) ? 1 : 0;
    if (among(QtFlags, name))
        return 1;
    // Without a following argument the option is incomplete and counts as none. The value itself
    // is not looked at, so one that begins with a dash is taken too.
    if (among(QtOptionsWithValue, name) && i + 1 < arguments.size())
        return 2;
    return 0;
}

// The result points at the option's own characters without copying them, so they must outlive it.
// The cast relies on QChar and char16_t having the same 16-bit layout.
QString guardianOption(std::u16string_view option) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(option.data()),
                                qsizetype(option.size()));
}

QString dataFolderText() {
    try {
        return QDir::toNativeSeparators(QString::fromStdU16String(dataFolder().u16string()));
    } catch (const Error& e) {
        // Help must still print when the folder cannot be told: the reason takes the path's place
        // in the text.
        return QStringLiteral("(no se pudo saber: %1)").arg(QString::fromUtf8(e.what()));
    }
}

void tell(Said kind, const QString& text) {
    tellUser(kind, text.toStdU16String());
}

// The unit's ExecStopPost=: systemd names in SERVICE_RESULT why the kiosk
// ended. Its own watchdog ended it ("watchdog"): the record of the last run
// says so, and the next start tells the technician the kiosk hung.
int serviceStopped() {
    // An unset variable reads as empty, so any end other than the watchdog's stops here and leaves
    // the record alone.
    if (qEnvironmentVariable("SERVICE_RESULT") != u"watchdog")
        return 0;
    try {
        if (LastRun::markHung(dataFolder()))
            tell(Said::Answer, QStringLiteral("El kiosco dejó de responder y el servicio lo "
                                              "terminó; el próximo inicio lo anota.\n"));
    } catch (const Error& e) {
        tell(Said::Problem, QString::fromUtf8(e.what()) + u'\n');
    }
    // A record that could not be marked is reported above, but the exit code stays 0.
    return 0;
}

} // namespace

Request classify(const QStringList& arguments, bool windows) {
    for (const QString& a : arguments)
        if (a == u"--help" || a == u"-h" || (windows && a == u"/?"))
            return {Action::Help, {}};
    // A loop of its own, after the one for help: with "--version --help" the answer is Help,
    // although --version comes first.
    for (const QString& a : arguments)
        if (a == u"--version")
            return {Action::Version, {}};
    if (arguments.contains(QStringLiteral("--reporte")))
        return {Action::Report, {}};
    // The whole list is compared, so with any other argument beside it this option falls through
    // to the loop below and ends as Unknown. The guardian's option works the same way.
    if (arguments == QStringList{QStringLiteral("--servicio-detenido")})
        return {Action::ServiceStopped, {}};
    if (windows && arguments == QStringList{guardianOption(guardian::GuardianOption)})
        return {Action::Guardian, {}};
    Request kiosk;
    static const QString restartOption = QStringLiteral("--reinicio=");
    // No step in the loop's header: each branch advances `i` itself, by one or by a Qt option's
    // length.
    for (qsizetype i = 0; i < arguments.size();) {
        // The Windows guardian's own options for the kiosk it starts.
        if (arguments[i] == guardianOption(guardian::SupervisedOption)) {
            kiosk.watched = true;
            ++i;
            continue;
        }
        if (arguments[i].startsWith(restartOption)) {
            const QString cause = arguments[i].mid(restartOption.size());
            // "--reinicio=caida" leaves "caida", a crash. If the option is repeated the last one
            // counts, even when its value is no cause.
            kiosk.restartCause = cause == u"bloqueo" ? RestartCause::Hang
                                 : cause == u"caida" ? RestartCause::Crash
                                                     : RestartCause::None;
            ++i;
            continue;
        }
        const int length = qtOptionLength(arguments, i);
        // Returning here also keeps the loop finite, as a length of 0 would never move `i`.
        if (length == 0)
            return {Action::Unknown, arguments[i]};
        // For "-platform xcb --vigilado" the length is 2, so `i` goes from 0 to 2 and "xcb" is
        // never judged as an option.
        i += length;
    }
    return kiosk;
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

Request kioskRequest(int argc, char** argv) {
    return classify(argumentsOf(argc, argv), OnWindows);
}

QString usageText() {
    return QStringLiteral("Uso: lumbrazetal\n"
                          "     lumbrazetal --reporte [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD]\n"
                          "                 [--salida ARCHIVO.html] [--abrir]\n"
                          "     lumbrazetal --help | --version\n"
                          "«lumbrazetal --help» explica cada opción.\n");
}

QString versionText() {
    return QStringLiteral("Lumbrazetal %1\n").arg(QStringLiteral(LZ_VERSION));
}

// The three texts go in through a single arg() call, so a "%1" or "%3" inside the folder's path
// stays as it is; chained calls would replace it. Both forms of the help option are padded to the
// same width to keep the descriptions aligned.
QString helpText(const QString& folder, bool windows) {
    return QStringLiteral(
               "Uso: lumbrazetal [OPCIÓN...]\n"
               "Verificador de precios de autoservicio para tiendas con Microsip. Sin opciones\n"
               "abre el verificador a pantalla completa: el cliente escanea un código y ve el\n"
               "artículo, su precio final con impuestos y el descuento vigente, leídos de la\n"
               "empresa de Microsip. Sin configuración abre antes el diálogo de configuración.\n"
               "\n"
               "Opciones:\n"
               "  %1Muestra esta ayuda y termina.\n"
               "  --version              Muestra la versión y termina.\n"
               "%3"
               "  --reporte              Escribe el reporte de consultas: una página HTML y,\n"
               "                         junto a ella, los códigos no encontrados en CSV. Lee\n"
               "                         el registro de consultas de la carpeta de datos; no\n"
               "                         abre ventana ni se conecta a la base de datos.\n"
               "    --desde AAAA-MM-DD   Primer día (si falta: los últimos 30 días).\n"
               "    --hasta AAAA-MM-DD   Último día (si falta: hoy). A lo más 3 años en total.\n"
               "    --salida ARCHIVO.html\n"
               "                         Dónde escribir la página (si falta:\n"
               "                         reporte-consultas.html en la carpeta de datos).\n"
               "    --abrir              Abre la página en el navegador al terminar.\n"
               "\n"
               "Carpeta de datos (configuración, registro del técnico, registro de consultas\n"
               "y reportes):\n"
               "  %2\n"
               "\n"
               "Ejemplo:\n"
               "  lumbrazetal --reporte --desde 2026-12-01 --hasta 2026-12-31 --abrir\n")
        .arg(
            windows ? QStringLiteral("-h, --help, /?         ")
                    : QStringLiteral("-h, --help             "),
            folder,
            windows
                ? QStringLiteral(
                      "  --guardian             Abre el verificador y lo vigila: si se cierra por\n"
                      "                         una falla o deja de responder, lo abre de nuevo.\n"
                      "                         Así lo abren el inicio de Windows y el menú "
                      "Inicio.\n")
                : QString());
}

bool asksForGuardian(int argc, char** argv) {
    return OnWindows && argc == 2 &&
           classify({QString::fromLocal8Bit(argv[1])}, OnWindows).action == Action::Guardian;
}

bool underGuardian(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == guardianOption(guardian::SupervisedOption))
            return true;
    return false;
}

std::optional<int> answerCommandLine(int argc, char** argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    const Request request = classify(arguments, OnWindows);
    // main() has already asked asksForGuardian on Windows, the only system where classify gives
    // Guardian.
    if (request.action == Action::Kiosk || request.action == Action::Guardian)
        return std::nullopt;
    // Only a command that ends here speaks to the console: the kiosk, started
    // from one, must not hold it.
    attachParentConsole();
    switch (request.action) {
    case Action::Help:
        tell(Said::Answer, helpText(dataFolderText(), OnWindows));
        return 0;
    case Action::Version:
        tell(Said::Answer, versionText());
        return 0;
    case Action::Unknown:
        tell(Said::Problem,
             QStringLiteral("Opción desconocida: %1\n").arg(request.unknown) + usageText());
        return 2;
    case Action::ServiceStopped:
        return serviceStopped();
    case Action::Report:
    case Action::Kiosk:
    case Action::Guardian:
        break;
    }
    // The manager's report reads the journal only: no window, no database.
    const QCoreApplication core(argc, argv);
    try {
        // mid(1) drops the program's name but leaves --reporte among the arguments. dataFolder()
        // is called inside the try, so its failure too ends as a message and exit code 1.
        return runReportCommand(QCoreApplication::arguments().mid(1), dataFolder(), localNow());
    } catch (const Error& e) {
        tell(Said::Problem, QString::fromUtf8(e.what()) + u'\n');
        return 1;
    }
}

} // namespace lz::cli
