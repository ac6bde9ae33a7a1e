/*
 * Checks how the command line is sorted into actions, that the help and usage texts agree with the
 * parsers, and that the report command tells when its page could not be opened. The first test
 * runs a table of argument lists through classify(). The second draws the option names out of the
 * texts themselves and feeds them back to classify() and, for the report's options, to
 * parseReportArguments(). The last one runs the real command with a replaced opener and looks at
 * both the exit code and the file.
 */
#include "app/CommandLine.h"
#include "platform/ShellOpen.h"
#include "report/ReportCommand.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace lz::cli {
namespace {

TEST(CommandLine, TellsItsOwnOptionsAndQtsFromAnythingElse) {
    struct Case {
        const char* name;
        QStringList arguments;
        // Passed to classify() as an argument, so the rules of both platforms are tested on
        // whichever one runs the tests.
        bool windows;
        Action action;
        // The argument that is to be named as not understood; empty when the action is not
        // Unknown.
        const char* unknown;
        // This and `watched` have defaults, so only the rows about a started or restarted kiosk
        // need to give them.
        RestartCause cause = RestartCause::None;
        bool watched = false;
    };
    // Neighbouring rows differ in one thing, to fix where a rule ends. "-platform xcb" starts the
    // kiosk, while "-platform" alone and "-platform=xcb" are refused. A cause that is not known,
    // as in "--reinicio=otra", still starts the kiosk with no cause, but "--reinicio" without a
    // value is refused. When "--guardian" or "--servicio-detenido" comes with other options, it is
    // that option which is reported, not the one beside it.
    const Case cases[] = {
        {"nothing_starts_the_kiosk", {}, false, Action::Kiosk, ""},
        {"qt_platform", {"-platform", "xcb"}, false, Action::Kiosk, ""},
        {"qt_options_two_dashes",
         {"--platform", "offscreen", "--display", ":1"},
         false,
         Action::Kiosk,
         ""},
        {"qt_style_with_equals", {"-style=fusion", "-reverse"}, false, Action::Kiosk, ""},
        {"qt_option_without_its_value", {"-platform"}, false, Action::Unknown, "-platform"},
        {"platform_with_equals_qt_does_not_read",
         {"-platform=xcb"},
         false,
         Action::Unknown,
         "-platform=xcb"},
        {"unknown_after_a_qt_option",
         {"-platform", "xcb", "--ayuda"},
         false,
         Action::Unknown,
         "--ayuda"},
        {"the_report_without_dashes", {"reporte"}, false, Action::Unknown, "reporte"},
        {"single_letter", {"-x"}, false, Action::Unknown, "-x"},
        {"a_lone_dash", {"-"}, false, Action::Unknown, "-"},
        {"help", {"--help"}, false, Action::Help, ""},
        {"help_wins_over_an_unknown_option", {"--ayuda", "-h"}, false, Action::Help, ""},
        {"help_of_the_report", {"--reporte", "--help"}, false, Action::Help, ""},
        {"windows_switch_on_windows", {"/?"}, true, Action::Help, ""},
        {"windows_switch_elsewhere", {"/?"}, false, Action::Unknown, "/?"},
        {"version", {"--version"}, false, Action::Version, ""},
        {"version_with_the_report", {"--reporte", "--version"}, false, Action::Version, ""},
        // The guardian's options for the kiosk it starts, beside Qt's; a
        // restart's reason the kiosk does not know is no reason not to start.
        {"started_again_after_a_hang",
         {"--vigilado", "--reinicio=bloqueo", "-platform", "windows"},
         true,
         Action::Kiosk,
         "",
         RestartCause::Hang,
         true},
        {"restart_reason_unknown",
         {"--vigilado", "--reinicio=otra"},
         true,
         Action::Kiosk,
         "",
         RestartCause::None,
         true},
        {"guardian_on_windows", {"--guardian"}, true, Action::Guardian, ""},
        {"guardian_elsewhere", {"--guardian"}, false, Action::Unknown, "--guardian"},
        {"guardian_takes_no_other_option",
         {"--guardian", "-platform", "windows"},
         true,
         Action::Unknown,
         "--guardian"},
        // The report checks its own options and says what is wrong with them.
        {"report", {"--desde", "2026-12-01", "--reporte", "--todo"}, false, Action::Report, ""},
        // The guardian's: it starts the kiosk, and says why when it starts it again.
        {"guardian", {"--vigilado"}, true, Action::Kiosk, "", RestartCause::None, true},
        {"guardian_after_a_hang",
         {"--vigilado", "--reinicio=bloqueo"},
         true,
         Action::Kiosk,
         "",
         RestartCause::Hang,
         true},
        {"after_a_crash",
         {"--reinicio=caida", "-platform", "xcb"},
         false,
         Action::Kiosk,
         "",
         RestartCause::Crash},
        {"a_cause_it_does_not_know_is_none", {"--reinicio=apagado"}, true, Action::Kiosk, ""},
        {"restart_without_its_cause", {"--reinicio"}, true, Action::Unknown, "--reinicio"},
        {"the_unit_after_the_kiosk", {"--servicio-detenido"}, false, Action::ServiceStopped, ""},
        {"the_units_option_with_others",
         {"--servicio-detenido", "-platform", "xcb"},
         false,
         Action::Unknown,
         "--servicio-detenido"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; as the checks are EXPECT, the remaining rows still
        // run.
        SCOPED_TRACE(c.name);
        const Request r = classify(c.arguments, c.windows);
        // Compared as int so that a failure prints plain numbers for the enum values.
        EXPECT_EQ(int(r.action), int(c.action));
        EXPECT_EQ(r.unknown, QString::fromUtf8(c.unknown));
        EXPECT_EQ(int(r.restartCause), int(c.cause));
        EXPECT_EQ(r.watched, c.watched);
    }
}

// Every option the help and the usage name is one the program takes, with the
// value they show: the texts cannot drift from the parsers.
TEST(CommandLine, EveryOptionTheHelpNamesIsTaken) {
    QTemporaryDir dir;
    const std::filesystem::path folder(dir.path().toStdU16String());
    const QString help = helpText(QStringLiteral("C:\\ProgramData\\Lumbrazetal"), true);
    // The folder must stand on a line of its own, indented by two spaces.
    EXPECT_TRUE(help.contains(QStringLiteral("\n  C:\\ProgramData\\Lumbrazetal\n")));
    // The lookbehind skips a dash inside a word, so "no-hay" yields no option. The name ends at
    // the first character that is not a lower-case letter: an option such as "--servicio-detenido"
    // in these texts would be read as "--servicio" and fail below, so the pattern must grow if one
    // is added.
    static const QRegularExpression option(QStringLiteral(R"((?<![\w-])(--?[a-z]+|/\?))"));
    int seen = 0;
    for (const QString& text : {help, usageText()}) {
        for (auto it = option.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1);
            SCOPED_TRACE(name.toStdString());
            ++seen;
            // The report's own options. A new one has to be listed here, as it would otherwise go
            // to the other branch and be tried alone, without "--reporte".
            if (name == u"--reporte" || name == u"--desde" || name == u"--hasta" ||
                name == u"--salida" || name == u"--abrir") {
                QStringList arguments{name};
                // These options need a value to be accepted: a date before the fixed 14 December
                // used as today, or a file in the temporary folder.
                if (name == u"--desde" || name == u"--hasta")
                    arguments << QStringLiteral("2026-12-01");
                else if (name == u"--salida")
                    arguments << dir.filePath(QStringLiteral("r.html"));
                // The option comes before "--reporte" here, so this also shows that classify()
                // finds the report wherever it stands.
                EXPECT_EQ(int(classify(arguments + QStringList{"--reporte"}, true).action),
                          int(Action::Report));
                // classify() leaves the report's options unchecked, so the report's parser must
                // accept the same arguments and give a request.
                EXPECT_TRUE(parseReportArguments(arguments, QDate(2026, 12, 14), folder).request);
            } else {
                // Any other option must lead to an action of its own, such as help or version.
                // Kiosk is ruled out as well, since an option that merely started the kiosk would
                // not do what the help says.
                EXPECT_NE(int(classify({name}, true).action), int(Action::Unknown));
                EXPECT_NE(int(classify({name}, true).action), int(Action::Kiosk));
            }
        }
    }
    // Guards against an empty pass: if the pattern matched nothing, the loops would check nothing
    // and succeed. Mentions are counted, so a name found in both texts counts twice.
    EXPECT_GE(seen, 10);
}

#ifndef _WIN32
// The Start menu's «Reporte de consultas» asks for the page to be opened: when
// no browser can be started, the page is still written, but the command fails.
TEST(CommandLine, AReportNoBrowserOpensIsAFailure) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("reporte.html"));
    const std::filesystem::path folder(dir.path().toStdU16String());
    // A fixed time, so the run does not depend on the day it is made.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    // A path inside the fresh temporary folder, where no such program exists, so starting it must
    // fail.
    setShellOpener(dir.filePath(QStringLiteral("no-hay-navegador")).toStdString());
    EXPECT_EQ(runReportCommand({"--salida", page, "--abrir"}, folder, now), 4);
    // Checked before the second run, which writes to the same path and would hide a page missing
    // from the first.
    EXPECT_TRUE(QFileInfo::exists(page));
    // The standard `true` command does nothing and succeeds, which stands for a browser that
    // opened.
    setShellOpener("true");
    EXPECT_EQ(runReportCommand({"--salida", page, "--abrir"}, folder, now), 0);
    // The opener outlives this test, so it is set to the usual desktop command for whatever runs
    // next in the same process.
    setShellOpener("xdg-open");
}
#endif

} // namespace
} // namespace lz::cli
