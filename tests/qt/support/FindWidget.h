#pragma once
// A window's control found by its object name, as the window definition
// names it; a missing or mistyped name ends the test program at once rather
// than crashing on a null pointer later.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace sveltra::test {

template <typename T>
T* FindWidget(const QObject* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("%s has no %s of the expected kind", qPrintable(window->objectName()), name);
    return child;
}

} // namespace sveltra::test
