#include "qt/XPTheme.h"

#include "qt/GroupBoxStyle.h"

#include <QApplication>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <QtGlobal>

namespace sveltra {

void InitVisualStyle()
{
    // A style the user asked for explicitly always wins.
    if (qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE"))
        return;
#ifndef Q_OS_WIN
    // The windows are laid out in fixed pixel sizes. Fusion's metrics fit
    // those sizes on every Linux desktop, while a desktop's own style may
    // need taller combo boxes or wider frames than the layout leaves room
    // for. Colours still come from the desktop's palette. On Windows the
    // native style is already the system's current visual style. Fusion puts
    // a group box's caption above its frame; the windows are laid out for
    // the caption on the frame line.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new GroupBoxStyle(fusion));
#endif
}

} // namespace sveltra
