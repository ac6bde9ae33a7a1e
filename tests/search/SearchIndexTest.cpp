/*
 * Checks the folding of text and the search index on small catalogues made in memory, with no
 * database. Names, and short keys where a test needs them, go through indexOf into an index, and
 * ids turns what find returns into article ids in the order of rank. The tests then cover which
 * names match, which come first, how short keys mix with names, and what an entry keeps.
 */
#include "search/SearchIndex.h"
#include "search/SearchText.h"

#include <gtest/gtest.h>

using namespace lz;
using namespace lz::search;

namespace {

// Fills in what the tests do not look at: the unit is the same for all, and the key to price by is
// K and the id, as K3 for article 3. The index takes the catalogue over by move.
SearchIndex indexOf(const std::vector<std::pair<int, const char*>>& names,
                    const std::vector<std::pair<const char*, int>>& keys = {}) {
    Catalogue c;
    for (const auto& [id, name] : names)
        c.articles.push_back(
            {id, QString::fromUtf8(name), QStringLiteral("Pieza"), QStringLiteral("K%1").arg(id)});
    for (const auto& [key, id] : keys)
        c.shortKeys.push_back({QString::fromLatin1(key), id});
    return SearchIndex(std::move(c));
}

// Keeps the order of find, so a test of ranking compares the result as it is, and one of matching
// sorts it first.
std::vector<int> ids(const SearchIndex& index, const char* typed, std::size_t limit = 10) {
    std::vector<int> out;
    for (std::uint32_t p : index.find(QString::fromUtf8(typed), limit))
        out.push_back(index.entry(p).id);
    return out;
}

// A run of signs becomes one space and none is left at either end. A decimal point splits too, so
// 1.5 turns into the two words 1 and 5.
TEST(SearchTextTest, FoldsCaseAccentsAndTheTildeAndSplitsOnAnythingElse) {
    struct Row {
        const char* name;
        const char* text;
        const char* folded;
    } rows[] = {
        {"accents", "Café Molido", "cafe molido"},
        {"upper_accents", "JABÓN ÚNICO", "jabon unico"},
        {"tilde", "Piñón", "pinon"},
        {"punctuation_runs", "  Pilas (AA)--4 ", "pilas aa 4"},
        {"decimal_point", "Agua 1.5 l", "agua 1 5 l"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(folded(QString::fromUtf8(r.text)), r.folded) << r.name;
}

// Each typed word has to match, in whatever order they come: «mol caf» finds both «Café molido»
// and «Molinillo de café». A blank text finds nothing rather than everything.
TEST(SearchIndexTest, EveryTypedWordStartsAWordOfTheName) {
    const SearchIndex index = indexOf({{1, "Café molido 400 g"},
                                       {2, "JABÓN de tocador"},
                                       {3, "Molinillo de café"},
                                       {4, "Cafetera"},
                                       {5, "Descafeinado"}});
    struct Row {
        const char* name;
        const char* typed;
        std::vector<int> found;
    } rows[] = {
        {"two_prefixes_any_case", "cafe mol", {1, 3}},
        {"accent_typed_or_not", "JABON", {2}},
        {"accent_typed", "jabón", {2}},
        {"inside_a_word_is_no_match", "feina", {}},
        {"order_of_words_free", "mol caf", {1, 3}},
        {"one_word_missing", "cafe azucar", {}},
        {"blank_only", "   ", {}},
    };
    for (const Row& r : rows) {
        std::vector<int> got = ids(index, r.typed);
        // Rank is left to the next test; here the ids are compared in ascending order.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, r.found) << r.name;
    }
}

// Articles 2 and 5 have names of 20 characters each, so it is three words against four that puts 2
// ahead. Articles 6 and 2 both have three words, and there 13 characters win over 20. Article 1
// has just two words but comes last, as «cafe» is merely the start of one.
TEST(SearchIndexTest, WholeWordsThenFewerWordsThenShorterNamesComeFirst) {
    const SearchIndex index = indexOf({{1, "Cafetera italiana"},
                                       {2, "Café soluble clásico"},
                                       {3, "Café molido"},
                                       {4, "Café"},
                                       {5, "Cafe de olla tostado"},
                                       {6, "Cafe en grano"}});
    // Whole word «café» before «cafetera»; then by words; then the shorter name.
    EXPECT_EQ(ids(index, "cafe"), (std::vector<int>{4, 3, 6, 2, 5, 1}));
    // At most as many as asked for, the best ones.
    EXPECT_EQ(ids(index, "cafe", 2), (std::vector<int>{4, 3}));
}

TEST(SearchIndexTest, AShortKeyOfDigitsFindsItsArticleAheadOfNames) {
    const SearchIndex index =
        indexOf({{1, "Manzana roja"}, {2, "Plátano tabasco"}, {3, "Foco 4011 W"}},
                {{"4011", 2}, {"94011", 1}});
    // Article 2 comes by its key, then 3 by the word in its name. Article 1 stays out, although
    // its key 94011 ends in the same digits.
    EXPECT_EQ(ids(index, "4011"), (std::vector<int>{2, 3}));
    // Only the whole key: the start of another one is no match.
    EXPECT_EQ(ids(index, "940"), (std::vector<int>{}));
    EXPECT_EQ(ids(index, "94011"), (std::vector<int>{1}));
}

TEST(SearchIndexTest, KeepsEachUnitOnceAndTheKeyToPriceBy) {
    Catalogue c;
    for (int i = 1; i <= 1000; ++i)
        c.articles.push_back({i, QStringLiteral("Artículo %1").arg(i),
                              i % 2 ? QStringLiteral("Kilo") : QStringLiteral("Pieza"),
                              QStringLiteral("75010%1").arg(i)});
    const SearchIndex index(std::move(c));
    ASSERT_EQ(index.size(), 1000u);
    // The word 7 starts 111 of these numbers: 7, 70 to 79 and 700 to 799. With a limit of one, the
    // whole word has to win over the other 110.
    const std::vector<std::uint32_t> found = index.find(QStringLiteral("articulo 7"), 1);
    ASSERT_EQ(found.size(), 1u);
    const SearchIndex::Entry& e = index.entry(found[0]);
    EXPECT_EQ(e.id, 7);
    EXPECT_EQ(e.code, "750107");
    // Odd numbers were given Kilo. The unit is asked of the index, not read from the entry.
    EXPECT_EQ(index.unit(e), "Kilo");
}

} // namespace
