#pragma once
// Driving the users subsystem's dialogs from a test: finding a named child and acting once a
// modal dialog is up. GUI thread.
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

// The named child of w; a missing one ends the test run (a renamed widget, not a failed check).
template <typename T> T* Child(QWidget* w, const char* name)
{
    T* child = w->findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Runs action once the dialog is visible (inside its modal loop).
inline void WhenShown(QDialog* dialog, std::function<void()> action)
{
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, action] {
        if (!dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(10);
}
