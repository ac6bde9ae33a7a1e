#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <vector>

namespace lz {

// Names as the operator finds them in a list: alphabetical, letter case aside.
bool nameLess(const QString& a, const QString& b);

// An in-memory table of (ID, Nombre) rows kept in order of Nombre, the list a
// lookup box offers. A name longer than the table's field is cut to fit.
class LookupList : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int NameLength = 50;
    static constexpr int IdRole = Qt::UserRole;

    struct Row {
        std::int32_t id;
        QString nombre;
        // The name as it came when it was cut; empty otherwise.
        QString uncut = {};
    };

    using QAbstractListModel::QAbstractListModel;

    void clear();
    // Adds the rows in order of name, after those of an equal name held already,
    // so equal names keep the order they came in.
    void append(std::vector<Row> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    std::int32_t id(int row) const { return m_rows[row].id; }
    const QString& nombre(int row) const { return m_rows[row].nombre; }
    // The name as it came, before any cut.
    const QString& fullName(int row) const {
        const Row& r = m_rows[row];
        return r.uncut.isEmpty() ? r.nombre : r.uncut;
    }
    // The first row with that ID, or -1.
    int rowOf(std::int32_t id) const;

private:
    std::vector<Row> m_rows;
};

} // namespace lz
