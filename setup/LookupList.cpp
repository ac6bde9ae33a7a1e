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
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void LookupList::append(std::int32_t id, const QString& nombre) {
    Row row{id, nombre.left(NameLength)};
    // After the rows of an equal name, so equal names keep the order they came in.
    const auto at =
        std::upper_bound(m_rows.begin(), m_rows.end(), row,
                         [](const Row& a, const Row& b) { return nameLess(a.nombre, b.nombre); });
    const int index = int(at - m_rows.begin());
    beginInsertRows({}, index, index);
    m_rows.insert(at, std::move(row));
    endInsertRows();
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
