#include "setup/LookupBox.h"

#include "settings/IntegerText.h"
#include "setup/LookupList.h"

namespace lz {

LookupBox::LookupBox(LookupList& list, const QString& placeholder, QWidget* parent)
    : QComboBox(parent), m_list(list) {
    setEditable(false);
    setModel(&list);
    setPlaceholderText(placeholder);
    // A filled list starts with nothing picked: the placeholder keeps the box
    // from taking the first row by itself.
    setCurrentIndex(-1);
    // An emptied list leaves nothing picked.
    connect(&list, &QAbstractItemModel::modelReset, this, [this] { setCurrentIndex(-1); });
}

QString LookupBox::value() const {
    const int row = currentIndex();
    return row < 0 ? EmptyValue : QString::number(m_list.id(row));
}

void LookupBox::setValue(const QString& value) {
    const std::optional<std::int32_t> id = parseStrictInteger(value);
    setCurrentIndex(id ? m_list.rowOf(*id) : -1);
}

QString LookupBox::fullName() const {
    const int row = currentIndex();
    return row < 0 ? QString() : m_list.fullName(row);
}

} // namespace lz
