#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

namespace lz::search {

// The search's own keyboard on the touch screen, Spanish layout: digits, the
// letters with Ñ, space, erase and «Cerrar». Its keys never take the focus, so
// the kiosk keeps every key of the scanner.
class OnScreenKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit OnScreenKeyboard(QWidget* parent = nullptr);

    // Lays the keys out: each key keySize, gap pixels apart, the block's
    // rows centred in the keyboard's width.
    void arrange(QSize keySize, int gap);
    // The height the keys take for a given key height and gap.
    static int heightFor(int keyHeight, int gap);

    // The key with that caption ("A", "Ñ", "Espacio", "Borrar", "Cerrar").
    QPushButton* key(const QString& caption) const;
    const QList<QPushButton*>& keys() const { return m_keys; }

signals:
    void typed(const QString& text);
    void erased();
    void closeAsked();

private:
    QPushButton* makeKey(const QString& caption);
    QList<QList<QPushButton*>> m_rows;
    QList<QPushButton*> m_keys;
};

} // namespace lz::search
