#pragma once

#include <QString>

namespace lz {

// A set of the four font styles.
struct FontStyles {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontStyles&) const = default;
};

// Four letters for bold, italic, underline and strike-out; an upper-case "T"
// turns its style on, anything else or a missing letter leaves it off.
FontStyles StringToFontStyle(const QString& text);

// "T" for a style in the set, "F" for one that is not: always four letters.
QString FontStyleToString(const FontStyles& styles);

} // namespace lz
