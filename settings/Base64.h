#pragma once

#include <QString>

namespace lz {

// Base64 (standard alphabet, "=" fill) of the text's UTF-8 bytes, on one line:
// an INI value cannot hold a line break.
QString encodeBase64(const QString& text);

// Skips every character outside the alphabet (line breaks of older files
// included) and reads the bytes as UTF-8. Never fails.
QString decodeBase64(const QString& text);

} // namespace lz
