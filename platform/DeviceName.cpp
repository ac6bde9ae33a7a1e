#include "platform/DeviceName.h"

#include <array>

namespace lz {

namespace {

char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool sameLetters(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// Windows also counts the superscript digits ¹ ² ³ as a port's number.
bool portDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

} // namespace

bool isWindowsDeviceName(std::u16string_view name) {
    // What comes after the first dot is an extension, which does not matter.
    name = name.substr(0, name.find(u'.'));
    while (!name.empty() && name.back() == u' ')
        name.remove_suffix(1);
    static constexpr std::array<std::u16string_view, 4> plain{u"CON", u"PRN", u"AUX", u"NUL"};
    for (const std::u16string_view device : plain)
        if (sameLetters(name, device))
            return true;
    return name.size() == 4 &&
           (sameLetters(name.substr(0, 3), u"COM") || sameLetters(name.substr(0, 3), u"LPT")) &&
           portDigit(name[3]);
}

} // namespace lz
