/*
 * Writes blobs to an embedded database and reads them back, checking sizes around the segment
 * limit, the null id, the size maximum and the hex text of an id. The fixture's store() writes the
 * bytes, inserts the row, commits, and returns the id read back from the row, which the tests then
 * pass to readBlob. That last read starts a transaction and leaves it active, and readBlob runs in
 * it.
 */
#include "db/Blob.h"
#include "db/Connection.h"
#include "db/ScriptRunner.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace lz::db;

namespace {

// The same size and seed give the same bytes, so a failure can be repeated. bounded(256) yields 0
// to 255, zero bytes included.
QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char& c : bytes)
        c = char(rng.bounded(256));
    return bytes;
}

class EmbeddedBlobs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        conn.setDatabaseName(dir.filePath("blobs.fdb"));
        conn.params() << "lc_ctype=None"
                      << "user_name=SYSDBA";
        conn.createDatabase("WIN1252");
        ScriptRunner runner(conn, tra);
        runner.run("create table t (id integer, b blob sub_type 0, n integer);");
        if (tra.active())
            tra.commit();
        query.setAutoStartTransaction(true);
    }
    // Stores the bytes as row id's blob and returns the id the row holds.
    BlobId store(int id, const QByteArray& bytes) {
        // writeBlob comes before the query, so the query's automatic start would be too late for
        // it.
        if (!tra.active())
            tra.start();
        // Firebird ties a new blob to its transaction until a row refers to it, so the write and
        // the insert must share one and be committed together.
        const BlobId written = writeBlob(conn, tra, bytes);
        query.clear();
        query.sql() << "insert into t (id, b) values (?, ?)";
        query.setParam(0, id);
        query.setParam(1, QVariant::fromValue(written));
        query.execute();
        tra.commit();
        // The row gets its own permanent id when the blob is stored, so the id returned by
        // writeBlob is not the one to keep.
        return storedId(id);
    }
    BlobId storedId(int id) {
        query.clear();
        query.sql() << "select b from t where id = ?";
        query.setParam(0, id);
        query.execute();
        const BlobId stored = query.field(0).asBlobId();
        // Closes the cursor but not the transaction, which the caller goes on to read with.
        query.close();
        return stored;
    }

    QTemporaryDir dir;
    Connection conn;
    Transaction tra{conn};
    Statement query{conn, tra};
};

} // namespace

TEST_F(EmbeddedBlobs, WrittenBytesReadBackEqualAcrossSegmentBoundaries) {
    // A segment length has 16 bits, so 65535 bytes fit in one and 65536 need a second. The last
    // case, 307207 bytes, needs four full segments and a rest of 45067.
    const struct {
        const char* name;
        qsizetype size;
    } cases[] = {{"empty", 0},
                 {"one byte", 1},
                 {"one whole segment", 65535},
                 {"one byte past a segment", 65536},
                 {"a photograph's size", 300 * 1024 + 7}};
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = noise(c.size, quint32(c.size));
        const BlobId id = store(++row, bytes);
        // An empty blob is still a blob: its id is not null, unlike that of a null column.
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(readBlob(conn, tra, id, 1 << 20), bytes);
        // The maximum equals the length here, so the limit itself is allowed.
        EXPECT_EQ(readBlob(conn, tra, id, c.size, c.size), bytes); // length already known
    }
}

TEST_F(EmbeddedBlobs, TheNullIdIsStoredAsNullAndReadsAsNothing) {
    query.sql() << "insert into t (id, b) values (1, ?)";
    query.setParam(0, QVariant::fromValue(BlobId{}));
    query.execute();
    tra.commit();
    query.clear();
    query.sql() << "select b, b is null from t";
    query.execute();
    EXPECT_TRUE(query.field(0).isNull());
    EXPECT_TRUE(query.field(0).asBlobId().isNull());
    // The boolean column reads as the text True, so the database really holds a null and not an
    // empty blob.
    EXPECT_EQ(query.field(1).asString(), "True");
    EXPECT_EQ(readBlob(conn, tra, BlobId{}, 0), QByteArray());
    // Not a blob column.
    query.clear();
    query.sql() << "select id from t";
    query.execute();
    // An integer column throws instead of giving a null id, which would look like a missing blob.
    EXPECT_THROW(query.field(0).asBlobId(), lz::Error);
}

TEST_F(EmbeddedBlobs, ABlobAboveTheMaximumIsRefusedWithItsSize) {
    const QByteArray bytes = noise(100000, 1);
    const BlobId id = store(1, bytes);
    try {
        // One byte less than the blob holds is enough for a refusal; the same read with 100000
        // succeeds below.
        readBlob(conn, tra, id, 99999);
        FAIL() << "read past the maximum";
    } catch (const BlobTooLarge& e) {
        EXPECT_EQ(e.size(), 100000);
        EXPECT_NE(QString::fromStdString(e.what()).indexOf("100,000 bytes"), -1) << e.what();
    }
    EXPECT_EQ(readBlob(conn, tra, id, 100000), bytes);
    // A length known beforehand refuses before the blob is even opened: this
    // id names no blob at all.
    const BlobId bogus = *BlobId::fromHex(u"00000000ffffffff");
    // The known length 11 exceeds the maximum 10, so the size error comes first. Without a length
    // the blob has to be opened, and Firebird's own error comes out.
    EXPECT_THROW(readBlob(conn, tra, bogus, 10, 11), BlobTooLarge);
    EXPECT_THROW(readBlob(conn, tra, bogus, 10), DbError);
}

TEST_F(EmbeddedBlobs, AnIdSurvivesItsHexTextAndTellsBlobsApart) {
    const BlobId first = store(1, "a");
    const BlobId second = store(2, "a");
    // Equal bytes in two rows give two ids, so comparing ids tells which blob it is, not what it
    // holds.
    EXPECT_NE(first, second);
    EXPECT_EQ(first, storedId(1));
    EXPECT_EQ(BlobId::fromHex(first.toHex()), first);
    EXPECT_EQ(first.toHex().size(), 16);
    // None of these is exactly 16 hex digits: empty, 15 digits, 17 digits, and 16 characters
    // ending in g.
    for (const char* bad : {"", "0123456789abcde", "0123456789abcdef0", "0123456789abcdeg"})
        EXPECT_FALSE(BlobId::fromHex(QString::fromLatin1(bad))) << bad;
    // Capital letters are accepted on input, but the text given back is in lower case.
    EXPECT_EQ(BlobId::fromHex(u"0123456789ABCDEF")->toHex(), "0123456789abcdef");
}
