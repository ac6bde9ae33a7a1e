#pragma once

#include <QAbstractButton>

namespace lz::search {

// One article found: its name at the left, its sales unit under it, its final
// price at the right once it is known. Touched, it is chosen.
class ResultRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ResultRow(QWidget* parent = nullptr);

    void show(const QString& name, const QString& unit);
    void setPrice(const QString& price);
    const QString& name() const { return m_name; }
    const QString& unit() const { return m_unit; }
    const QString& price() const { return m_price; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_unit;
    QString m_price;
};

} // namespace lz::search
