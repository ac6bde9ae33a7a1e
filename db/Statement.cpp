/*
 * Runs SQL text on a Firebird attachment and turns the current row's message buffer into Qt and
 * C++ values. The SQL lines are joined, given positional markers and encoded, then the connection
 * supplies a prepared handle and the column layout is cached for later reads. Execution builds an
 * input message from the stored QVariants and either opens a cursor and fetches the first row, or
 * runs the statement once; both ways fill m_row. A Field holds no data of its own: it reads m_row
 * through Statement::current, so its answer changes with the current row. Several statements may
 * share one prepared handle, and the connection records which of them has a cursor open on it.
 */
#include "db/Statement.h"

#include "db/Client.h"
#include "db/Connection.h"
#include "db/Decimal.h"
#include "db/Text.h"
#include "db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace lz::db {

using namespace Firebird;

namespace {

constexpr unsigned CharsetUtf8 = 4;
constexpr unsigned CharsetNone = 0;
constexpr int IscDateOffset = 2400001; // ISC_DATE 0 is 1858-11-17
constexpr int BlobIdType = -1;         // a BlobId parameter; no Qt type id is negative

lz::Error conversionError(const QString& text, const char* what) {
    return usageError(
        QStringLiteral("«%1» no es un valor %2 válido.").arg(text, QString::fromUtf8(what)));
}

// These are the types that carry a decimal scale, so a NUMERIC column stored as an integer passes
// here too.
bool isInteger(unsigned type) {
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

// Copies the bytes instead of casting the pointer, because a position inside a byte buffer
// promises neither alignment nor an object of type T.
template <typename T> T readAs(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes raw * 10^scale exactly, with no floating point. For raw -5 and scale -2 the magnitude 5
// is padded to "005", the point goes in at 3 - 2 = 1, and the sign makes it "-0.05".
QString decimalText(std::int64_t raw, int scale) {
    if (scale >= 0)
        return QString::number(
            static_cast<long long>(raw * static_cast<std::int64_t>(pow10i(scale))));
    const bool negative = raw < 0;
    // Unsigned subtraction gives the magnitude even of the smallest int64, whose negation does not
    // fit the signed type.
    const unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(raw)
                                            : static_cast<unsigned long long>(raw);
    // At least one digit more than the decimals, so there is always one before the point.
    QString digits = QString::number(mag).rightJustified(-scale + 1, u'0');
    digits.insert(digits.size() + scale, u'.');
    return negative ? u'-' + digits : digits;
}

// Parses "[-+]digits[.digits]" exactly into a count of 10^-decimals.
bool parseDecimal(const QString& text, int decimals, std::int64_t& out) {
    // With decimals 2, "-1.225" becomes value 1225 and scale 3; 1225 / 10 is a tie that rounds to
    // the even 122, and the sign gives -122. On failure out is left untouched.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    // Wider than the result, so that extra fraction digits can be collected first and rounded once
    // at the end.
    __int128 value = 0;
    int fraction = -1; // digits after the point, -1 before it
    bool any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // A second point does not match here and is rejected by the digit test below.
        if (c == u'.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        // isDigit also accepts the digits of other scripts; the upper bound leaves only 0 to 9.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        // Tested before multiplying: a value of at most 10^30 grows to at most 10^31 + 9, well
        // inside 128 bits.
        if (value > pow10i(30))
            return false;
        value = value * 10 + (c.unicode() - '0');
        any = true;
        if (fraction >= 0)
            ++fraction;
    }
    // Rejects "", "-" and "." while "5." and ".5" pass.
    if (!any)
        return false;
    const int scale = fraction < 0 ? 0 : fraction;
    __int128 scaled = scale <= decimals ? value * pow10i(decimals - scale)
                                        : roundDivEven(value, pow10i(scale - decimals));
    if (negative)
        scaled = -scaled;
    // The sign is already applied, so the smallest int64 is accepted although its magnitude
    // exceeds the largest.
    if (scaled > std::numeric_limits<std::int64_t>::max() ||
        scaled < std::numeric_limits<std::int64_t>::min())
        return false;
    out = static_cast<std::int64_t>(scaled);
    return true;
}

} // namespace

// ---------------------------------------------------------------- Field

bool Field::isNull() const {
    // Also true when no row is current; an index out of range throws instead.
    return m_statement.current(m_index) == nullptr;
}

// Formats the value by its column type. Null gives a null QString, and a type without a case, such
// as a BLOB, throws.
QString Field::asString() const {
    const auto* col = m_statement.current(m_index);
    if (!col)
        return {};
    const unsigned char* p = m_statement.m_row.data() + col->offset;
    auto decode = [&](const char* data, qsizetype size) {
        // Any character set other than UTF-8 is decoded as Windows-1252, the encoding in which
        // updateText and buildInput send text.
        return col->charset == CharsetUtf8 ? QString::fromUtf8(data, size)
                                           : fromWin1252(data, size);
    };
    switch (col->type) {
    case SQL_TEXT: {
        // Fixed-length text has no length prefix, so the whole column is decoded, padding
        // included.
        const QString s = decode(reinterpret_cast<const char*>(p), col->length);
        return m_statement.m_trimChar ? withoutTrailingBlanks(s) : s;
    }
    case SQL_VARYING: {
        // A two-byte length comes before the text; bytes past that length are not part of the
        // value.
        const auto len = readAs<unsigned short>(p);
        return decode(reinterpret_cast<const char*>(p + 2), len);
    }
    case SQL_SHORT:
        return decimalText(readAs<std::int16_t>(p), col->scale);
    case SQL_LONG:
        return decimalText(readAs<std::int32_t>(p), col->scale);
    case SQL_INT64:
        return decimalText(readAs<std::int64_t>(p), col->scale);
    case SQL_FLOAT:
        // Limiting the significant digits, 7 here and 15 for a double, prints 0.1 as "0.1" without
        // its binary tail.
        return QString::number(readAs<float>(p), 'g', 7);
    case SQL_DOUBLE:
        return QString::number(readAs<double>(p), 'g', 15);
    case SQL_TYPE_DATE:
        return QDate::fromJulianDay(readAs<ISC_DATE>(p) + IscDateOffset).toString(Qt::ISODate);
    case SQL_TYPE_TIME:
        // ISC_TIME counts ten-thousandths of a second, so noon is 432000000 and becomes 43200000
        // ms.
        return QTime::fromMSecsSinceStartOfDay(int(readAs<ISC_TIME>(p) / 10)).toString(Qt::ISODate);
    case SQL_TIMESTAMP: {
        const auto ts = readAs<ISC_TIMESTAMP>(p);
        // The format is spelled out because Qt's ISO form puts a "T" between date and time.
        // Fractions of a second are dropped.
        return QDateTime(QDate::fromJulianDay(ts.timestamp_date + IscDateOffset),
                         QTime::fromMSecsSinceStartOfDay(int(ts.timestamp_time / 10)))
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case SQL_BOOLEAN:
        return readAs<FB_BOOLEAN>(p) ? QStringLiteral("True") : QStringLiteral("False");
    default:
        throw usageError(QStringLiteral("El tipo de campo %1 no está soportado.").arg(col->type));
    }
}

// Decimals are rounded, not cut off: 2.5 gives 2 and 3.5 gives 4.
std::int64_t Field::asInt64() const {
    return asScaled(0);
}

// A value outside 32 bits throws rather than wrapping.
std::int32_t Field::asInt() const {
    const std::int64_t v = asInt64();
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        throw conversionError(QString::number(v), "entero");
    return static_cast<std::int32_t>(v);
}

double Field::asDouble() const {
    const auto* col = m_statement.current(m_index);
    if (!col)
        return 0.0;
    const unsigned char* p = m_statement.m_row.data() + col->offset;
    switch (col->type) {
    case SQL_FLOAT:
        return readAs<float>(p);
    case SQL_DOUBLE:
        return readAs<double>(p);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const double raw = col->type == SQL_SHORT  ? readAs<std::int16_t>(p)
                           : col->type == SQL_LONG ? readAs<std::int32_t>(p)
                                                   : double(readAs<std::int64_t>(p));
        // Powers of ten such as 100 are exact in a double while 0.01 is not, so a negative scale
        // divides: raw 123 with scale -2 gives the double nearest to 1.23.
        return col->scale >= 0 ? raw * std::pow(10.0, col->scale)
                               : raw / std::pow(10.0, -col->scale);
    }
    default: {
        // Text columns are parsed here. Dates, times and booleans also arrive and fail, since
        // their text is not a number.
        const QString text = asString().trimmed();
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            throw conversionError(text, "de coma flotante");
        return v;
    }
    }
}

// Integer and text columns are converted without floating point, so money amounts stay exact; only
// FLOAT and DOUBLE columns go through a double.
std::int64_t Field::asScaled(int decimals) const {
    const auto* col = m_statement.current(m_index);
    if (!col)
        return 0;
    const unsigned char* p = m_statement.m_row.data() + col->offset;
    if (isInteger(col->type)) {
        const std::int64_t raw = col->type == SQL_SHORT  ? readAs<std::int16_t>(p)
                                 : col->type == SQL_LONG ? readAs<std::int32_t>(p)
                                                         : readAs<std::int64_t>(p);
        // For 1.2345 stored as raw 12345 with scale -4, asking for 2 decimals gives shift -2, and
        // 12345 / 100 rounds to 123.
        const int shift = col->scale + decimals; // value = raw * 10^scale
        // Multiplying in 128 bits lets the range test below see a result too large for 64.
        const __int128 v =
            shift >= 0 ? __int128(raw) * pow10i(shift) : roundDivEven(raw, pow10i(-shift));
        if (v > std::numeric_limits<std::int64_t>::max() ||
            v < std::numeric_limits<std::int64_t>::min())
            throw conversionError(asString(), "entero");
        return static_cast<std::int64_t>(v);
    }
    if (col->type == SQL_FLOAT || col->type == SQL_DOUBLE) {
        // nearbyint follows the current rounding mode, which by default sends ties to even like
        // the integer path.
        const double v = std::nearbyint(asDouble() * std::pow(10.0, decimals));
        // Written as a negated "less than" so that NaN fails as well as infinity. The limit lies
        // just under the int64 maximum, which keeps the cast defined.
        if (!(std::fabs(v) < 9.2e18))
            throw conversionError(asString(), "entero");
        return static_cast<std::int64_t>(v);
    }
    if (col->type == SQL_TEXT || col->type == SQL_VARYING) {
        // Empty or blank text is a conversion error here, whereas null has already returned 0.
        const QString text = asString();
        std::int64_t out = 0;
        if (!parseDecimal(text, decimals, out))
            throw conversionError(text.trimmed(), decimals == 0 ? "entero" : "numérico");
        return out;
    }
    throw conversionError(asString(), "numérico");
}

BlobId Field::asBlobId() const {
    const auto* col = m_statement.current(m_index);
    if (!col)
        return {};
    if (col->type != SQL_BLOB)
        throw usageError(QStringLiteral("El campo «%1» no es un BLOB.").arg(col->name));
    return BlobId::fromBytes(m_statement.m_row.data() + col->offset);
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection& connection, Transaction& transaction)
    : m_connection(connection), m_transaction(transaction) {
    // Undone in the destructor, which uses both the connection and the transaction; both must
    // therefore outlive the statement.
    m_transaction.registerStatement(this);
}

Statement::~Statement() {
    // Goes first because closing the cursor still needs m_stmt and the connection. Without a
    // connection only the local references are dropped.
    dropCursor(m_connection.connected());
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    m_transaction.unregisterStatement(this);
}

void Statement::clear() {
    closeCursor();
    m_sql.clear();
}

// Works before any prepare, so the index is not checked against the statement. Skipped positions
// become invalid QVariants, which are sent as null, and values beyond the last marker are ignored.
void Statement::setParam(int index, const QVariant& value) {
    if (index < 0)
        throw usageError(QStringLiteral("El número de parámetro está fuera de rango."));
    if (std::size_t(index) >= m_params.size())
        m_params.resize(std::size_t(index) + 1);
    m_params[std::size_t(index)] = value;
}

// Sets each marker that bears the name: with names a, b, a, setting "A" fills positions 0 and 2.
// It needs the parsed text only, not a connection.
void Statement::setParam(const QString& name, const QVariant& value) {
    updateText();
    bool any = false;
    for (qsizetype i = 0; i < m_positional.names.size(); ++i) {
        if (m_positional.names[i].compare(name, Qt::CaseInsensitive) == 0) {
            setParam(int(i), value);
            any = true;
        }
    }
    if (!any)
        throw usageError(QStringLiteral("No existe el parámetro «%1».").arg(name));
}

// The answer comes from the server's description of the first marker with this name, not from the
// value currently set.
int Statement::paramByteLength(const QString& name) {
    ensurePrepared();
    for (qsizetype i = 0; i < m_positional.names.size() && std::size_t(i) < m_inputs.size(); ++i) {
        if (m_positional.names[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const Column& c = m_inputs[std::size_t(i)];
        if (c.type == SQL_TEXT || c.type == SQL_VARYING)
            return int(c.length);
        return -1;
    }
    throw usageError(QStringLiteral("No existe el parámetro «%1».").arg(name));
}

void Statement::prepare() {
    ensurePrepared();
}

// The lines as one text, its markers made positional, in the code page sent.
void Statement::updateText() {
    // sql() hands out the list itself, so edits are noticed only by comparing the joined text.
    // m_named is read just when the text differs, so it has to be set before the text is first
    // parsed.
    const QString text = m_sql.join(u'\n');
    if (text == m_text)
        return;
    m_text = text;
    m_positional = toPositional(text, m_named);
    m_encoded = toWin1252(m_positional.text);
}

void Statement::ensurePrepared() {
    updateText();
    if (!m_connection.connected())
        throw usageError(QStringLiteral("La base de datos no está conectada."));
    // Preparing uses the transaction's handle, so the transaction has to be active by now.
    if (!m_transaction.active()) {
        if (!m_autoStart)
            throw usageError(QStringLiteral("La transacción no está activa."));
        m_transaction.start();
    }
    // An owned handle from an earlier prepare is freed here, before the assignment below would
    // lose it.
    releaseOwned();
    m_stmt = m_connection.prepared(m_transaction.handle(), m_encoded, m_owned);
    // A shared handle with the same text on the same attachment keeps its cached layout. An owned
    // handle is a new one each time, so its layout is read again.
    if (m_owned || m_metaGeneration != m_connection.generation() || m_metaText != m_encoded)
        loadMetadata();
}

void Statement::loadMetadata() {
    detail::Status status;
    auto readColumns = [&](IMessageMetadata* meta, std::vector<Column>& cols) {
        const unsigned n = meta->getCount(status.get());
        status.check();
        cols.assign(n, Column{});
        for (unsigned i = 0; i < n; ++i) {
            Column& c = cols[i];
            // The lowest bit only says whether the column is nullable; without it the type
            // compares equal to the SQL_ constants.
            c.type = meta->getType(status.get(), i) & ~1u;
            c.scale = meta->getScale(status.get(), i);
            c.length = meta->getLength(status.get(), i);
            c.charset = meta->getCharSet(status.get(), i);
            c.offset = meta->getOffset(status.get(), i);
            c.nullOffset = meta->getNullOffset(status.get(), i);
            c.name = QString::fromUtf8(meta->getField(status.get(), i));
            c.alias = QString::fromUtf8(meta->getAlias(status.get(), i));
            status.check();
        }
    };
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    // Cleared before the new calls, so that if one throws the destructor does not release the old
    // objects a second time and the cache is not taken as loaded.
    m_inMeta = m_outMeta = nullptr;
    m_metaGeneration = -1;

    m_type = m_stmt->getType(status.get());
    status.check();
    m_inMeta = m_stmt->getInputMetadata(status.get());
    status.check();
    m_outMeta = m_stmt->getOutputMetadata(status.get());
    status.check();
    readColumns(m_inMeta, m_inputs);
    readColumns(m_outMeta, m_fields);
    // Sized to the whole output message; the offsets kept in m_fields point into this buffer.
    m_row.assign(m_outMeta->getMessageLength(status.get()), 0);
    status.check();
    // The key is stored last, so only a complete load counts as cached.
    m_metaText = m_encoded;
    m_metaGeneration = m_connection.generation();
}

// Describes each parameter by the type of its QVariant, not by the column it goes to, and leaves
// the conversion to the server. A first pass declares the types, the finished metadata gives the
// offsets, and a second pass writes the values. With no parameters meta stays null and the buffer
// empty. Otherwise the caller must release meta.
QByteArray Statement::buildInput(IMessageMetadata*& meta) {
    meta = nullptr;
    const unsigned n = unsigned(m_inputs.size());
    if (n == 0)
        return {};
    detail::Status status;
    IMetadataBuilder* builder = detail::master()->getMetadataBuilder(status.get(), n);
    status.check();
    // Each text is encoded once and kept, so the declared length and the bytes copied later agree.
    std::vector<QByteArray> texts(n);
    for (unsigned i = 0; i < n; ++i) {
        const QVariant v = i < m_params.size() ? m_params[i] : QVariant();
        // A parameter without a value keeps this one-byte text type and is marked null in the
        // second pass.
        unsigned type = SQL_VARYING;
        unsigned length = 1;
        // The type id of BlobId is assigned at run time and cannot be a case label, so a constant
        // stands in for it.
        const int typeId = v.metaType() == QMetaType::fromType<BlobId>() ? BlobIdType : v.typeId();
        switch (typeId) {
        case QMetaType::UnknownType:
            break;
        case BlobIdType:
            type = SQL_BLOB;
            length = sizeof(ISC_QUAD);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool:
            type = SQL_INT64;
            length = 8;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            type = SQL_DOUBLE;
            length = 8;
            break;
        case QMetaType::QDate:
            type = SQL_TYPE_DATE;
            length = sizeof(ISC_DATE);
            break;
        case QMetaType::QTime:
            type = SQL_TYPE_TIME;
            length = sizeof(ISC_TIME);
            break;
        case QMetaType::QDateTime:
            type = SQL_TIMESTAMP;
            length = sizeof(ISC_TIMESTAMP);
            break;
        default:
            // Types not listed above travel as text. An empty string still declares a length of
            // one.
            texts[i] = toWin1252(v.toString());
            length = unsigned(std::max<qsizetype>(1, texts[i].size()));
            break;
        }
        // The added bit makes the parameter nullable, so that its null indicator counts.
        builder->setType(status.get(), i, type | 1u);
        builder->setLength(status.get(), i, length);
        builder->setScale(status.get(), i, 0);
        if (type == SQL_VARYING)
            builder->setCharSet(status.get(), i, CharsetNone);
        status.check();
    }
    meta = builder->getMetadata(status.get());
    // Released before the status is checked, so a failure does not leak the builder.
    builder->release();
    status.check();

    QByteArray buffer(int(meta->getMessageLength(status.get())), '\0');
    auto* base = reinterpret_cast<unsigned char*>(buffer.data());
    for (unsigned i = 0; i < n; ++i) {
        const QVariant v = i < m_params.size() ? m_params[i] : QVariant();
        const unsigned offset = meta->getOffset(status.get(), i);
        const bool nullBlob =
            v.metaType() == QMetaType::fromType<BlobId>() && v.value<BlobId>().isNull();
        // Firebird marks null with -1. A string variant that reports null is still sent, as an
        // empty string; only an invalid variant, another null type or the null blob id becomes
        // null.
        const short isNull =
            (v.isNull() && v.typeId() != QMetaType::QString) || !v.isValid() || nullBlob ? -1 : 0;
        std::memcpy(base + meta->getNullOffset(status.get(), i), &isNull, sizeof isNull);
        if (isNull)
            continue;
        unsigned char* p = base + offset;
        switch (meta->getType(status.get(), i) & ~1u) {
        case SQL_INT64: {
            const std::int64_t x = v.toLongLong();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            // The reverse of asString: 2000-01-01 is Julian day 2451545 and is sent as 51544.
            const ISC_DATE x = ISC_DATE(v.toDate().toJulianDay() - IscDateOffset);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            // Milliseconds to ten-thousandths of a second: 01:00 is 3600000 ms and is sent as
            // 36000000.
            const ISC_TIME x = ISC_TIME(v.toTime().msecsSinceStartOfDay()) * 10;
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BLOB: {
            const BlobId id = v.value<BlobId>();
            std::memcpy(p, id.bytes().data(), id.bytes().size());
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP x;
            x.timestamp_date = ISC_DATE(dt.date().toJulianDay() - IscDateOffset);
            x.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay()) * 10;
            std::memcpy(p, &x, sizeof x);
            break;
        }
        default: {
            // The same layout asString reads for VARCHAR: a two-byte length, then the bytes.
            const auto len = static_cast<unsigned short>(texts[i].size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + 2, texts[i].constData(), len);
            break;
        }
        }
    }
    status.check();
    return buffer;
}

// After this call the first row, if there is one, is already current, so callers loop with eof()
// and next(). The old cursor closes before preparing because releaseOwned does not free a handle
// while a cursor is open on it.
void Statement::execute() {
    closeCursor();
    ensurePrepared();
    IMessageMetadata* inMeta = nullptr;
    const QByteArray input = buildInput(inMeta);
    // Releases the input metadata on every way out, including the throws below.
    struct MetaGuard {
        IMessageMetadata* m;
        ~MetaGuard() {
            if (m)
                m->release();
        }
    } guard{inMeta};
    void* inBuffer = input.isEmpty() ? nullptr : const_cast<char*>(input.constData());

    detail::Status status;
    ITransaction* tra = m_transaction.handle();
    // Set before the server is called, so a failed execution leaves no current row.
    m_hasRow = false;
    m_eof = true;
    if (m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd) {
        // A handle carries one open cursor at a time. Another Statement using the same handle
        // loses its cursor here and reports eof from then on.
        if (Statement* other = m_connection.cursorOwner(m_stmt); other && other != this)
            other->closeCursor();
        m_cursor = m_stmt->openCursor(status.get(), tra, inMeta, inBuffer, m_outMeta, 0);
        if (status.failed()) {
            // Must be null before releaseOwned, which returns early while a cursor is set.
            m_cursor = nullptr;
            const DbError e = status.error();
            releaseOwned();
            throw e;
        }
        // Recorded before fetch, because an empty result closes the cursor at once and closeCursor
        // then clears this entry.
        m_connection.setCursorOwner(m_stmt, this);
        fetch();
        return;
    }
    // A statement that is not a select can still return one row, as INSERT ... RETURNING does. It
    // lands in m_row without a cursor.
    const bool hasOutput = !m_fields.empty();
    m_stmt->execute(status.get(), tra, inMeta, inBuffer, hasOutput ? m_outMeta : nullptr,
                    hasOutput ? m_row.data() : nullptr);
    if (status.failed()) {
        const DbError e = status.error();
        releaseOwned();
        throw e;
    }
    if (hasOutput) {
        m_hasRow = true;
        m_eof = false;
    }
    // Frees the handle but keeps m_row and m_fields, so the returned row stays readable.
    releaseOwned();
}

void Statement::fetch() {
    detail::Status status;
    const int r = m_cursor->fetchNext(status.get(), m_row.data());
    if (status.failed()) {
        const DbError e = status.error();
        closeCursor();
        throw e;
    }
    // The end of the data closes the cursor right away, so a caller that reads to eof need not
    // call close().
    m_hasRow = r == IStatus::RESULT_OK;
    m_eof = !m_hasRow;
    if (m_eof)
        closeCursor();
}

void Statement::next() {
    if (m_cursor) {
        fetch();
        return;
    }
    // Without a cursor there is at most the single row from execute, and moving on ends it.
    m_hasRow = false;
    m_eof = true;
}

Field Statement::field(int index) const {
    if (index < 0 || std::size_t(index) >= m_fields.size())
        throw usageError(QStringLiteral("El campo número %1 está fuera de rango.").arg(index));
    return Field(*this, index);
}

// Aliases of all columns are tried before any underlying name: in "SELECT A AS B, B AS C" the name
// "B" finds column 0. Among duplicates the first wins.
int Statement::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].alias.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field Statement::field(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw usageError(QStringLiteral("No existe el campo «%1».").arg(name));
    return Field(*this, i);
}

QString Statement::declaration(const Column& c) {
    auto numeric = [&](const char* plain, int precision) {
        // The scale is negative for decimals: a 64-bit column with scale -2 becomes NUMERIC(18,2).
        return c.scale == 0 ? QString::fromLatin1(plain)
                            : QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-c.scale);
    };
    auto text = [&](const char* kind) {
        // Only UTF-8 is read as such; every other set reaches the client as its
        // stored bytes, which NONE passes on unchanged.
        const bool utf8 = c.charset == CharsetUtf8;
        // The length counts bytes and UTF-8 reserves four per character, so 40 bytes declare 10
        // characters. With NONE one byte is one character.
        return QStringLiteral("%1(%2) CHARACTER SET %3")
            .arg(QLatin1String(kind))
            .arg(utf8 ? c.length / 4 : c.length)
            .arg(utf8 ? QStringLiteral("UTF8") : QStringLiteral("NONE"));
    };
    switch (c.type) {
    case SQL_SHORT:
        return numeric("SMALLINT", 4);
    case SQL_LONG:
        return numeric("INTEGER", 9);
    case SQL_INT64:
        return numeric("BIGINT", 18);
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    case SQL_TEXT:
        return text("CHAR");
    case SQL_VARYING:
        return text("VARCHAR");
    default:
        return {};
    }
}

// The columns are known only once the statement has been prepared; before that each index is out
// of range.
QString Statement::fieldDeclaration(int index) const {
    if (index < 0 || std::size_t(index) >= m_fields.size())
        throw usageError(QStringLiteral("El campo número %1 está fuera de rango.").arg(index));
    return declaration(m_fields[std::size_t(index)]);
}

QString Statement::paramDeclaration(int index) const {
    if (index < 0 || std::size_t(index) >= m_inputs.size())
        throw usageError(QStringLiteral("El parámetro número %1 está fuera de rango.").arg(index));
    return declaration(m_inputs[std::size_t(index)]);
}

// The Field readers pass through here before touching m_row. A bad index throws, while a missing
// row and a null value both return null and look the same to the caller.
const Statement::Column* Statement::current(int index) const {
    if (index < 0 || std::size_t(index) >= m_fields.size())
        throw usageError(QStringLiteral("El campo número %1 está fuera de rango.").arg(index));
    if (!m_hasRow)
        return nullptr;
    const Column& c = m_fields[std::size_t(index)];
    return readAs<short>(m_row.data() + c.nullOffset) != 0 ? nullptr : &c;
}

// May be called repeatedly: with no cursor open it only resets the row state.
void Statement::closeCursor() {
    m_hasRow = false;
    m_eof = true;
    if (!m_cursor)
        return;
    detail::Status status;
    m_cursor->close(status.get()); // releases on success
    // A failed close leaves the reference with us, so it is released here to avoid a leak.
    if (status.failed())
        m_cursor->release();
    m_cursor = nullptr;
    // Clears the entry only while it still names this statement, so another statement's claim is
    // kept.
    if (m_stmt && m_connection.cursorOwner(m_stmt) == this)
        m_connection.setCursorOwner(m_stmt, nullptr);
    // Comes after m_cursor is null, since releaseOwned does nothing before that.
    releaseOwned();
}

// With talkToServer false no close() or free() request is made; the local references are just
// released. Either way the handle is forgotten and the next prepare asks the connection for a new
// one.
void Statement::dropCursor(bool talkToServer) {
    if (talkToServer) {
        closeCursor();
    } else {
        if (m_cursor)
            m_cursor->release();
        m_cursor = nullptr;
        m_hasRow = false;
        m_eof = true;
    }
    // The prepared statement belongs to the attachment, which is going away.
    if (m_owned && m_stmt)
        m_stmt->release();
    m_stmt = nullptr;
    m_owned = false;
    m_metaGeneration = -1;
}

// Frees a handle prepared for this statement alone. Shared handles are left to the connection, and
// an open cursor postpones the release until closeCursor calls again.
void Statement::releaseOwned() {
    if (!m_owned || !m_stmt || m_cursor)
        return;
    detail::Status status;
    m_stmt->free(status.get());
    // As with the cursor, free() gives up the reference only when it succeeds.
    if (status.failed())
        m_stmt->release();
    m_stmt = nullptr;
    m_owned = false;
    m_metaGeneration = -1;
}

} // namespace lz::db
