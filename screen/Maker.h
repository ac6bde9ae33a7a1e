#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace lz {

// The maker's web address, shown on the kiosk, the splash and the setup dialog.
inline const QString MakerWebAddress = QStringLiteral("www.lumbrazetal.example");
// The same address as it is opened: with its scheme, so that no opener takes
// it for the name of a file.
inline const QString MakerWebLink = QStringLiteral("https://") + MakerWebAddress;

// The maker's logo, drawn to fill the given size: a price tag over a bar code
// beside the program's name. Transparent where nothing is drawn.
QPixmap makerLogo(const QSize& size);

} // namespace lz
