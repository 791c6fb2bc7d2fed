#include "qt/CurrentFolder.h"

#include "files/PlatformErrors.h"
#include "files/SystemFiles.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <string>

namespace sveltra {

QString CurrentFolder()
{
    const os::Result<std::string> folder = os::CurrentFolder();
    return folder ? QFile::decodeName(QByteArray::fromStdString(*folder)) : QString();
}

QString EnterFolder(const QString& folder)
{
    const os::IoStatus entered = os::ChangeFolder(QFile::encodeName(folder).toStdString());
    if (!entered.ok())
        throw EInOutError(entered);
    return CurrentFolder();
}

void ReturnToFolder(const QString& folder) noexcept
{
    const QByteArray bytes = QFile::encodeName(folder);
    const os::IoStatus back = os::ChangeFolder(bytes.toStdString());
    if (!back.ok())
        qWarning("cannot go back to folder %s: %s", bytes.constData(), os::ErrorText(back).c_str());
}

} // namespace sveltra
