#include "kiosk/MoneyText.h"

#include <gtest/gtest.h>

#include <limits>

namespace lz {
namespace {

const QLocale Us(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

TEST(MoneyText, RoundsCentsToEvenAndGroupsThousands) {
    const struct {
        std::int64_t count;
        const char* us;
        const char* german;
    } cases[] = {
        {0, "0.00", "0,00"},
        {104400, "10.44", "10,44"},
        {134850, "13.48", "13,48"}, // half a cent, down to the even cent
        {134950, "13.50", "13,50"}, // half a cent, up to the even cent
        {134851, "13.49", "13,49"},
        {12345000, "1,234.50", "1.234,50"},
        {12000000, "1,200.00", "1.200,00"},
        {-104400, "-10.44", "-10,44"},
        {-12345000, "-1,234.50", "-1.234,50"},
        {-49, "0.00", "0,00"}, // rounds to nothing: no sign
        {123456789012345, "12,345,678,901.23", "12.345.678.901,23"},
        {std::numeric_limits<std::int64_t>::min(), "-922,337,203,685,477.58",
         "-922.337.203.685.477,58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(QString::fromLatin1(c.us), moneyText(Money::fromCount(c.count), Us));
        EXPECT_EQ(QString::fromLatin1(c.german), moneyText(Money::fromCount(c.count), German));
    }
}

} // namespace
} // namespace lz
