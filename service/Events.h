#pragma once

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>

// What the technician's log (service/TechnicianLog.h) records, in Spanish, one
// line per event. Every line is written here, so that the guide and the tests
// read them in one place. No line ever carries a password: the sign-in's
// parameters are not an argument of any of them.
Q_DECLARE_LOGGING_CATEGORY(lzEvent)

namespace lz::app {

inline constexpr char EventCategoryName[] = "lz.evento";

// The line a log that could not write for a while leaves once it can again.
QString lostLines(quint64 count);

} // namespace lz::app

namespace lz::event {

// The program started: its version, the settings file it uses and the
// Firebird client library it loaded (or why it found none).
void started(const QString& version, const QString& settingsFile, const QString& clientLibrary);
void clientMissing(const QString& version, const QString& settingsFile, const QString& problem);

// The settings load: what it attached to, or why it stopped.
void settingsLoaded(const QString& settingsFile, const QString& company, const QString& database);
void settingsIncomplete(const QString& settingsFile, const QString& what);
void settingsFailed(const QString& settingsFile, const QString& message);
// The stored password is sealed for another Windows account or PC (a settings
// file copied here) or damaged: the kiosk asks for the sign-in.
void storedPasswordUnusable(const QString& settingsFile);

// Kinds of attach failure, as the connection manager classes them.
enum class AttachFailure { NoServer = 1, Other = 2 };
void attachFailed(const QString& database, AttachFailure failure, const QString& message);
// The first attach that worked after failures.
void attachRecovered(const QString& database, int failures, qint64 secondsDown);

// The discount procedure's install.
void discountInstalled();
void discountHeldByAnother(const QString& why);
void discountFailed(const QString& why);

// A scan whose price could not be looked up; statusCode is Firebird's, 0 when none.
// The code is named only once the lookup knew it for an article's: until then
// it may be a customer's key, which reaches no log. Such a failure is told
// without it, and the scanned code is taken out of the message too.
void lookupFailed(const QString& articleCode, long long statusCode, const QString& message);
void lookupFailedUnknownCode(const QString& scanned, long long statusCode, const QString& message);

void restarting(const QString& program);
// A settings save under systemd: the program ends and its unit starts it again.
void restartingByService();
// The run before this start ended without closing (hung: it stopped answering
// and was ended), last seen alive at `lastSeen` when known.
void previousRunUnclean(bool hung, const QDateTime& lastSeen);
void restartFailed(const QString& program, const QString& why);
// After a failed restart: the program ends, having no settings it ran on, or
// the kiosk goes on with the ones it had.
void restartAbandoned();
void restartKeptSettings();

// The scan journal's own trouble (an unwritable folder, a full disk), and its recovery.
void journalWriteFailed(const QString& file, const QString& why);
void journalWritten(const QString& file);
void journalRemoveFailed(const QString& file);
// Rows came faster than the journal's folder took them, up to the bound: the
// next ones are not kept until what waits is written.
void journalQueueFull(const QString& folder, int waiting);
void ended(int exitCode);

// What the kiosk set aside and went on without. Both also go to the standard
// error (systemd's journal), whatever the log takes.
// A picture of the slideshow it cannot show; it is skipped until the file changes.
void pictureSkipped(const QString& file, const QString& why);
// The article pictures' cache could not keep a picture (a full disk, a folder
// it may not write); the kiosk shows it anyway and fetches it again next time.
void pictureCacheWriteFailed(const QString& folder, const QString& why);
// A settings value it cannot use (not what it should be, e.g. "un número de
// segundos") and the default it takes in its place.
void settingReplaced(const QString& key, const QString& value, const QString& expected,
                     const QString& used);

// The operator's gates: a way out of the kiosk refused for a wrong password,
// a sign-in to the setup refused for a wrong user or password (how many wrong
// ones in a row, never what was typed), and a sign-in nobody finished, closed
// by itself.
void exitRefused(int wrongInARow);
void signInRefused(int wrongInARow);
// The kiosk's server was away: the operator's sign-in was checked against the
// stored one on this PC.
void signInCheckedHere();
void setupLeftAlone();

// The installed Microsip is of no version the kiosk accepts, and what in the
// settings' list of accepted versions is no version.
void microsipVersionRefused(const QString& found, const QString& accepted);
void acceptedVersionIgnored(const QString& item);

// A scale label layout of the settings that the kiosk cannot read.
void scaleLayoutRefused(const QString& problem);

// An article's picture the kiosk will not show (too large, broken, no picture
// at all): where it came from and why. The price stands without it.
void articlePictureRefused(std::int32_t articleId, const QString& code, const QString& source,
                           const QString& why);
// The pictures' own connection to the company database failed; the prices go
// on without pictures until it works again, which is said too.
void articlePicturesUnavailable(long long statusCode, const QString& why);
void articlePicturesBack();

// The search by name: its index of the articles built, or why it could not be.
void searchIndexBuilt(qsizetype articles, qint64 milliseconds);
void searchIndexFailed(long long statusCode, const QString& why);
// The company database keeps no articles' pictures (no IMAGENES_ARTICULOS with
// ARTICULO_ID and IMAGEN): none is read from it. Not trouble, many have none.
void pictureTableMissing(const QString& database);

// The spoken answers: the voice they use, or why there is none (said once;
// the kiosk prices as always); a sound device that refused them.
void speechVoice(const QString& voice);
void speechUnavailable(const QString& why);
void speechSoundFailed(const QString& why);

} // namespace lz::event
