#pragma once

#include <QComboBox>

namespace lz {

class LookupList;

// A drop-down over a LookupList that shows the names and takes the ID, as text,
// as its value. "-1" is its empty value; while empty it shows its placeholder.
class LookupBox : public QComboBox {
    Q_OBJECT
public:
    static inline const QString EmptyValue = QStringLiteral("-1");

    LookupBox(LookupList& list, const QString& placeholder, QWidget* parent = nullptr);

    QString value() const;
    // A value that names no row of the list empties the box: it can only hold
    // an ID the list offers.
    void setValue(const QString& value);
    // The chosen row's name before the list cut it, empty while the box is empty.
    QString fullName() const;

private:
    LookupList& m_list;
};

} // namespace lz
