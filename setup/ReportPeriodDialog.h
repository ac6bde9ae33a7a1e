#pragma once

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

class QDateEdit;
class QLabel;
class QPushButton;

namespace lz {

// The days the manager's report covers, asked before it is written: the last
// 30 days unless the operator picks others. The first day never passes the
// last, and neither goes past today (the journal holds no later day) nor more
// than 3 years back (the report refuses longer periods).
class ReportPeriodDialog : public QDialog {
    Q_OBJECT
public:
    ReportPeriodDialog(QWidget* parent, QDate from, QDate to, QDate today);

    QDate from() const;
    QDate to() const;

    QDateEdit* desde = nullptr;
    QDateEdit* hasta = nullptr;
    QPushButton* aceptar = nullptr;
    QPushButton* cancelar = nullptr;

    // Runs the dialog; the days picked, or nothing when cancelled.
    static std::optional<std::pair<QDate, QDate>> ask(QWidget* parent, QDate from, QDate to,
                                                      QDate today);

private:
    void showLength();
    QLabel* m_days = nullptr;
};

} // namespace lz
