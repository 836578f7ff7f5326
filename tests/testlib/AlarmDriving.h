// Drives an alarm from the device to the operator in the tests that run the whole program against devsim:
// the alarm raised on devsim, its linkage chosen on the Event Config page (LinkageDriving.h), a map with
// hot spots built on the E-Map page, the blinking of a hot spot seen on the screen, the alarm sounds played.
// All of it runs on the GUI thread but SoundLines' handler, which any thread calls.
#pragma once

#include <QColor>
#include <QImage>
#include <QListWidget>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <functional>
#include <initializer_list>

#include "CDeviceTreeWidget.h"
#include "CEMapEditPage.h"
#include "CEditMapSources.h"
#include "CLoginDeviceTree.h"
#include "CMapView.h"
#include "DevsimProcess.h"
#include "FileChooser.h"
#include "LinkageDriving.h"
#include "ModalDriver.h"
#include "ScreenPixels.h"
#include "WidgetFinders.h"

// Keeps the alarm sound's log lines ("alarm sound: playing ...") of any thread, from Install (after
// the test library has put in its own handler, to which every line still goes) to Remove.
class SoundLines {
public:
    static void Install() { s_previous = qInstallMessageHandler(&Handler); }
    static void Remove() { qInstallMessageHandler(s_previous); }
    static QStringList Lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.startsWith(QLatin1String("alarm sound: playing"))) {
            QMutexLocker lock(&s_mutex);
            s_lines << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

constexpr int kDevsimAlarmBegins = 0, kDevsimAlarmEnds = 1; // devsim's alarm status
constexpr int kDevsimMotion = 4;                            // devsim's alarm type of motion

// Raises (or ends) an alarm of a device's channel on devsim until a login hears it (a login opens its
// alarm channel just after it answers; devsim answers with the number of listeners, and a backup helper
// logged in to the same device listens too). `device` is devsim's control name.
inline bool DevsimAlarm(DevsimProcess& sim, const QString& device, int channel, int type, int status)
{
    const QString command =
        QStringLiteral("alarm %1 %2 %3 %4").arg(device).arg(channel).arg(type).arg(status);
    return QTest::qWaitFor(
        [&] {
            const QStringList answer = sim.control(command).split(QLatin1Char(' '));
            return answer.size() == 2 && answer[0] == QLatin1String("OK") && answer[1].toInt() >= 1;
        },
        10000);
}

// A map picture: a plain colour crossed by lighter stripes, saved at the path.
inline bool DrawMapPicture(const QString& path, const QColor& colour)
{
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(QPen(colour.lighter(160), 12));
    for (int x = 50; x < 1000; x += 200)
        p.drawLine(x, 0, x, 700);
    p.end();
    return image.save(path);
}

// The E-Map page's add-picture dialog run by its button: the chooser gives the file, the name and a
// description are typed. `shot`, when given, sees the filled dialog before its OK. False when the
// dialog never came.
inline bool AddMapPicture(CEMapEditPage* editor, const QString& path, const QString& name,
                          std::function<void(QWidget*)> shot = {})
{
    SetFileChooser([path](QWidget*, const FileChooserRequest&) { return path; });
    bool driven = false;
    WhenWindow([] { return qobject_cast<CEditMapSources*>(QApplication::activeModalWidget()); },
               [&](QWidget* w) {
                   auto* dialog = static_cast<CEditMapSources*>(w);
                   QTest::mouseClick(dialog->browse, Qt::LeftButton);
                   dialog->mapName->setFocus();
                   QTest::keyClicks(dialog->mapName, name);
                   QTest::keyClicks(dialog->descriptionEdit, QStringLiteral("added by the test"));
                   if (shot)
                       shot(dialog);
                   QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
                   driven = true;
               });
    QTest::mouseClick(editor->newMapSource, Qt::LeftButton);
    SetFileChooser({});
    return driven;
}

// Opens the map of the picture list's row as a person does: a click, then the double click.
inline void OpenMapOfRow(CEMapEditPage* editor, int row)
{
    QListWidget* list = editor->pictureList();
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The screen's pixels of a hot spot's label on a map view.
inline QImage SpotLabelPixels(CMapView* view, const CMapLabelItem* item)
{
    const QPoint at = view->viewport()->mapToGlobal(view->mapFromScene(item->pos()));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x() + 10, at.y() - 21, int(item->boundingRect().width()) - 10, 24)
        .toImage();
}

// Whether the hot spot's label shows yellow and green on the screen within the time: a blinking spot.
inline bool SpotBlinksOnScreen(CMapView* view, const CMapLabelItem* item, int waitMs)
{
    const auto count = [](const QImage& image, bool (*test)(QRgb)) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    const auto yellowish = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100; };
    const auto greenish = [](QRgb c) { return qRed(c) < 100 && qGreen(c) > 200 && qBlue(c) < 100; };
    bool yellow = false, green = false;
    return QTest::qWaitFor(
        [&] {
            const QImage label = SpotLabelPixels(view, item);
            yellow |= count(label, yellowish) > 5;
            green |= count(label, greenish) > 5;
            return yellow && green;
        },
        waitMs);
}
