#pragma once
// Screenshots of widgets on a real X server for the skin tests: the colours each skin's
// dialogsheet.qss gives the title bar and the content frame, a colour distance, and a grab of the
// screen under a window.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

struct SkinRow {
    int style;
    const char* name;
    QRgb titleBar;
    QRgb background;
};
inline const SkinRow kSkins[] = {
    {1, "dark", qRgb(0x1b, 0x1c, 0x1f), qRgb(0x2b, 0x2d, 0x31)},
    {2, "light", qRgb(0xdf, 0xe3, 0xe8), qRgb(0xf4, 0xf5, 0xf7)},
};

// Sum of the differences of the three colour channels.
inline int Distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Where a screenshot is saved for a look by eye: beside the test binary.
inline QString ShotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png");
}

// What the screen shows under the window, frame included.
inline QImage GrabScreen(const QWidget* window)
{
    const QRect g = window->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
}
