#include "qt/ErrorGuard.h"

#include "qt/Desktop.h"
#include "files/PlatformErrors.h"

#include <QFile>

#include <exception>

namespace sveltra {

QString errorBoxText(const QString& message)
{
    return QString::fromStdString(WithFullStop(message.toStdString()));
}

bool runGuarded(QWidget* parent, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        // Messages carry paths, which are bytes in the file system's encoding.
        desktop().errorBox(parent, errorBoxText(QFile::decodeName(error.what())));
        return false;
    }
}

} // namespace sveltra
