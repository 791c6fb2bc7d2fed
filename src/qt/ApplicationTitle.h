#pragma once

#include <QString>

namespace sveltra {

// The title of the running program: caption of every message and error box.
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace sveltra
