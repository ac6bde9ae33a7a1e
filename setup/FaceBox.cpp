#include "setup/FaceBox.h"

#include <QLineEdit>

namespace lz {

FaceBox::FaceBox(QWidget* parent) : QFontComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
}

void FaceBox::setFace(const QString& face) {
    // By name, not through a font: the font database would put an installed
    // look-alike in place of a face this machine lacks.
    const int row = findText(face, Qt::MatchFixedString);
    if (row >= 0 && itemText(row) == face)
        setCurrentIndex(row);
    setEditText(face);
}

void FaceBox::setStyles(const FontStyles& styles) {
    m_styles = styles;
    QFont shown = lineEdit()->font();
    shown.setBold(styles.bold);
    shown.setItalic(styles.italic);
    shown.setUnderline(styles.underline);
    shown.setStrikeOut(styles.strikeOut);
    lineEdit()->setFont(shown);
}

} // namespace lz
