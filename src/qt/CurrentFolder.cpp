/*
 * Turns the current folder's file-system bytes into a QString through Qt's file name decoding.
 */
#include "qt/CurrentFolder.h"

#include "window/CurrentFolder.h"

#include <QByteArray>
#include <QFile>

namespace sveltra {

QString CurrentFolder() { return QFile::decodeName(QByteArray::fromStdString(CurrentFolderPath())); }

} // namespace sveltra
