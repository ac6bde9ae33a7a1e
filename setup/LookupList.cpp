/*
 * Keeps the rows behind a lookup box sorted by name and tells the attached views of each change.
 * append() cuts long names, merges the new rows with those held and sorts the lot. A row number is
 * therefore good only until the next append() or clear(); a lasting choice is kept by ID and found
 * again with rowOf().
 */
#include "setup/LookupList.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace lz {

bool nameLess(const QString& a, const QString& b) {
    // Spanish order (Ñ after N, accents aside), whatever the machine's locale.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Spanish, QLocale::Mexico));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b) < 0;
}

void LookupList::clear() {
    // A list already empty sends no reset signal.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void LookupList::append(std::vector<Row> rows) {
    if (rows.empty())
        return;
    for (Row& row : rows) {
        // Cut before the sort, so the order goes by the shown 50 characters: names that differ
        // only from the 51st on count as equal and keep their order of arrival.
        if (row.nombre.size() > NameLength) {
            row.uncut = row.nombre;
            row.nombre.truncate(NameLength);
        }
    }
    // A shop's whole customer table comes at once: one sort and one signal, not
    // an insertion and a signal a row.
    std::vector<Row> all = m_rows;
    all.insert(all.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
    std::stable_sort(all.begin(), all.end(),
                     [](const Row& a, const Row& b) { return nameLess(a.nombre, b.nombre); });
    // An empty list can announce a plain insertion. Merging may move rows already held, so it
    // resets the model, and a LookupBox then drops its choice.
    if (m_rows.empty()) {
        beginInsertRows({}, 0, int(all.size()) - 1);
        m_rows = std::move(all);
        endInsertRows();
    } else {
        beginResetModel();
        m_rows = std::move(all);
        endResetModel();
    }
}

int LookupList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LookupList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return row.nombre;
    if (role == IdRole)
        return row.id;
    return {};
}

int LookupList::rowOf(std::int32_t id) const {
    const auto it =
        std::find_if(m_rows.begin(), m_rows.end(), [id](const Row& r) { return r.id == id; });
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

} // namespace lz
