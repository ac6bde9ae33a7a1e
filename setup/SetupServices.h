#pragma once

#include "connect/DescubreConexiones.h"

#include <QColor>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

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
    // Where the scan journal lies and the manager's report goes; the data folder when empty.
    std::function<std::filesystem::path()> journalFolder;

    static SetupServices real();
};

} // namespace lz
