#pragma once

#include <QString>

namespace lz {

// The kiosk stands among customers, and whatever a scanner or a touch can do a
// customer can do. What only the operator may do (leave the kiosk, change its
// settings) waits for the password of the Microsip user the settings keep.

// A kiosk with a settings file has been set up: its operator signs in. Before
// that (the first run) there is nothing to protect.
bool hasSettings();

// Equal texts, compared in a time that does not tell how much of a guess was right.
bool secretsEqual(const QString& typed, const QString& stored);

// The close corner: on a kiosk set up, the stored password typed again (no
// server needed); a wrong one, Esc or 30 s without a key keep it pricing. On a
// first run, the plain question.
bool operatorAllowsExit();

inline constexpr int ExitPromptIdleMs = 30'000;

} // namespace lz
