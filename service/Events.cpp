/*
 * Turns what happens in the kiosk into one Spanish sentence per event and sends it through Qt's
 * logging under a category of its own. The event functions keep no state: each fills a template
 * with its arguments and hands the text to line() at information level or to trouble() at warning
 * level. That choice decides how far the text travels: TechnicianLog's message handler queues both
 * for its file, but by default passes only the warnings on to the handler before it. lostLines()
 * alone logs nothing and just returns its text, because the log's own writer puts it in the file.
 */
#include "service/Events.h"

// Information and above are on by default, debug is off. The name must stay the shared constant:
// TechnicianLog's handler compares the category with it to tell events from other messages.
Q_LOGGING_CATEGORY(lzEvent, lz::app::EventCategoryName, QtInfoMsg)

namespace lz::app {

// Called on the log's writer thread, which writes the text ahead of the next batch that gets
// through. It must not log by itself: that would queue one more line in the log being repaired.
// With 12 lines dropped it reads "Registro: 12 líneas no se pudieron escribir…".
QString lostLines(quint64 count) {
    return QStringLiteral("Registro: %1 líneas no se pudieron escribir (disco lleno o carpeta sin "
                          "permiso de escritura)")
        .arg(count);
}

} // namespace lz::app

namespace lz::event {

namespace {

// noquote() keeps QDebug from putting the text in quotes and escaping what it holds, such as the
// quotes in a server's message. Line breaks may stay in: the log's formatLine() turns them into
// spaces.
void line(const QString& text) {
    qCInfo(lzEvent).noquote() << text;
}

// Trouble the program goes on through; at warning level, so that a rule that
// hides the information lines still lets it through, and the technician's log
// passes it on to the standard error too (service/TechnicianLog.h).
void trouble(const QString& text) {
    qCWarning(lzEvent).noquote() << text;
}

// Zero means there is no status and gives an empty text. The leading space belongs to the result,
// so templates put its placeholder right against the word before it: 42 gives "código «A1» (error
// 42): …", 0 gives "código «A1»: …".
QString statusText(long long statusCode) {
    return statusCode ? QStringLiteral(" (error %1)").arg(statusCode) : QString();
}

// Keeps an empty value from leaving a hole in the sentence, as in "empresa , base de datos".
QString orNone(const QString& text) {
    return text.isEmpty() ? QStringLiteral("(ninguno)") : text;
}

} // namespace

// The three texts go in with one arg() call, which replaces in a single pass: a path that itself
// holds "%2" stays as it is, where chained calls would fill it in. To reach the technician's file,
// this must run after the TechnicianLog is constructed.
void started(const QString& version, const QString& settingsFile, const QString& clientLibrary) {
    line(QStringLiteral("Inicio: versión %1; configuración: %2; cliente de Firebird: %3")
             .arg(version, settingsFile, clientLibrary));
}

void clientMissing(const QString& version, const QString& settingsFile, const QString& problem) {
    line(QStringLiteral("Inicio: versión %1; configuración: %2; sin cliente de Firebird: %3")
             .arg(version, settingsFile, problem));
}

// Only the company may be empty here and is then shown as "(ninguno)"; the database is written as
// given.
void settingsLoaded(const QString& settingsFile, const QString& company, const QString& database) {
    line(QStringLiteral("Configuración cargada de %1: empresa %2, base de datos %3")
             .arg(settingsFile, orNone(company), database));
}

void settingsIncomplete(const QString& settingsFile, const QString& what) {
    line(QStringLiteral("Configuración incompleta en %1: %2; se abre la configuración")
             .arg(settingsFile, what));
}

void settingsFailed(const QString& settingsFile, const QString& message) {
    line(QStringLiteral("Configuración no cargada de %1: %2").arg(settingsFile, message));
}

void storedPasswordUnusable(const QString& settingsFile) {
    line(QStringLiteral("La contraseña guardada en %1 no se puede leer con esta cuenta de Windows "
                        "(el archivo viene de otra computadora o de otra cuenta, o está dañado); "
                        "se abre la configuración para iniciar sesión de nuevo")
             .arg(settingsFile));
}

// The class numbers in the text repeat the values of AttachFailure by hand. Whatever is not
// NoServer is told as class 2, so a new enumerator needs its own case here.
void attachFailed(const QString& database, AttachFailure failure, const QString& message) {
    const QString kind = failure == AttachFailure::NoServer
                             ? QStringLiteral("clase 1, el servidor no responde")
                             : QStringLiteral("clase 2, otro error");
    line(QStringLiteral("Conexión fallida a %1 (%2): %3").arg(database, kind, message));
}

// With 3 failures over 45 seconds the line ends in "tras 3 intentos fallidos en 45 s".
void attachRecovered(const QString& database, int failures, qint64 secondsDown) {
    line(QStringLiteral("Conexión recuperada a %1 tras %2 intentos fallidos en %3 s")
             .arg(database)
             .arg(failures)
             .arg(secondsDown));
}

void discountInstalled() {
    line(QStringLiteral("Procedimiento de descuentos QUELVARA_GET_DSCTO_ART instalado"));
}

// Stays at information level, as the prices go on with the program's own procedure.
void discountHeldByAnother(const QString& why) {
    line(QStringLiteral("Procedimiento de descuentos QUELVARA_GET_DSCTO_ART: la base tiene otro "
                        "y no se pudo reemplazar; los precios usan el propio del programa: %1")
             .arg(why));
}

void discountFailed(const QString& why) {
    line(QStringLiteral("Procedimiento de descuentos QUELVARA_GET_DSCTO_ART no instalado: %1")
             .arg(why));
}

void lookupFailed(const QString& articleCode, long long statusCode, const QString& message) {
    line(QStringLiteral("Consulta fallida del código «%1»%2: %3")
             .arg(articleCode, statusText(statusCode), message));
}

// Takes the scanned code only to remove it from the message; it must never become an argument of
// the template.
void lookupFailedUnknownCode(const QString& scanned, long long statusCode, const QString& message) {
    // Works on a copy, since every exact occurrence is replaced: scanned "12345" turns "bad value
    // 12345" into "bad value …". The length test below also keeps an empty code out, for which
    // replace() would put an ellipsis before every character.
    QString said = message;
    // A server may quote a value it could not use. Shorter runs turn up by
    // chance in any message, and hiding them would only garble it.
    if (scanned.size() >= 3)
        said.replace(scanned, QStringLiteral("…"));
    line(QStringLiteral("Consulta fallida de un código aún sin identificar (no se anota: podría "
                        "ser la clave de un cliente)%1: %2")
             .arg(statusText(statusCode), said));
}

void restarting(const QString& program) {
    line(QStringLiteral("Reinicio: se inicia de nuevo %1").arg(program));
}

void restartingByService() {
    line(QStringLiteral("Reinicio: el programa se cierra y el servicio lo inicia de nuevo"));
}

// An invalid lastSeen drops the whole parenthesis. The time has its placeholder filled before it
// is joined to the sentence, and shows hours and minutes without the date. Hung and last seen at
// 14:05 gives "El kiosco anterior dejó de responder (visto por última vez a las 14:05); se inició
// de nuevo."
void previousRunUnclean(bool hung, const QDateTime& lastSeen) {
    const QString seen = lastSeen.isValid() ? QStringLiteral(" (visto por última vez a las %1)")
                                                  .arg(lastSeen.toString(QStringLiteral("HH:mm")))
                                            : QString();
    line(QStringLiteral("El kiosco anterior %1%2; se inició de nuevo.")
             .arg(hung ? QStringLiteral("dejó de responder")
                       : QStringLiteral("terminó sin cerrarse"),
                  seen));
}

void restartFailed(const QString& program, const QString& why) {
    line(QStringLiteral("Reinicio fallido: no se pudo iniciar %1: %2").arg(program, why));
}

void restartAbandoned() {
    line(QStringLiteral("El programa se cierra: no tiene una configuración con la que seguir."));
}

void restartKeptSettings() {
    line(QStringLiteral("El kiosco sigue con la configuración que tenía; la nueva se usará al "
                        "iniciarlo de nuevo."));
}

void speechVoice(const QString& voice) {
    line(QStringLiteral("Respuestas habladas con la voz %1.").arg(voice));
}

// The template adds no full stop after the reason, so `why` must be a sentence that brings its
// own.
void speechUnavailable(const QString& why) {
    trouble(QStringLiteral("La voz no está disponible: %1 El kiosco muestra los precios sin "
                           "hablarlos.")
                .arg(why));
}

// Here the template closes the sentence, so `why` comes without a full stop, unlike in
// speechUnavailable().
void speechSoundFailed(const QString& why) {
    trouble(QStringLiteral("La voz no se pudo oír: %1.").arg(why));
}

void journalWriteFailed(const QString& file, const QString& why) {
    trouble(QStringLiteral("No se pudo escribir el registro de consultas %1: %2. "
                           "El kiosco sigue dando precios.")
                .arg(file, why));
}

// Information level, unlike journalWriteFailed(): by default the recovery shows in the
// technician's log but not on the standard error.
void journalWritten(const QString& file) {
    line(QStringLiteral("El registro de consultas se escribe de nuevo en %1.").arg(file));
}

void journalRemoveFailed(const QString& file) {
    trouble(QStringLiteral("No se pudo borrar el registro de consultas viejo %1.").arg(file));
}

// `waiting` is the number of rows still queued, not of those lost.
void journalQueueFull(const QString& folder, int waiting) {
    trouble(QStringLiteral("El registro de consultas en %1 no alcanza a escribirse: %2 consultas "
                           "esperan y las siguientes no se registran hasta que se escriban. "
                           "El kiosco sigue dando precios.")
                .arg(folder)
                .arg(waiting));
}

// Must run before the TechnicianLog is destroyed: its destructor gives messages back to the
// earlier handler, and the line would miss the file.
void ended(int exitCode) {
    line(QStringLiteral("Fin del programa (código %1)").arg(exitCode));
}

// `why` must end in its own full stop, as another sentence follows it directly.
void pictureSkipped(const QString& file, const QString& why) {
    trouble(QStringLiteral("No se puede mostrar la imagen «%1» de la presentación: %2 Se omite "
                           "mientras el archivo no cambie.")
                .arg(file, why));
}

void pictureCacheWriteFailed(const QString& folder, const QString& why) {
    trouble(QStringLiteral("No se pudo guardar en la caché de imágenes %1: %2. Las imágenes se "
                           "muestran igual y se vuelven a leer de su origen.")
                .arg(folder, why));
}

// `expected` completes "no es", so it needs its article: value "abc", expected "un número de
// segundos" and used "30" read "«abc» no es un número de segundos; se usa el valor predeterminado,
// 30." The value is logged as it stands, so a key that holds a secret must not be reported through
// here.
void settingReplaced(const QString& key, const QString& value, const QString& expected,
                     const QString& used) {
    trouble(QStringLiteral("Configuración: %1=«%2» no es %3; se usa el valor predeterminado, %4.")
                .arg(key, value, expected, used));
}

// Takes only the count, so the typed password cannot reach the log from here; signInRefused() does
// the same.
void exitRefused(int wrongInARow) {
    line(QStringLiteral("Se pidió salir del kiosco con una contraseña equivocada (%1 seguidas); el "
                        "kiosco sigue dando precios.")
             .arg(wrongInARow));
}

void signInRefused(int wrongInARow) {
    line(QStringLiteral("Se intentó entrar a la configuración con un usuario o una contraseña "
                        "equivocados (%1 seguidos); el kiosco sigue dando precios.")
             .arg(wrongInARow));
}

void signInCheckedHere() {
    line(QStringLiteral("El servidor del kiosco no respondió: la entrada a la configuración se "
                        "comprobó con la contraseña guardada en este equipo."));
}

void setupLeftAlone() {
    line(QStringLiteral("La entrada a la configuración quedó sin usar y se cerró sola; el kiosco "
                        "sigue dando precios."));
}

// An empty `found` stands for a version that could not be read and is told as such, still with the
// accepted list.
void microsipVersionRefused(const QString& found, const QString& accepted) {
    trouble(QStringLiteral("La versión de Microsip %1 no es de las aceptadas (%2); el kiosco no da "
                           "precios. Si ya se comprobó con esa versión, agréguela a la clave "
                           "VersionesMicrosip de la configuración.")
                .arg(found.isEmpty() ? QStringLiteral("(no se pudo leer)") : found, accepted));
}

void acceptedVersionIgnored(const QString& item) {
    trouble(QStringLiteral("«%1» en la clave VersionesMicrosip no es una versión de Microsip "
                           "(se escriben los tres primeros dígitos, como 722 o 7.22); se "
                           "ignoró.")
                .arg(item));
}

// `problem` opens the line and must be a complete sentence with its full stop; the text added
// starts with the space that parts the two.
void scaleLayoutRefused(const QString& problem) {
    trouble(problem + QStringLiteral(" Las etiquetas de esa báscula se buscan como cualquier "
                                     "código."));
}

void articlePictureRefused(std::int32_t articleId, const QString& code, const QString& source,
                           const QString& why) {
    trouble(QStringLiteral("No se muestra la foto del artículo %1 (código %2) tomada de %3: %4")
                .arg(articleId)
                .arg(code, source, why));
}

// The status goes right after "datos" and vanishes when it is 0. The template puts the full stop
// after `why`.
void articlePicturesUnavailable(long long statusCode, const QString& why) {
    trouble(QStringLiteral("Las fotos de los artículos no se pueden leer de la base de datos%1: "
                           "%2. Los precios se siguen mostrando, sin foto.")
                .arg(statusText(statusCode), why));
}

// Pairs with articlePicturesUnavailable() but at information level, so by default the standard
// error shows the failure and not this recovery.
void articlePicturesBack() {
    line(QStringLiteral("Las fotos de los artículos se leen de nuevo de la base de datos."));
}

void searchIndexBuilt(qsizetype articles, qint64 milliseconds) {
    line(QStringLiteral("Búsqueda por nombre: %1 artículos a la venta, leídos en %2 ms.")
             .arg(articles)
             .arg(milliseconds));
}

// A warning, while searchIndexBuilt() is information. The promise to try again is only text:
// nothing here schedules it, so the caller must keep it true.
void searchIndexFailed(long long statusCode, const QString& why) {
    trouble(QStringLiteral("Búsqueda por nombre: no se pudieron leer los artículos%1: %2. Se "
                           "vuelve a intentar en unos minutos.")
                .arg(statusText(statusCode), why));
}

void pictureTableMissing(const QString& database) {
    line(QStringLiteral("Imágenes de artículos: la base de datos %1 no tiene la tabla "
                        "IMAGENES_ARTICULOS con ARTICULO_ID e IMAGEN; no se leen imágenes de ella.")
             .arg(database));
}

} // namespace lz::event
