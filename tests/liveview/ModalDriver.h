#pragma once
// Drives the modal dialog that the code under test runs: once a modal widget is up (polled every
// 10 ms, for at most 5 s), fn is called with it on the event loop; fn closes it (a click on OK or
// Cancel). Call before the code that runs exec().
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

inline void WhenModal(std::function<void(QWidget*)> fn)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, fn] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (modal)
            fn(modal);
    });
    timer->start();
}
