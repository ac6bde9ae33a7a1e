#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace lz {

// The kiosk stands among customers, and whatever a scanner or a touch can do a
// customer can do. What only the operator may do (leave the kiosk, change its
// settings) waits for the password of the Microsip user the settings keep.

// The sign-in the kiosk started with: what its settings file held when the
// program started. A file removed or changed while it runs changes nothing
// here: only a save, and the restart after it, brings other settings in.
struct StartingSettings {
    QString usuario; // decoded
    QString passw;   // decoded
    QString conexion;
    QString db;
    QString dbm;
    QString empresa;
};

// Reads the settings file at ArchivoConfig into what the kiosk started with;
// none when it does not exist (a first run). The start sequence calls it once.
void rememberStartingSettings();
// What rememberStartingSettings() found; read once at the first call if it was
// never called.
const std::optional<StartingSettings>& startingSettings();
// Forgets them, for the next rememberStartingSettings() (tests).
void forgetStartingSettings();

// A kiosk that started with a settings file has been set up: its operator
// signs in. Before that (the first run) there is nothing to protect.
bool hasSettings();

// Equal texts, compared in a time that does not tell how much of a guess was right.
bool secretsEqual(const QString& typed, const QString& stored);

// The typed user and password are the stored ones (the user as the kiosk
// attaches with it), compared in constant time; nothing typed is never right.
bool matchesStoredSignIn(const QString& usuario, const QString& passw);

// Wrong passwords at the close corner and the sign-in, for the whole process:
// after the third one each next try waits longer (5 s, then 30 s, then 5
// minutes), so that guessing at the kiosk takes days, not minutes.
class SecretThrottle {
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    explicit SecretThrottle(Clock clock = {});

    // How many seconds are left before the next try counts; none when it may go now.
    std::optional<int> secondsToWait() const;
    void failed();
    void succeeded();
    int failures() const { return m_failures; }
    void setClock(Clock clock);

private:
    Clock m_clock;
    int m_failures = 0;
    std::chrono::milliseconds m_until{0};
};

SecretThrottle& operatorThrottle();

// What the operator is told while a try has to wait.
QString waitBeforeTryingText(int seconds);

// The close corner: on a kiosk set up, the stored password typed again (no
// server needed); a wrong one, Esc or 30 s without a key keep it pricing. On a
// first run, the plain question.
bool operatorAllowsExit();

inline constexpr int ExitPromptIdleMs = 30'000;

} // namespace lz
