/*
 * Answers a typed text with one pass over the folded names. The constructor sorts the catalogue,
 * packs the folded names into a single string and keeps the entries in sorted order, so a position
 * is both an entry's handle and its place in the alphabet. find() ranks the entries that match by
 * name or by key and returns the positions of the best. Positions belong to the index that gave
 * them: another index may number the same articles differently.
 */
#include "search/SearchIndex.h"

#include "search/SearchText.h"

#include <QHash>

#include <algorithm>
#include <string_view>

namespace lz::search {

namespace {

// How well one entry answers the typed words; lower is better.
struct Rank {
    int keyMiss = 1; // 0: the typed digits are one of its keys
    int partial = 0; // typed words that are only the start of a word of the name
    int words = 0;
    int length = 0;
    std::uint32_t position = 0;
};

// Typing "coca" puts "coca cola" before "cocada": the first has partial 0 and the second 1, so the
// number of words is never compared. Positions differ between entries, so no two ranks of one
// search tie.
bool operator<(const Rank& a, const Rank& b) {
    if (a.keyMiss != b.keyMiss)
        return a.keyMiss < b.keyMiss;
    if (a.partial != b.partial)
        return a.partial < b.partial;
    if (a.words != b.words)
        return a.words < b.words;
    if (a.length != b.length)
        return a.length < b.length;
    return a.position < b.position;
}

// 0 when no word of name starts with word, 1 when one starts with it, 2 when
// one is that word.
int wordMatch(std::string_view name, std::string_view word) {
    int best = 0;
    std::size_t at = 0;
    while (at < name.size()) {
        std::size_t end = name.find(' ', at);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view w = name.substr(at, end - at);
        if (w.starts_with(word)) {
            if (w.size() == word.size())
                return 2;
            // The scan goes on, since a later word may match whole: "coca" against "cocada coca"
            // gives 1 and then 2.
            best = 1;
        }
        at = end + 1;
    }
    return best;
}

} // namespace

SearchIndex::SearchIndex(Catalogue catalogue) {
    // Sorted by name, so that equal ranks list alphabetically.
    std::sort(catalogue.articles.begin(), catalogue.articles.end(),
              [](const CatalogueArticle& a, const CatalogueArticle& b) {
                  return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
              });
    m_entries.reserve(catalogue.articles.size());
    QHash<QString, std::uint32_t> units;
    QHash<std::int32_t, std::uint32_t> positions;
    for (CatalogueArticle& a : catalogue.articles) {
        const std::string f = folded(a.name);
        // A name without letters or digits gets no entry, and so no position; its short keys are
        // passed over below for that reason.
        if (f.empty())
            continue;
        Entry e;
        e.id = a.id;
        // An offset rather than a pointer, because m_text may move its buffer as it grows.
        e.at = std::uint32_t(m_text.size());
        e.length = std::uint16_t(std::min<std::size_t>(f.size(), 0xffff));
        // Folded words are parted by exactly one blank with none at the ends, so the blanks plus
        // one give the words.
        e.words = std::uint16_t(std::count(f.begin(), f.begin() + e.length, ' ') + 1);
        m_text.append(f, 0, e.length);
        auto unit = units.constFind(a.unit);
        if (unit == units.cend()) {
            unit = units.insert(a.unit, std::uint32_t(m_units.size()));
            m_units.push_back(a.unit);
        }
        e.unit = *unit;
        e.name = std::move(a.name);
        e.code = std::move(a.code);
        // Must come before the push_back: the size now is the position this entry is about to
        // take.
        positions.insert(e.id, std::uint32_t(m_entries.size()));
        m_entries.push_back(std::move(e));
    }
    m_entries.shrink_to_fit();
    m_text.shrink_to_fit();
    for (const ShortKey& k : catalogue.shortKeys) {
        const auto p = positions.constFind(k.articleId);
        if (p != positions.cend())
            m_shortKeys.emplace(k.key.toStdString(), *p);
    }
}

std::vector<std::uint32_t> SearchIndex::find(const QString& typed, std::size_t limit) const {
    const std::vector<std::string> typedWords = words(folded(typed));
    std::vector<Rank> ranks;
    if (typedWords.empty() || limit == 0)
        return {};
    const QString trimmed = typed.trimmed();
    std::vector<std::uint32_t> byKey;
    // Keys are compared as text, so "007" and "7" are different keys. Several articles may share
    // one.
    if (isShortKey(trimmed)) {
        const auto [from, to] = m_shortKeys.equal_range(trimmed.toStdString());
        for (auto it = from; it != to; ++it)
            byKey.push_back(it->second);
    }
    for (std::uint32_t p = 0; p < m_entries.size(); ++p) {
        const Entry& e = m_entries[p];
        const std::string_view name(m_text.data() + e.at, e.length);
        Rank r;
        bool all = true;
        for (const std::string& w : typedWords) {
            const int m = wordMatch(name, w);
            if (m == 0) {
                all = false;
                break;
            }
            r.partial += m == 1;
        }
        const bool key = std::find(byKey.begin(), byKey.end(), p) != byKey.end();
        // An article found by its key stays in the list even when its name lacks the typed words.
        if (!all && !key)
            continue;
        r.keyMiss = key ? 0 : 1;
        r.words = e.words;
        r.length = e.length;
        r.position = p;
        ranks.push_back(r);
    }
    const std::size_t n = std::min(limit, ranks.size());
    // Only the first n need order. n never passes the number of ranks, which keeps the middle
    // iterator within the vector.
    std::partial_sort(ranks.begin(), ranks.begin() + std::ptrdiff_t(n), ranks.end());
    std::vector<std::uint32_t> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(ranks[i].position);
    return out;
}

std::size_t SearchIndex::memoryBytes() const {
    // Counted by capacity, so room reserved but not used is included.
    std::size_t bytes = m_entries.capacity() * sizeof(Entry) + m_text.capacity();
    for (const Entry& e : m_entries)
        bytes += std::size_t(e.name.capacity() + e.code.capacity()) * sizeof(QChar) + 2 * 24;
    for (const QString& u : m_units)
        bytes += std::size_t(u.capacity()) * sizeof(QChar) + 24;
    // A node of the multimap: its key, value and links.
    bytes += m_shortKeys.size() * (sizeof(std::string) + 4 + 2 * sizeof(void*)) +
             m_shortKeys.bucket_count() * sizeof(void*);
    return bytes;
}

} // namespace lz::search
