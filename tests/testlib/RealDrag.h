#pragma once
// A click and a drag made with the X server's own pointer, as a person makes them. The drag: xdotool
// presses the left button over one point of the screen, moves past the drag distance in small steps,
// moves over the target and releases there. The program sees real pointer events, so its QDrag runs
// as it does for the operator, which QTest's synthetic events cannot drive on the X server. Xvfb
// tests only; needs xdotool (scripts/install-deps.sh installs it). GUI thread.
#include <QCursor>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

// A real click of the X server's left button at a global point (the window system's way, not an
// event handed to a widget): false when xdotool is missing or fails.
inline bool RealClick(QPoint at)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

// Moves the X server's pointer to a global point and returns once the server has it there, without
// handling any event of the program meanwhile (the GUI thread waits for xdotool): the pointer's
// arrival waits unhandled, as on a busy machine. False when xdotool is missing or fails.
inline bool PointerTo(QPoint at)
{
    if (QCursor::pos() == at)
        return true; // (xdotool's wait would wait for a move that does not come)
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                              QString::number(at.y())}) == 0 &&
           QCursor::pos() == at;
}

class RealDrag {
public:
    ~RealDrag()
    {
        if (m_xdotool.state() != QProcess::NotRunning) {
            m_xdotool.kill();
            m_xdotool.waitForFinished(1000);
        }
    }

    // Starts the drag from `from` to `to` (global coordinates) and returns at once: the drag runs in
    // the program's event loop while the caller waits for its effect (QTRY_..., QTest::qWaitFor).
    // False when xdotool did not start.
    bool Start(QPoint from, QPoint to)
    {
        const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        QStringList args;
        args << QStringLiteral("mousemove") << at(from) << QStringLiteral("sleep") << QStringLiteral("0.2")
             << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
             << QStringLiteral("0.2");
        // A few steps away from the press, past the drag distance, then over the target.
        for (const QPoint step : {from + QPoint(4, 4), from + QPoint(12, 12), from + QPoint(24, 24),
                                  to - QPoint(12, 12), to - QPoint(3, 3), to})
            args << QStringLiteral("mousemove") << at(step) << QStringLiteral("sleep")
                 << QStringLiteral("0.15");
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
             << QStringLiteral("1");
        m_xdotool.start(QStringLiteral("xdotool"), args);
        return m_xdotool.waitForStarted(5000);
    }

    // The drag from the centre of one widget rectangle to the centre of another (local coordinates).
    bool Start(const QWidget* fromWidget, const QRect& fromRect, const QWidget* toWidget, const QRect& toRect)
    {
        return Start(fromWidget->mapToGlobal(fromRect.center()), toWidget->mapToGlobal(toRect.center()));
    }

    // Waits, with the event loop running, until xdotool has done its part; true when it ended well.
    bool Finish(int waitMs)
    {
        return QTest::qWaitFor([this] { return m_xdotool.state() == QProcess::NotRunning; }, waitMs) &&
               m_xdotool.exitStatus() == QProcess::NormalExit && m_xdotool.exitCode() == 0;
    }

private:
    QProcess m_xdotool;
};
