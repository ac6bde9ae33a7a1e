/*
 * Reads the search's catalogue back from a real company database built anew for each test. SetUp
 * writes seven articles and one offer, read opens a connection of its own to that file, and the
 * tests check which articles and short keys come out. The others change the tables first, or carry
 * the catalogue further: into a block of prices compared with those of a scan, and into a search
 * index. Table changes are made in an inner block, so their Session has ended before read
 * connects.
 */
#include "pricing/Catalogue.h"

#include "db/Connection.h"
#include "fixture/Fixture.h"
#include "pricing/Clock.h"
#include "pricing/CompanyDatabase.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/LookupPrice.h"
#include "search/SearchIndex.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>

using namespace lz;
using namespace lz::fixture;

namespace {

// A company whose articles show each case of what the search lists.
class CatalogueTest : public ::testing::Test {
protected:
    // The tests name these articles by id, so a new one has to fit the counts they expect. An
    // empty price text makes an article without a price, as 3 is.
    void SetUp() override {
        path = dir.filePath(QStringLiteral("TIENDA.fdb"));
        createCompany(path, Access{});
        Session s(path, Access{});
        addArticle(s, {1,
                       QString::fromUtf8("Café molido 400 g"),
                       "Paquete",
                       "89",
                       {"7501000000005", "1005"},
                       {"16"}});
        addArticle(s, {2, "Manzana roja", "Kilo", "42", {"4016"}, {}});
        addArticle(s, {3, "Sin precio", "Pieza", "", {"3003"}, {}});
        addArticle(s, {4, "Dado de baja", "Pieza", "10", {"4004"}, {}});
        // A key two articles share names neither alone: the own key wins, and
        // an article with none is not listed. Nor is a key shared with an
        // article not sold its own.
        addArticle(s, {5, "Tornillo", "Pieza", "1.5", {"COMUN", "T5"}, {"16", "8"}});
        addArticle(s, {6, "Tuerca", "Pieza", "0.5", {"COMUN"}, {"16"}});
        addArticle(s, {7, "Arandela", "Pieza", "0.2", {"A7", "3003"}, {"16"}});
        // Puts article 1 on offer and leaves the rest alone, so the price test meets both cases.
        Policy offer;
        offer.percent = QStringLiteral("15");
        offer.articleId = 1;
        addPolicy(s, offer);
    }
    // Connects afresh at each call, so it reads what an earlier Session left in the file. The
    // connection ends on return and the Catalogue is used after it.
    Catalogue read(std::int32_t list = 1) {
        db::Connection c;
        c.setDatabaseName(path);
        c.params() = Access{}.params();
        c.open();
        return ReadCatalogue(c, list);
    }
    // A repeated id would keep its last article, so a size taken from this map counts distinct
    // ids.
    static std::map<int, CatalogueArticle> byId(const Catalogue& c) {
        std::map<int, CatalogueArticle> out;
        for (const CatalogueArticle& a : c.articles)
            out[a.id] = a;
        return out;
    }

