#include "setup/SecondsBox.h"

#include "settings/IntegerText.h"

#include <QLineEdit>

#include <limits>

namespace lz {

SecondsBox::SecondsBox(QWidget* parent) : QSpinBox(parent) {
    // Any number the file can hold; the file decides what it means.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setValue(0);
}

QString SecondsBox::text() const {
    return lineEdit()->text();
}

void SecondsBox::setText(const QString& text) {
    setValue(parseStrictInteger(text).value_or(0));
    // "08" or " 8" stays as written; the spin box would show "8".
    lineEdit()->setText(text);
}

} // namespace lz
