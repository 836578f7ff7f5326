#pragma once
// The sliding notices (CHintDialog) on the screen now, wherever they rest and whoever owns them.
// GUI thread.
#include <QApplication>
#include <QList>

#include "CHintDialog.h"

inline QList<CHintDialog*> ShownNotices()
{
    QList<CHintDialog*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<CHintDialog*>(w); notice && notice->isVisible())
            shown << notice;
    return shown;
}