    QTemporaryDir dir;
    QString path;
};

// Of the seven, 3 drops out for want of a price and 6 because its one key, COMUN, is on 5 as well,
// which leaves 1, 2, 4, 5 and 7.
TEST_F(CatalogueTest, ListsWhatHasAPriceInTheKiosksListWithAKeyOfItsOwn) {
    const Catalogue c = read();
    EXPECT_FALSE(c.retiredColumn);
    const auto articles = byId(c);
    EXPECT_EQ(articles.size(), 5u);
    EXPECT_FALSE(articles.contains(3));
    EXPECT_FALSE(articles.contains(6));
    // Its other key, 3003, is also on article 3. That one is not listed, yet the shared key still
    // does not count.
    EXPECT_EQ(articles.at(7).code, "A7");
    EXPECT_EQ(articles.at(1).name, QString::fromUtf8("Café molido 400 g"));
    EXPECT_EQ(articles.at(2).unit, "Kilo");
    EXPECT_EQ(articles.at(5).code, "T5");
    std::vector<std::pair<QString, int>> shortKeys;
    for (const ShortKey& k : c.shortKeys)
        shortKeys.emplace_back(k.key, k.articleId);
    // Sorted so that the check does not depend on the order in which the keys were read.
    std::sort(shortKeys.begin(), shortKeys.end());
    EXPECT_EQ(shortKeys,
              (std::vector<std::pair<QString, int>>{{"1005", 1}, {"4004", 4}, {"4016", 2}}));
    // Another list has none of them.
    EXPECT_TRUE(read(2).articles.empty());
}

TEST_F(CatalogueTest, LeavesOutWhatMicrosipMarksRetiredWhereItsTableSaysSo) {
    {
        Session s(path, Access{});
        s.exec(QStringLiteral("ALTER TABLE ARTICULOS ADD ESTATUS CHAR(1)"));
        s.exec(QStringLiteral("UPDATE ARTICULOS SET ESTATUS = 'A'"));
        s.exec(QStringLiteral("UPDATE ARTICULOS SET ESTATUS = 'B' WHERE ARTICULO_ID = 4"));
        // No mark at all counts as sold: 2 stays, 4 goes, and five articles become four.
        s.exec(QStringLiteral("UPDATE ARTICULOS SET ESTATUS = NULL WHERE ARTICULO_ID = 2"));
    }
    const Catalogue c = read();
    EXPECT_TRUE(c.retiredColumn);
    const auto articles = byId(c);
    EXPECT_FALSE(articles.contains(4));
    EXPECT_TRUE(articles.contains(2));
    EXPECT_EQ(articles.size(), 4u);
}

// Names kept in UTF-8 come whole, as the rest in the Windows code page do.
TEST_F(CatalogueTest, ReadsNamesKeptInUtf8) {
    {
        Session s(path, Access{});
        // Making the column again empties it, and the update below has no condition, so all the
        // articles get the same name and looking at one is enough.
        s.exec(QStringLiteral("ALTER TABLE ARTICULOS DROP NOMBRE"));
        s.exec(QStringLiteral("ALTER TABLE ARTICULOS ADD NOMBRE VARCHAR(100) CHARACTER SET UTF8"));
        // «Piñón ñ €», its UTF-8 bytes as they are stored.
        s.exec(QStringLiteral("UPDATE ARTICULOS SET NOMBRE = CAST(X'5069C3B1C3B36E20C3B120E282AC' "
                              "AS VARCHAR(100) CHARACTER SET UTF8)"));
    }
    const auto articles = byId(read());
    ASSERT_TRUE(articles.contains(1));
    EXPECT_EQ(articles.at(1).name, QString::fromUtf8("Piñón ñ €"));
}

// Prices of a block of ids must equal those of scanning each article. Article 1 also has its price
// worked out: 89 x 1.16 = 103.24, x 0.85 = 87.754, rounded to 87.75, a count of 877500 in
// ten-thousandths.
TEST_F(CatalogueTest, TheListsPricesInOneCallAreTheScansPrices) {
    setClockForTesting([] { return QDateTime(QDate(2026, 12, 13), QTime(12, 0)); });
    CompanyDatabase db;
    db.fbDatabase.setDatabaseName(path);
    db.fbDatabase.params() = Access{}.params();
    db.fbDatabase.open();
    InstallDiscountProcedure(db);
    const PricingContext context{1, 1, 1};
    const Catalogue c = read();
    std::vector<std::int32_t> ids;
    for (const CatalogueArticle& a : c.articles)
        ids.push_back(a.id);
    // Asking in another order than the catalogue's shows that the answers follow the ids. It also
    // puts article 1, read first, at the end, where the check of its worked price looks for it.
    std::reverse(ids.begin(), ids.end());
    const auto many = db.lookupBlock.runMany(db, ids, context);
    ASSERT_TRUE(many.has_value());
    ASSERT_EQ(many->size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const PriceResult& m = (*many)[i];
        EXPECT_EQ(m.ArticleID, ids[i]) << "in the order asked";
        const auto a = std::find_if(c.articles.begin(), c.articles.end(),
                                    [&](const CatalogueArticle& x) { return x.id == ids[i]; });
        const PriceResult scan = LookupPrice(db, a->code, context);
        EXPECT_EQ(m.Stage, LookupStage::PriceFinal) << a->code.toStdString();
        EXPECT_EQ(m.FinalPrice.count(), scan.FinalPrice.count()) << a->code.toStdString();
        EXPECT_EQ(m.NormalPrice.count(), scan.NormalPrice.count()) << a->code.toStdString();
        EXPECT_EQ(m.OnOffer, scan.OnOffer) << a->code.toStdString();
    }
    // 89 plus 16 %, less 15 %.
    EXPECT_EQ((*many)[ids.size() - 1].FinalPrice.roundedToCents().count(), 877500);
    EndCompanyTransactions(db);
    setClockForTesting({});
}

TEST_F(CatalogueTest, TheIndexFindsByNameAndByShortKey) {
    const search::SearchIndex index(read());
    auto first = [&](const char* typed) {
        // What find returns are positions in the index, best first, and entry turns one into its
        // article.
        const auto found = index.find(QString::fromUtf8(typed), 5);
        return found.empty() ? -1 : index.entry(found[0]).id;
    };
    EXPECT_EQ(first("cafe mol"), 1);
    EXPECT_EQ(first("4016"), 2);
    // Article 3 has no price and so is not in the catalogue: even its exact name finds nothing.
    EXPECT_EQ(first("sin precio"), -1);
}

} // namespace
