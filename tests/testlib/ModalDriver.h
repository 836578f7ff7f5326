#pragma once
// Drives the windows that the code under test runs in loops of their own (modal dialogs, menus):
// once the window is up (polled every 10 ms, for at most timeoutMs), fn is called with it on the event
// loop; fn closes it (a click on OK or Cancel, a menu entry). Arm before the code that runs exec().
// When the window never comes, fn is not called.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Calls fn with the first non-null result of find.
inline void WhenWindow(std::function<QWidget*()> find, std::function<void(QWidget*)> fn, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, find, fn, timeoutMs] {
        QWidget* window = find();
        if (!window && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        if (window)
            fn(window);
    });
    timer->start();
}

// Calls fn with the active modal widget.
inline void WhenModal(std::function<void(QWidget*)> fn)
{
    WhenWindow([] { return QApplication::activeModalWidget(); }, std::move(fn));
}
