/*
 * Drives the technician's log through the event functions and compares what is read back from
 * disk: the wording of each line, the roll-over, what is handed on to the earlier message handler,
 * and what is lost while the file cannot be written. The event calls name no log, so a test first
 * constructs a TechnicianLog on a path in its own temporary folder, then logs, then waits on
 * flush() before it reads the file. Qt's message handler is shared by the whole process: the one
 * the log hands on to must be installed before the log exists and be replaced only after it is
 * gone.
 */
#include "service/TechnicianLog.h"
#include "service/Events.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace lz {
namespace {

using app::TechnicianLog;

// A file that cannot be opened gives an empty list, just as an empty one does. Skipping empty
// parts drops the piece after the last newline, which would otherwise count as a line.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The events also go on to the handler before the log's: here, nowhere.
class QuietMessages : public ::testing::Test {
protected:
    // Runs before the test body, so the silent handler is already in place when the body
    // constructs its log. The lambda captures nothing because Qt takes a plain function pointer.
    void SetUp() override {
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    // The logs are locals of the test body and are destroyed before this runs, so the handlers
    // come off in the reverse order of their installation.
    void TearDown() override { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous = nullptr;
};

using TechnicianLogTest = QuietMessages;

} // namespace

TEST_F(TechnicianLogTest, EachEventIsOneSpanishLineWithItsDateAndTime) {
    // The cases are logged in this order into one file, and line i is later compared with case i,
    // so an event that wrote two lines or none would upset the count for the whole table.
    const struct {
        const char* event;
        std::function<void()> log;
        QString line;
    } cases[] = {
        {"start",
         [] {
             event::started("1.0.0.0", "C:/ProgramData/Lumbrazetal/LumbrazetalConfig.ini",
                            "C:/Program Files/Firebird/fbclient.dll");
         },
         "Inicio: versión 1.0.0.0; configuración: "
         "C:/ProgramData/Lumbrazetal/LumbrazetalConfig.ini; "
         "cliente de Firebird: C:/Program Files/Firebird/fbclient.dll"},
        {"start without a client",
         [] {
             event::clientMissing("1.0.0.0", "/k/LumbrazetalConfig.ini",
                                  "No se encontró fbclient.dll");
         },
         "Inicio: versión 1.0.0.0; configuración: /k/LumbrazetalConfig.ini; sin cliente de "
         "Firebird: No se encontró fbclient.dll"},
        {"settings loaded",
         [] { event::settingsLoaded("/k/c.ini", "TIENDA", "srv:C:\\d\\TIENDA.fdb"); },
         "Configuración cargada de /k/c.ini: empresa TIENDA, base de datos srv:C:\\d\\TIENDA.fdb"},
        {"settings incomplete",
         [] { event::settingsIncomplete("/k/c.ini", "no hay base de datos"); },
         "Configuración incompleta en /k/c.ini: no hay base de datos; se abre la configuración"},
        {"settings failed", [] { event::settingsFailed("/k/c.ini", "El color «x» no es válido."); },
         "Configuración no cargada de /k/c.ini: El color «x» no es válido."},
        // The connection manager's messages put a carriage return between a
        // sentence and the path: the line stays one line.
        {"attach failed, no server",
         [] {
             event::attachFailed(
                 "srv:T.fdb", event::AttachFailure::NoServer,
                 "Verifique que el servidor de Firebird esté disponible en la red.");
         },
         "Conexión fallida a srv:T.fdb (clase 1, el servidor no responde): Verifique que el "
         "servidor de Firebird esté disponible en la red."},
        {"attach failed, other",
         [] {
             // Each carriage return turns into one space and runs are not collapsed: the space
             // after the colon and the two returns make the three spaces in the expected line.
             event::attachFailed("srv:T.fdb", event::AttachFailure::Other,
                                 "No fue posible encontrar la base de datos: \r\rsrv:T.fdb");
         },
         "Conexión fallida a srv:T.fdb (clase 2, otro error): No fue posible encontrar la base de "
         "datos:   srv:T.fdb"},
        {"recovery", [] { event::attachRecovered("srv:T.fdb", 3, 15); },
         "Conexión recuperada a srv:T.fdb tras 3 intentos fallidos en 15 s"},
        {"procedure installed", [] { event::discountInstalled(); },
         "Procedimiento de descuentos QUELVARA_GET_DSCTO_ART instalado"},
        {"procedure held", [] { event::discountHeldByAnother("lock conflict"); },
         "Procedimiento de descuentos QUELVARA_GET_DSCTO_ART: la base tiene otro y no se pudo "
         "reemplazar; los precios usan el propio del programa: lock conflict"},
        {"procedure failed", [] { event::discountFailed("no permission"); },
         "Procedimiento de descuentos QUELVARA_GET_DSCTO_ART no instalado: no permission"},
        {"lookup failed",
         [] {
             event::lookupFailed("7501000000005", 335544726,
                                 "Error reading data\nfrom the connection.");
         },
         "Consulta fallida del código «7501000000005» (error 335544726): Error reading data from "
         "the connection."},
        {"lookup failed, no status", [] { event::lookupFailed("C0002", 0, "Sin precio"); },
         "Consulta fallida del código «C0002»: Sin precio"},
        {"lookup failed before the code was known",
         [] {
             // The code comes in twice, as the first argument and quoted inside the error text.
             // The expected line shows neither: the argument is replaced by a remark and the
             // quoted text by an ellipsis, while the error number stays.
             event::lookupFailedUnknownCode("2000004471", 335544334,
                                            "conversion error from string \"2000004471\"");
         },
         "Consulta fallida de un código aún sin identificar (no se anota: podría ser la clave de "
         "un cliente) (error 335544334): conversion error from string \"…\""},
        {"restart", [] { event::restarting("/usr/bin/lumbrazetal"); },
         "Reinicio: se inicia de nuevo /usr/bin/lumbrazetal"},
        {"restart failed", [] { event::restartFailed("/usr/bin/lumbrazetal", "No such file"); },
         "Reinicio fallido: no se pudo iniciar /usr/bin/lumbrazetal: No such file"},
        {"restart abandoned", [] { event::restartAbandoned(); },
         "El programa se cierra: no tiene una configuración con la que seguir."},
        {"restart, settings kept", [] { event::restartKeptSettings(); },
         "El kiosco sigue con la configuración que tenía; la nueva se usará al iniciarlo de "
         "nuevo."},
        {"journal not written",
         [] {
             event::journalWriteFailed("/var/lib/lumbrazetal/consultas-2026-12-14.csv",
                                       "No space left on device");
         },
         "No se pudo escribir el registro de consultas "
         "/var/lib/lumbrazetal/consultas-2026-12-14.csv: No space left on device. El kiosco sigue "
         "dando precios."},
        {"journal written again",
         [] { event::journalWritten("/var/lib/lumbrazetal/consultas-2026-12-14.csv"); },
         "El registro de consultas se escribe de nuevo en "
         "/var/lib/lumbrazetal/consultas-2026-12-14.csv."},
        {"old journal kept",
         [] { event::journalRemoveFailed("/var/lib/lumbrazetal/consultas-2026-09-01.csv"); },
         "No se pudo borrar el registro de consultas viejo "
         "/var/lib/lumbrazetal/consultas-2026-09-01.csv."},
        {"picture cache not written",
         [] {
             event::pictureCacheWriteFailed("/var/lib/lumbrazetal/cache-fotos",
                                            "No space left on device");
         },
         "No se pudo guardar en la caché de imágenes /var/lib/lumbrazetal/cache-fotos: No space "
         "left on device. Las imágenes se muestran igual y se vuelven a leer de su origen."},
        {"exit", [] { event::ended(0); }, "Fin del programa (código 0)"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(TechnicianLog::FileName);
    {
        TechnicianLog log(path);
        // Must leave no line among the events: if it were read back with them, the count below
        // would be one too high.
        qInfo("not an event");
        for (const auto& c : cases)
            c.log();
        ASSERT_TRUE(log.flush());
    }
    const QStringList lines = test::technicianLogEvents(path);
    // This has to stop the test on a mismatch, because the loop below indexes lines by the number
    // of cases and could run past the end.
    ASSERT_EQ(lines.size(), std::size(cases)) << lines.join('\n').toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], cases[i].line) << cases[i].event;
    // A log that is gone takes no more lines.
    event::ended(1);
    EXPECT_EQ(test::technicianLogEvents(path).size(), std::size(cases));
}

TEST_F(TechnicianLogTest, RollsOverAtOneMebibyteAndKeepsTheFiveNewestFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath(TechnicianLog::FileName);
    const QString padding(150, u'x');
#ifdef _WIN32
    // Wine writes a line at a time slowly enough that 7.5 MiB take minutes on a
    // loaded machine: the same roll-over (and Windows' renames) at a smaller size.
    constexpr qint64 limit = 64 * 1024;
#else
    constexpr qint64 limit = TechnicianLog::Limits{}.maxBytes;
#endif
    // Takes a line as about 200 bytes, 150 of them padding, and works out 7.5 * limit / 200 in
    // whole numbers. With the limit of 65536 that is 983040 / 400, or 2457 lines: more than five
    // files can hold, so the oldest must be given up.
    const int count = static_cast<int>(limit * 15 / (2 * 200)); // about 7.5 files of lines
    {
        // Defaults but for the queue, which a loop this fast would overrun.
        TechnicianLog log(path, {.maxBytes = limit, .maxQueued = count});
        // The running number is logged as the code, which the line shows between « and »; that is
        // how the order is checked when the files are read back.
        for (int i = 0; i < count; ++i)
            event::lookupFailed(QString::number(i), 0, padding);
        ASSERT_TRUE(log.flush(60000));
    }
    EXPECT_EQ(QFileInfo(TechnicianLog::rolledName(path, 1)).fileName(), "lumbrazetal.1.log");
    EXPECT_FALSE(QFile::exists(TechnicianLog::rolledName(path, 5)));
    // The current file and the rolled ones numbered 1 to 4 make five, and nothing else may be left
    // in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    // Oldest file first: the numbers run on without a gap to the last one.
    int expected = -1;
    // The variable above starts at -1 because the first numbers went with the deleted files: the
    // first line found sets the start, and from then on each must be one more than the last.
    static const QRegularExpression number(QStringLiteral("«(\\d+)»"));
    for (int n = 4; n >= 0; --n) {
        const QString file = TechnicianLog::rolledName(path, n);
        const qint64 size = QFileInfo(file).size();
        EXPECT_LE(size, limit) << file.toStdString();
        if (n > 0) {
            // A rolled file must be nearly full: it was left only because the next line, shorter
            // than 300 bytes, no longer fitted. The current file, n = 0, may hold any amount up to
            // the limit.
            EXPECT_GT(size, limit - 300) << file.toStdString();
        }
        for (const QString& line : linesOf(file)) {
            // A line without a number between the marks converts to 0, which breaks the run and
            // fails the check below.
            const int got = number.match(line).captured(1).toInt();
            if (expected >= 0) {
                ASSERT_EQ(got, expected) << file.toStdString();
            }
            expected = got + 1;
        }
    }
    // The last number logged is count - 1, so this shows that the newest lines arrived as well;
    // the check inside the loop cannot notice a missing tail.
    EXPECT_EQ(expected, count);
}

// The journal of systemd, read from the standard error, shows what the kiosk
// set aside too; the lines of every scan stay in the log alone.
TEST(TechnicianLogHandOn, TroubleGoesOnToTheStandardErrorTheRestStays) {
    // Static because the handler below may capture nothing and still has to reach the list. It is
    // cleared since it would keep its contents if the test ran again in the same process.
    static QStringList handedOn;
    handedOn.clear();
    // Installed before the log is constructed, so this is the handler the log passes messages on
    // to. The quiet fixture is not used here, as the test needs to see those messages.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { handedOn << text; });
    QTemporaryDir dir;
    const QString path = dir.filePath(TechnicianLog::FileName);
    {
        TechnicianLog log(path);
        event::pictureSkipped("/fotos/rota.jpg", "el archivo está dañado o no es una imagen.");
        event::settingReplaced("SegsEntre", "diez", "un número de segundos", "3");
        event::lookupFailed("7501000000005", 0, "Sin precio");
        qInfo("not an event");
        ASSERT_TRUE(log.flush());
    }
    qInstallMessageHandler(previous);
    const QStringList trouble = {
        "No se puede mostrar la imagen «/fotos/rota.jpg» de la presentación: el archivo está "
        "dañado o no es una imagen. Se omite mientras el archivo no cambie.",
        "Configuración: SegsEntre=«diez» no es un número de segundos; se usa el valor "
        "predeterminado, 3."};
    // The two lists differ in their last entry: the plain message is handed on and not logged,
    // while the failed lookup is logged and not handed on. The two troubles are in both, in the
    // order they were logged.
    EXPECT_EQ(handedOn, trouble + QStringList{"not an event"});
    EXPECT_EQ(test::technicianLogEvents(path),
              trouble + QStringList{"Consulta fallida del código «7501000000005»: Sin precio"});
}

// The kiosk goes on with a log it cannot write: the lines are dropped, and a
// while later, once it can write again, the log says how many were lost.
TEST_F(TechnicianLogTest, AnUnwritableLogDropsItsLinesAndTriesAgainLater) {
    const struct {
        const char* why;
        // Each mend undoes its own spoil, so the path is writable again afterwards. Both take the
        // path because every case works in a temporary folder of its own.
        std::function<void(const QString&path)> spoil, mend;
    } cases[] = {
        {"its name is taken by a folder", [](const QString& p) { QDir().mkpath(p); },
         [](const QString& p) { QDir(p).removeRecursively(); }},
        {"its folder is missing",
         [](const QString& p) { QDir(QFileInfo(p).path()).removeRecursively(); },
         [](const QString& p) { QDir().mkpath(QFileInfo(p).path()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        // The log sits one level down so that a case can remove its folder without removing the
        // temporary one.
        const QString path = dir.filePath("datos/lumbrazetal.log");
        QDir().mkpath(QFileInfo(path).path());
        c.spoil(path);
        TechnicianLog log(path, {.retryAfterMs = 300});
        // Codes 0 to 50 make 51 events, and all of them are lost. The event after the repair
        // carries code 51, so the same number appears below once as a count and once as a code.
        for (int i = 0; i < 51; ++i)
            event::ended(i);
        // Expected to succeed although nothing could be written: a true result does not mean that
        // the lines reached the disk.
        ASSERT_TRUE(log.flush());
        c.mend(path);
        // Outlasts the 300 ms set as the retry delay; an event logged sooner could be dropped with
        // the others.
        QThread::msleep(400);
        event::ended(51);
        ASSERT_TRUE(log.flush());
        const QStringList lines = test::technicianLogEvents(path);
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], app::lostLines(51));
        EXPECT_EQ(lines[1], "Fin del programa (código 51)");
    }
}

#ifndef _WIN32
TEST_F(TechnicianLogTest, AFullDiskLosesOnlyTheLinesThatDidNotFit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(TechnicianLog::FileName);
    // Unlike the test before, this log writes one line successfully first, so the failure strikes
    // a file already in use and the line it holds must survive.
    TechnicianLog log(path, {.retryAfterMs = 300});
    event::ended(1);
    ASSERT_TRUE(log.flush());
    const qint64 before = QFileInfo(path).size();
    {
        // The limit lasts for this block only. It leaves 40 bytes, while the 18 events with codes
        // 2 to 19 have at least 28 bytes of text each, over 500 together, so most cannot fit.
        const test::FileSizeLimit full(before + 40);
        for (int i = 2; i < 20; ++i)
            event::ended(i);
        ASSERT_TRUE(log.flush());
    }
    // The limit is lifted by now, but the log must also be past its 300 ms retry delay for the
    // next event to be written.
    QThread::msleep(400);
    event::ended(20);
    ASSERT_TRUE(log.flush());
    const QStringList lines = test::technicianLogEvents(path);
    // At least the first line, the notice of the loss and the last line. A piece of a cut line may
    // stand between them, so the notice is looked up from the end.
    ASSERT_GE(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Fin del programa (código 1)");
    // What the full disk cut short ends where it was cut; the log goes on on a line of its own.
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("Registro: ")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.back(), "Fin del programa (código 20)");
}
#endif

} // namespace lz
