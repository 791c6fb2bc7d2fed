#include "qt/CurrentFolder.h"

#include "files/PlatformErrors.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

namespace sveltra {

QString CurrentFolder()
{
    // Straight from getcwd, so a current folder that has been removed reads
    // as empty and fails to be entered, instead of leaving a stale name.
    std::string buffer(PATH_MAX, '\0');
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return QFile::decodeName(buffer.c_str());
}

QString EnterFolder(const QString& folder)
{
    const QByteArray bytes = QFile::encodeName(folder);
    if (::chdir(bytes.constData()) != 0)
        throw EInOutError(errno);
    return CurrentFolder();
}

void ReturnToFolder(const QString& folder) noexcept
{
    const QByteArray bytes = QFile::encodeName(folder);
    if (::chdir(bytes.constData()) != 0)
        qWarning("cannot go back to folder %s: %s", bytes.constData(), std::strerror(errno));
}

} // namespace sveltra
