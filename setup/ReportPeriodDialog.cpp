/*
 * Asks for a span of days with two date boxes that keep each other in order. The constructor
 * limits both to the 3 years up to today, fills them and only then connects them. From there a
 * change in one pushes the other along when they would cross, and showLength() recounts the days.
 * ask() runs the dialog and returns the pair, or nothing when it is not accepted.
 */
#include "setup/ReportPeriodDialog.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace lz {

namespace {

QDateEdit* dateBox(QWidget* parent, QDate value, QDate earliest, QDate latest) {
    auto* box = new QDateEdit(parent);
    // Spelled out, not by the system's: the kiosk may run an English Windows,
    // or Linux's C locale, and the calendar would name its months in English.
    box->setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    // Qt moves a date outside this range to its nearer end.
    box->setDateRange(earliest, latest);
    box->setDate(value);
    return box;
}

} // namespace

ReportPeriodDialog::ReportPeriodDialog(QWidget* parent, QDate from, QDate to, QDate today)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Reporte de consultas"));
    // From a 29 February this gives 28 February, as Qt falls back to the month's last day.
    const QDate earliest = today.addYears(-3);
    desde = dateBox(this, from, earliest, today);
    hasta = dateBox(this, to, earliest, today);
    m_days = new QLabel(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Desde el día:"), desde);
    form->addRow(QStringLiteral("Hasta el día:"), hasta);
    aceptar = new QPushButton(QStringLiteral("Hacer el reporte"), this);
    cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    aceptar->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(aceptar);
    buttons->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("¿Qué días debe cubrir el reporte? Se abre en el navegador."), this));
    layout->addLayout(form);
    layout->addWidget(m_days);
    layout->addLayout(buttons);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(desde, &QDateEdit::dateChanged, this, [this] {
        // With 1 to 10 March shown, picking 15 March as the first day moves the last to 15 March
        // too. That runs the other handler, which finds the days equal and pushes nothing back.
        if (desde->date() > hasta->date())
            hasta->setDate(desde->date());
        showLength();
    });
    connect(hasta, &QDateEdit::dateChanged, this, [this] {
        if (hasta->date() < desde->date())
            desde->setDate(hasta->date());
        showLength();
    });
    // The boxes were filled before the handlers were connected, so the first count is made here.
    showLength();
}

void ReportPeriodDialog::showLength() {
    // Both ends count: 1 to 30 June is 29 days apart and 30 days long.
    const qint64 days = desde->date().daysTo(hasta->date()) + 1;
    m_days->setText(days == 1 ? QStringLiteral("1 día") : QStringLiteral("%1 días").arg(days));
}

QDate ReportPeriodDialog::from() const {
    return desde->date();
}

QDate ReportPeriodDialog::to() const {
    return hasta->date();
}

std::optional<std::pair<QDate, QDate>> ReportPeriodDialog::ask(QWidget* parent, QDate from,
                                                               QDate to, QDate today) {
    ReportPeriodDialog dialog(parent, from, to, today);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{dialog.from(), dialog.to()};
}

} // namespace lz
