/*
 * Holds the main window in a QPointer, so MainWindowObject turns null once that window is
 * destroyed.
 */
#include "MainWindowLink.h"

#include <QPointer>

namespace {

QPointer<QObject>& Link()
{
    static QPointer<QObject> window;
    return window;
}

} // namespace

void SetMainWindowObject(QObject* window)
{
    Link() = window;
}

QObject* MainWindowObject()
{
    return Link().data();
}
