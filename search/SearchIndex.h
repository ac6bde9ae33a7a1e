#pragma once

#include "pricing/Catalogue.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace lz::search {

// The articles the shop sells, held in memory so that a search by name costs
// no round trip: each key typed is answered from here.
//
// A name matches when every word typed is the start of one of its words, case
// and accents aside. Best first: names where more of the typed words are whole
// words of theirs, then names of fewer words, then shorter names, then by
// name. A text of 1 to 6 digits also finds the articles having that key, ahead
// of the names.
class SearchIndex {
public:
    struct Entry {
        std::int32_t id = 0;
        QString name;
        QString code;
        // Into units().
        std::uint32_t unit = 0;
        // The folded name: offset into the index's text and its length.
        std::uint32_t at = 0;
        std::uint16_t length = 0;
        std::uint16_t words = 0;
    };

    SearchIndex() = default;
    explicit SearchIndex(Catalogue catalogue);

    // The positions of the best entries for a typed text, at most limit of them.
    std::vector<std::uint32_t> find(const QString& typed, std::size_t limit) const;

    const Entry& entry(std::uint32_t position) const { return m_entries[position]; }
    const QString& unit(const Entry& e) const { return m_units[e.unit]; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    // What the index holds in memory, roughly: its own buffers and texts.
    std::size_t memoryBytes() const;

private:
    std::vector<Entry> m_entries;
    std::string m_text;
    std::vector<QString> m_units;
    std::unordered_multimap<std::string, std::uint32_t> m_shortKeys;
};

} // namespace lz::search
