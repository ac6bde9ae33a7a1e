/*
 * Builds the set of functions through which the setup dialog reaches the desktop; nothing is
 * discovered or opened until the dialog calls one of them.
 */
#include "setup/SetupServices.h"

#include "platform/ShellOpen.h"
#include "setup/ReportPeriodDialog.h"

#include <QColorDialog>
#include <QFileDialog>

namespace lz {

SetupServices SetupServices::real() {
    SetupServices s;
    s.discover = [] { return DescubreConexiones(); };
    s.chooseFolder = [](QWidget* parent, const QString& title,
                        const QString& start) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(parent, title, start);
        // Qt returns an empty name on a cancel, which the dialog gets as nothing.
        if (folder.isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(folder);
    };
    s.chooseFile = [](QWidget* parent, const QString& start) -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(parent, {}, start);
        if (file.isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(file);
    };
    s.chooseColour = [](QWidget* parent, const QColor& start) -> std::optional<QColor> {
        const QColor colour = QColorDialog::getColor(start, parent);
        // A cancelled colour dialog returns an invalid colour.
        if (!colour.isValid())
            return std::nullopt;
        return colour;
    };
    s.openAddress = [](const QString& address) { shellOpen(address.toStdU16String()); };
    s.chooseReportPeriod = &ReportPeriodDialog::ask;
    // journalFolder stays unset, and TfConecta::bReporteClick() then falls back on dataFolder().
    return s;
}

} // namespace lz
