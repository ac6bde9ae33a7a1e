/*
 * Turns the password into its stored text and back, with the prefix alone telling the two stored
 * forms apart. Encoding seals the UTF-8 bytes and wraps them in Base64 where sealing is available;
 * decoding undoes those steps in reverse, or reads an unprefixed text as plain Base64.
 */
#include "settings/StoredPassword.h"

#include "platform/AccountSecret.h"
#include "platform/Error.h"
#include "settings/Base64.h"

#include <QByteArray>

#include <string>

namespace lz {

namespace {
// The colon lies outside the Base64 alphabet, which keeps the two forms distinct.
const QString SealedPrefix = QStringLiteral("dpapi:");
} // namespace

QString encodeStoredPassword(const QString& password) {
    if (password.isEmpty() || !accountSealAvailable())
        return encodeBase64(password);
    // Kept in a named variable because the string_view below only points into it.
    const QByteArray utf8 = password.toUtf8();
    const std::optional<std::string> sealed =
        sealForAccount(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!sealed)
        throw Error("Windows no pudo proteger la contraseña para esta cuenta; no se guardó.");
    return SealedPrefix +
           QString::fromLatin1(QByteArray(sealed->data(), qsizetype(sealed->size())).toBase64());
}

std::optional<QString> decodeStoredPassword(const QString& stored) {
    if (!stored.startsWith(SealedPrefix))
        return decodeBase64(stored);
    // Strict decoding: by default Qt skips invalid characters, and a damaged text would reach the
    // unsealing as altered bytes.
    const auto bytes = QByteArray::fromBase64Encoding(stored.mid(SealedPrefix.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    const std::optional<std::string> secret = unsealForAccount(
        std::string_view(bytes.decoded.constData(), std::size_t(bytes.decoded.size())));
    if (!secret)
        return std::nullopt;
    return QString::fromUtf8(secret->data(), qsizetype(secret->size()));
}

} // namespace lz
