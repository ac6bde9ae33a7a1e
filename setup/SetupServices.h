#pragma once

#include "connect/DescubreConexiones.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace lz {

// What the setup dialog asks of the desktop: discovery of the machine's
// Microsip connections, the folder, file and colour pickers, and opening the
// maker's web address. The real program uses real() ; tests answer in its place.
struct SetupServices {
    std::function<DiscoveryResult()> discover;
    // The chosen folder, or nothing when the operator cancels.
    std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                         const QString& start)>
        chooseFolder;
    // The chosen file's full name, or nothing when the operator cancels.
    std::function<std::optional<QString>(QWidget* parent, const QString& start)> chooseFile;
    std::function<std::optional<QColor>(QWidget* parent, const QColor& start)> chooseColour;
    std::function<void(const QString& address)> openAddress;
    // The days the manager's report covers, proposed from `from` to `to`; nothing when
    // the operator cancels.
    std::function<std::optional<std::pair<QDate, QDate>>(QWidget* parent, QDate from, QDate to,
                                                         QDate today)>
        chooseReportPeriod;
    // Where the scan journal lies and the manager's report goes; the data folder when empty.
    std::function<std::filesystem::path()> journalFolder;

    static SetupServices real();
};

} // namespace lz
