/*
 * Builds a touch keyboard out of push buttons and turns their clicks into signals: a character
 * typed, an erase, or a request to close. The constructor creates the keys row by row but gives
 * them no place; arrange then sets their geometry and font. It centres the block in the width the
 * widget has at that moment, so the width must be set first.
 */
#include "search/OnScreenKeyboard.h"

#include <QPushButton>

namespace lz::search {

namespace {

const QString SpaceKey = QStringLiteral("Espacio");
const QString EraseKey = QStringLiteral("Borrar");
const QString CloseKey = QStringLiteral("Cerrar");
// Must equal the rows the constructor builds, four of characters plus the one with space and
// close: heightFor counts with it, while arrange walks m_rows.
constexpr int Rows = 5;
// The widest row, in keys: the digits and the letters' rows.
constexpr int RowKeys = 10;

} // namespace

OnScreenKeyboard::OnScreenKeyboard(QWidget* parent) : QWidget(parent) {
    const QStringList letters = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"),
                                 QStringLiteral("ASDFGHJKLÑ"), QStringLiteral("ZXCVBNM")};
    for (const QString& row : letters) {
        QList<QPushButton*> keys;
        for (QChar c : row) {
            QPushButton* k = makeKey(QString(c));
            connect(k, &QPushButton::clicked, this, [this, c] { emit typed(QString(c)); });
            keys << k;
        }
        m_rows << keys;
    }
    QPushButton* erase = makeKey(EraseKey);
    connect(erase, &QPushButton::clicked, this, [this] { emit erased(); });
    // Erase joins the seven letters of the last row, and arrange widens it because that row stays
    // shorter than RowKeys.
    m_rows.back() << erase;
    QPushButton* space = makeKey(SpaceKey);
    connect(space, &QPushButton::clicked, this, [this] { emit typed(QStringLiteral(" ")); });
    QPushButton* close = makeKey(CloseKey);
    connect(close, &QPushButton::clicked, this, [this] { emit closeAsked(); });
    m_rows << QList<QPushButton*>{space, close};
}

QPushButton* OnScreenKeyboard::makeKey(const QString& caption) {
    auto* k = new QPushButton(caption, this);
    // The scanner's keys stay the kiosk's; a key neither repeats nor keeps the focus.
    k->setFocusPolicy(Qt::NoFocus);
    k->setAutoDefault(false);
    // key() finds a button by this name, so captions must stay unique.
    k->setObjectName(caption);
    m_keys << k;
    return k;
}

int OnScreenKeyboard::heightFor(int keyHeight, int gap) {
    return Rows * keyHeight + (Rows - 1) * gap;
}

void OnScreenKeyboard::arrange(QSize keySize, int gap) {
    QFont font = this->font();
    font.setPixelSize(std::max(12, keySize.height() * 2 / 5));
    font.setBold(true);
    // Keys 60 wide with a gap of 6 make a block of 654; a widget 800 wide leaves 73 at the left.
    const int blockWidth = RowKeys * keySize.width() + (RowKeys - 1) * gap;
    const int left = (width() - blockWidth) / 2;
    for (int r = 0; r < m_rows.size(); ++r) {
        const QList<QPushButton*>& row = m_rows[r];
        const int top = r * (keySize.height() + gap);
        if (r == m_rows.size() - 1) {
            // Space takes most of the row, «Cerrar» the rest at its right.
            const int closeWidth = 3 * keySize.width() + 2 * gap;
            row[0]->setGeometry(left, top, blockWidth - closeWidth - gap, keySize.height());
            row[1]->setGeometry(left + blockWidth - closeWidth, top, closeWidth, keySize.height());
        } else {
            // A short row ends with the erase key, as wide as the keys it lacks.
            int x = left;
            for (int k = 0; k < row.size(); ++k) {
                const bool last = k == row.size() - 1 && row.size() < RowKeys;
                // Erase, at index 7, spans 3 keys: 192 pixels with those sizes, ending flush with
                // the full rows.
                const int span = last ? RowKeys - k : 1;
                const int w = span * keySize.width() + (span - 1) * gap;
                row[k]->setGeometry(x, top, w, keySize.height());
                x += w + gap;
            }
        }
        for (QPushButton* k : row)
            k->setFont(font);
    }
}

// Matches the whole caption, case included; null when no key has it.
QPushButton* OnScreenKeyboard::key(const QString& caption) const {
    for (QPushButton* k : m_keys)
        if (k->objectName() == caption)
            return k;
    return nullptr;
}

} // namespace lz::search
