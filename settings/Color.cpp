/*
 * Translates colour values to and from text through one table that both directions search from the
 * front. A value without a name goes out as hexadecimal, which strictInteger() reads back, so
 * every value survives the round trip.
 */
#include "settings/Color.h"

#include "settings/IntegerText.h"

#include <array>

namespace lz {

namespace {

// Red is the low byte, so clRed is 0x000000FF and clBlue 0x00FF0000. The count must change with
// the list: a 53rd entry would not compile, and a missing one would leave a last entry with a null
// name and value 0.
constexpr std::array<NamedColor, 52> colors = {{
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
}};

} // namespace

std::span<const NamedColor> namedColors() {
    return colors;
}

// Names are tried before numbers. A number passes through a signed integer and the cast restores
// its bits: "$FF00000F" arrives negative and becomes 0xFF00000F, the value of clBtnFace.
Color StringToColor(const QString& text) {
    for (const NamedColor& c : colors) {
        if (text.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            return c.value;
        }
    }
    return static_cast<Color>(strictInteger(text));
}

QString ColorToString(Color color) {
    for (const NamedColor& c : colors) {
        if (c.value == color) {
            return QString::fromLatin1(c.name);
        }
    }
    // The zero fill keeps eight digits: 0x00ABCDEF has no name and becomes "$00ABCDEF".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace lz
