#pragma once

#include <QSpinBox>

namespace lz {

// A whole-number spin box whose text is what the settings file holds: a text
// given to it comes back unchanged until the operator changes the number.
class SecondsBox : public QSpinBox {
    Q_OBJECT
public:
    explicit SecondsBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
};

} // namespace lz
