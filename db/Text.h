#pragma once

#include <QByteArray>
#include <QString>

namespace lz::db {

// Microsip keeps Spanish text in the single-byte Windows-1252 code page, and our
// connections ask Firebird for the stored bytes unchanged (lc_ctype NONE).
QString fromWin1252(const char* data, qsizetype size);
inline QString fromWin1252(const QByteArray& bytes) { return fromWin1252(bytes.data(), bytes.size()); }
// Characters that have no Windows-1252 byte become '?'.
QByteArray toWin1252(const QString& text);
// Whether every character of the text has a Windows-1252 byte.
bool fitsWin1252(const QString& text);

// The text without the blanks at its end.
QString withoutTrailingBlanks(QString text);

} // namespace lz::db
