#pragma once

#include <QString>
#include <QStringList>

namespace lz {

// The folder of pictures the operator names: an article's picture is the file
// named after the code scanned or one of its keys, with .jpg, .jpeg or .png.

// The folder's picture named after the first of names that has one, or empty.
// A name that could name anything else than a file of the folder (a
// separator, a parent, a drive, a device, a hidden file) is never tried: the
// code is whatever a customer's bar code says.
QString pictureInFolder(const QString& folder, const QStringList& names);

// What tells the file as it is now from the file changed: its path, time of
// change and size.
QString pictureFileSource(const QString& path);

} // namespace lz
