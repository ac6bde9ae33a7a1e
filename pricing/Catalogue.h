#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace lz::db {
class Connection;
}

namespace lz {

// One article the shop sells, as the search by name lists it.
struct CatalogueArticle {
    std::int32_t id = 0;
    QString name;
    QString unit;
    // A key that names this article alone: touching the article prices it as
    // a scan of this key.
    QString code;
};

// A key of at most ShortKeyLength digits (a PLU of fruit and vegetables).
struct ShortKey {
    QString key;
    std::int32_t articleId = 0;
};

struct Catalogue {
    std::vector<CatalogueArticle> articles;
    std::vector<ShortKey> shortKeys;
    // Whether the articles table marks retired articles, which were left out.
    bool retiredColumn = false;
};

inline constexpr int ShortKeyLength = 6;

// Reads the articles the shop sells: those with a price in the kiosk's price
// list, less the ones Microsip marks as retired where its table has such a
// column, and those without a key of their own (a scan of a key another
// article shares may show that one). Three statements in one read-only
// transaction, ended before it returns whatever happens: the columns' check,
// the articles, their keys; the rows of the last two come packed into long
// values, so that the whole catalogue takes a few round trips.
// Runs on any thread, on an attachment that thread alone uses.
Catalogue ReadCatalogue(db::Connection& connection, std::int32_t priceListId);

} // namespace lz
