#include "CurrentFolder.h"

#include "PlatformErrors.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <climits>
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

bool TryEnterFolder(const QString& folder) noexcept
{
    return ::chdir(QFile::encodeName(folder).constData()) == 0;
}

} // namespace sveltra
