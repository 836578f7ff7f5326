#pragma once
// The sliding notices (CHintDialog) on the screen now, wherever they rest and whoever owns them.
// GUI thread.
#include <QAbstractAnimation>
#include <QApplication>
#include <QList>
#include <QPropertyAnimation>
#include <QTimer>

#include "CHintDialog.h"

inline QList<CHintDialog*> ShownNotices()
{
    QList<CHintDialog*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<CHintDialog*>(w); notice && notice->isVisible())
            shown << notice;
    return shown;
}

// Keeps a notice on the screen for the test's time (a loaded machine may take seconds over what a
// notice's own timers allow), at rest where it slides to.
inline void HoldNotice(CHintDialog* notice)
{
    notice->stayTimer()->stop();
    notice->closeTimer()->stop();
    if (notice->slideAnimation()->state() == QAbstractAnimation::Running)
        notice->slideAnimation()->setCurrentTime(notice->slideAnimation()->duration());
}
