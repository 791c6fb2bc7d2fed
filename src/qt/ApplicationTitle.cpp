/*
 * Keeps the program's title in one function-local static that the two functions below read and
 * replace.
 */
#include "qt/ApplicationTitle.h"

namespace sveltra {

namespace {
QString& storedTitle()
{
    static QString title;
    return title;
}
} // namespace

QString applicationTitle() { return storedTitle(); }

void setApplicationTitle(const QString& title) { storedTitle() = title; }

} // namespace sveltra
