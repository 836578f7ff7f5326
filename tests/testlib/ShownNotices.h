#pragma once
// The sliding notices (CHintDialog) on the screen now, wherever they rest and whoever owns them.
// GUI thread.
#include <QAbstractAnimation>
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <algorithm>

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

// Closes the notices on the screen now and deletes them (a test's next row starts with none).
inline void CloseShownNotices()
{
    for (CHintDialog* notice : ShownNotices())
        notice->myClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Puts a notice sliding into the corner at the first moment its button stands whole on the screen,
// and lets it slide the rest of its way at one pixel every msPerPixel milliseconds, so that it still
// moves under a click, by little. Returns the pixels it still has to rise.
inline int SlowTheSlideOnceShown(CHintDialog* notice, const QWidget* button, int msPerPixel)
{
    QPropertyAnimation* slide = notice->slideAnimation();
    const int screenBottom = QGuiApplication::primaryScreen()->geometry().bottom();
    const int duration = slide->duration();
    int t = 0;
    for (; t < duration; t += 10) {
        slide->setCurrentTime(t);
        if (button->mapToGlobal(QPoint(0, button->height())).y() < screenBottom - 2)
            break;
    }
    const int toRise = notice->geometry().top() - slide->endValue().toRect().top();
    const double done = double(t) / duration;
    const int slowDuration = std::max(duration, int(toRise * msPerPixel / (1.0 - done)));
    slide->setDuration(slowDuration);
    slide->setCurrentTime(int(done * slowDuration));
    return toRise;
}
