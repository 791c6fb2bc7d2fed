#include "qt/ErrorGuard.h"

#include "qt/Desktop.h"
#include "files/PlatformErrors.h"
#include "window/CommandGuard.h"

#include <QFile>

#include <exception>

namespace sveltra {

QString errorBoxText(const QString& message)
{
    return QString::fromStdString(WithFullStop(message.toStdString()));
}

bool runGuarded(QWidget* parent, const std::function<void()>& command)
{
    // Messages carry paths, which are bytes in the file system's encoding.
    return RunCommand(command, [parent](const std::string& text) {
        desktop().errorBox(parent, QFile::decodeName(QByteArray::fromStdString(text)));
    });
}

} // namespace sveltra
