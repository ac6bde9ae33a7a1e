#include "settings/StoredPassword.h"
#include "platform/AccountSecret.h"
#include "platform/Error.h"
#include "settings/Base64.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#ifdef _WIN32
#include <windows.h>

#include <dpapi.h>
#endif

namespace lz {
namespace {

const QString Sealed = QStringLiteral("dpapi:");

TEST(StoredPassword, RoundTripsSealedWhereTheSystemSealsAndBase64Elsewhere) {
    const QString passwords[] = {QStringLiteral("masterkey"),
                                 QStringLiteral("ñáñáñáñáñáñáñáñáñáñáñáñáñáñáñáñ"),
                                 QStringLiteral(" con blancos "), QStringLiteral("=dpapi:")};
    for (const QString& password : passwords) {
        const QString stored = encodeStoredPassword(password);
        EXPECT_EQ(decodeStoredPassword(stored), password) << stored.toStdString();
        EXPECT_FALSE(stored.contains(u'\r') || stored.contains(u'\n'));
        EXPECT_LE(stored.size(), 2047) << "more than a reader of the file sees";
        if (accountSealAvailable()) {
            EXPECT_TRUE(stored.startsWith(Sealed)) << stored.toStdString();
            EXPECT_NE(decodeBase64(stored), password);
            EXPECT_NE(decodeBase64(stored.mid(Sealed.size())), password);
            EXPECT_FALSE(stored.contains(QStringLiteral("masterkey")));
        } else {
            EXPECT_EQ(stored, encodeBase64(password));
        }
    }
    // Nothing to seal: empty stays empty, and reads as an empty password.
    EXPECT_EQ(encodeStoredPassword(QString()), QString());
    EXPECT_EQ(decodeStoredPassword(QString()), QString());
}

TEST(StoredPassword, AnOlderBase64PasswordStillReads) {
    // As the files written before the seal hold it, an older encoder's line
    // break included.
    for (const QString& password : {QStringLiteral("masterkey"), QStringLiteral("clave ñ")})
        EXPECT_EQ(decodeStoredPassword(encodeBase64(password)), password);
    EXPECT_EQ(decodeStoredPassword(QStringLiteral("bWFzdGVy\r\na2V5")),
              QStringLiteral("masterkey"));
}

// The bytes after the prefix of a sealed password, and that text made again
// from changed bytes.
QByteArray sealedBytes(const QString& stored) {
    return QByteArray::fromBase64(stored.mid(Sealed.size()).toLatin1());
}
QString storedFrom(const QByteArray& bytes) {
    return Sealed + QString::fromLatin1(bytes.toBase64());
}

#ifdef _WIN32
// Sealed for this account, but by another program (other entropy).
QString sealedByAnotherProgram(const QString& password) {
    QByteArray utf8 = password.toUtf8();
    DATA_BLOB in{DWORD(utf8.size()), reinterpret_cast<BYTE*>(utf8.data())};
    DATA_BLOB out{};
    EXPECT_TRUE(CryptProtectData(&in, L"otro", nullptr, nullptr, nullptr, 0, &out));
    const QByteArray blob(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    LocalFree(out.pbData);
    return storedFrom(blob);
}
#endif

// A sealed password this account cannot open gives no password at all, never
// the sealed text or its Base64 taken for one.
TEST(StoredPassword, ASealThatDoesNotOpenHereGivesNoPassword) {
    struct Case {
        const char* name;
        std::function<QString()> stored;
        bool needsSeal;
    };
    const QString password = QStringLiteral("masterkey");
    const Case cases[] = {
        {"nothing after the prefix", [] { return Sealed; }, false},
        {"no Base64 after the prefix", [] { return Sealed + QStringLiteral("***"); }, false},
        {"bytes no system sealed", [&] { return storedFrom(password.toUtf8()); }, false},
        // The seal's last bytes are its signature, which every implementation
        // checks (Wine's passes some header bytes unread).
        {"a byte of the seal changed",
         [&] {
             QByteArray b = sealedBytes(encodeStoredPassword(password));
             b[b.size() - 1] = char(b[b.size() - 1] ^ 0x5a);
             return storedFrom(b);
         },
         true},
        {"the seal cut short",
         [&] {
             const QByteArray b = sealedBytes(encodeStoredPassword(password));
             return storedFrom(b.left(b.size() - 16));
         },
         true},
#ifdef _WIN32
        {"sealed by another program", [&] { return sealedByAnotherProgram(password); }, true},
#endif
    };
    for (const Case& c : cases) {
        if (c.needsSeal && !accountSealAvailable())
            continue;
        EXPECT_EQ(decodeStoredPassword(c.stored()), std::nullopt) << c.name;
    }
}

} // namespace
} // namespace lz
