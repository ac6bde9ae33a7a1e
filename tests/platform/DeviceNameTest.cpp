/*
 * Checks isWindowsDeviceName against a table that pairs names with the expected answer: what
 * counts is the part before the first dot, less its trailing blanks, so "COM1 . jpg" is judged as
 * COM1, while a leading blank makes the name a plain file's.
 */
#include "platform/DeviceName.h"

#include <gtest/gtest.h>

namespace lz {
namespace {

TEST(WindowsDeviceName, IsKnownInAnyCaseWithAnyExtensionAndTrailingBlanksOrDots) {
    struct Case {
        const char16_t* name;
        bool device;
    };
    const Case cases[] = {
        {u"CON", true},
        {u"nul", true},
        {u"Prn", true},
        {u"aux", true},
        {u"COM1", true},
        {u"com9", true},
        {u"COM0", true},
        {u"Lpt1", true},
        {u"LPT9", true},
        {u"COM\u00B9", true},
        {u"nul.jpg", true},
        {u"CON.tar.gz", true},
        {u"con ", true},
        {u"NUL .png", true},
        {u"aux...", true},
        {u"COM1 . jpg", true},
        // Names that only look alike are files.
        {u"CONSOLA", false},
        {u"NULO.jpg", false},
        {u"COM10", false},
        {u"LPT", false},
        {u"COMA", false},
        {u" CON", false},
        {u"X-CON", false},
        {u"7501", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        const std::u16string_view name(c.name);
        std::string shown;
        for (const char16_t u : name)
            shown += u < 0x80 ? static_cast<char>(u) : '?';
        SCOPED_TRACE(shown);
        EXPECT_EQ(isWindowsDeviceName(name), c.device);
    }
}

} // namespace
} // namespace lz
