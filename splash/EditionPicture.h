#pragma once

#include <QPixmap>
#include <QSize>

namespace lz {

// The edition's badge, "Edición Kiosco" on a ribbon, drawn to fill the size.
QPixmap editionPicture(const QSize& size);

} // namespace lz
