// The sliding notice: its line kinds, the folder it opens (through the desktop services, stubbed
// here), where it slides, and its timers and hover pause, driven by firing the timers and setting
// the animations' time instead of waiting.
#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "CHintDialog.h"
#include "ShownNotices.h"
#include "SkinFixture.h"
#include "WidgetEvents.h"

// Stands in for the file manager: records the URLs the notice asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

namespace {

void Fire(QTimer* timer)
{
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

QString FirstLineText(const CHintDialog* notice)
{
    return notice->textButtons().first()->text();
}

void DeleteNotices()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CHintDialog*>(w))
            delete w;
}

// Where a widget is when it is first shown.
class FirstShowSpy : public QObject {
public:
    QRect geometry;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !geometry.isValid())
            geometry = static_cast<QWidget*>(watched)->geometry();
        return false;
    }
};

int Buttons(const QWidget* line)
{
    return static_cast<int>(line->findChildren<QPushButton*>().size());
}

} // namespace

class TstHintDialog : public QObject {
    Q_OBJECT
private slots:
    void constructionStartsBothTimers()
    {
        SkinFixture skin(1);
        CHintDialog notice;
        QVERIFY(notice.stayTimer()->isActive() && notice.closeTimer()->isActive());
        QCOMPARE(notice.stayTimer()->interval(), 5000);
        QCOMPARE(notice.closeTimer()->interval(), 6000);
        QVERIFY(!notice.stayTimer()->isSingleShot() && !notice.closeTimer()->isSingleShot());
        auto* title = notice.findChild<QLabel*>(QStringLiteral("labtitle"));
        QCOMPARE(title->text(), QStringLiteral("MyCtrl.Hint"));
        QCOMPARE(title->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(!notice.testAttribute(Qt::WA_TranslucentBackground));
    }

    // Showing a notice writes nothing to the standard error stream: no developer's trace is left.
    void showingWritesNoTrace()
    {
        SkinFixture skin(1);
        static QStringList traces;
        traces.clear();
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtDebugMsg)
                    traces << text;
            });
        auto restore = qScopeGuard([before] { qInstallMessageHandler(before); });
        auto* notice = new CHintDialog;
        notice->addHint(QStringLiteral("Saved."), 0);
        notice->myShow();
        delete notice;
        QVERIFY2(traces.isEmpty(), qPrintable(traces.join('\n')));
    }

    void lineKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("extra");
        QTest::newRow("text") << 0 << 1 << "";
        QTest::newRow("folder") << 1 << 2 << "hintFolderButton";
        QTest::newRow("remind") << 2 << 2 << "hintRemindButton";
        QTest::newRow("unknown kind") << 7 << 1 << "";
    }
    void lineKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, buttons);
        QFETCH(QString, extra);
        SkinFixture skin(2);
        CHintDialog notice;
        notice.addHint(QStringLiteral("/data/Record/a.mp4"), kind);
        auto* frame = notice.findChild<QFrame*>(QStringLiteral("Hintframe"));
        const QList<QFrame*> lines = frame->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(Buttons(lines[0]), buttons);
        auto* text = lines[0]->findChildren<QPushButton*>().first();
        QCOMPARE(text->text(), QStringLiteral("/data/Record/a.mp4"));
        QCOMPARE(text->toolTip(), text->text());
        QVERIFY(!text->icon().isNull()); // top strip of TabImages/TextTip.png
        if (!extra.isEmpty())
            QVERIFY(lines[0]->findChild<QPushButton*>(extra));
        QCOMPARE(frame->layout()->count(), 2); // the line and its spacer
        QVERIFY(frame->layout()->itemAt(1)->spacerItem());
        QCOMPARE(notice.folder(), kind == 1 ? QStringLiteral("/data/Record") : QString());
    }

    void lineStylesFollowTheSkin()
    {
        for (int style : {1, 2}) {
            SkinFixture skin(style);
            CHintDialog notice;
            notice.addHint(QStringLiteral("saved"), 0);
            const QFrame* line = notice.findChild<QFrame*>(QStringLiteral("Hintframe"))
                                     ->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)
                                     .first();
            QCOMPARE(line->styleSheet().startsWith(QStringLiteral("QFrame{background:#000000;}")),
                     style == 1);
        }
    }

    void folderOfALine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::newRow("path") << "Saved to /home/op/Record/x.mp4"
                              << "Saved to /home/op/Record";
        QTest::newRow("no slash") << "record.mp4"
                                  << "record.mp4";
        QTest::newRow("trailing slash") << "/home/op/"
                                        << "/home/op";
    }
    void folderOfALine()
    {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QCOMPARE(NoticeFolderOf(text), folder);
    }

    void folderButtonOpensTheLastFolder()
    {
        SkinFixture skin(1);
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        CHintDialog notice;
        notice.addHint(QStringLiteral("/tmp/first/a.mp4"), 1);
        notice.addHint(QStringLiteral("/tmp/second/b.mp4"), 1);
        notice.findChildren<QPushButton*>(QStringLiteral("hintFolderButton")).first()->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/second"))});
    }

    void remindButtonEmits()
    {
        SkinFixture skin(1);
        CHintDialog notice;
        notice.addHint(QStringLiteral("Memory high"), 2);
        QSignalSpy spy(&notice, &CHintDialog::sig_hintbutton_click);
        notice.findChild<QPushButton*>(QStringLiteral("hintRemindButton"))->click();
        QCOMPARE(spy.count(), 1);
    }

    // A press on "No longer remind" while the notice slides in: the slide holds still until the
    // release, so the release at the same screen point lands on the button and the click takes; then
    // the notice slides on to its place.
    void clickWhileSlidingTakes()
    {
        SkinFixture skin(1);
        auto* notice = new CHintDialog;
        const auto gone = qScopeGuard([notice] { delete notice; });
        notice->addHint(QStringLiteral("Memory high"), 2);
        QSignalSpy spy(notice, &CHintDialog::sig_hintbutton_click);
        notice->myShow();
        QPropertyAnimation* slide = notice->slideAnimation();
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        slide->setCurrentTime(300);
        auto* remind = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        const QPoint pressed = remind->mapToGlobal(remind->rect().center());
        QTest::mousePress(remind, Qt::LeftButton, {}, remind->mapFromGlobal(pressed));
        QCOMPARE(slide->state(), QAbstractAnimation::Paused);
        const QRect held = notice->geometry();
        QTest::qWait(50); // the animation's clock runs on; the notice does not
        QCOMPARE(notice->geometry(), held);
        QTest::mouseRelease(remind, Qt::LeftButton, {}, remind->mapFromGlobal(pressed));
        QCOMPARE(spy.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(slide->state(), QAbstractAnimation::Running, 1000);
        slide->setCurrentTime(1000);
        QCOMPARE(notice->geometry(), slide->endValue().toRect());
    }

    void slideRectangles_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("notice");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QRect>("end");
        QTest::newRow("work area") << QRect(0, 0, 1920, 1040) << QSize(300, 120)
                                   << QRect(1619, 1039, 300, 120) << QRect(1619, 919, 300, 120);
        QTest::newRow("offset screen") << QRect(1920, 100, 1280, 800) << QSize(200, 80)
                                       << QRect(2999, 899, 200, 80) << QRect(2999, 819, 200, 80);
    }
    void slideRectangles()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, notice);
        QFETCH(QRect, start);
        QFETCH(QRect, end);
        const NoticeSlide slide = NoticeSlideFor(screen, notice);
        QCOMPARE(slide.start, start);
        QCOMPARE(slide.end, end);
    }

    void areaOfTheSlide_data()
    {
        QTest::addColumn<bool>("maxToScreen");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("setting only") << true << false << false;
        QTest::newRow("maximised only") << false << true << false;
        QTest::newRow("neither") << false << false << false;
    }
    void areaOfTheSlide()
    {
        QFETCH(bool, maxToScreen);
        QFETCH(bool, maximized);
        QFETCH(bool, fullScreen);
        const QRect full(0, 0, 1920, 1080), work(0, 0, 1920, 1040);
        QCOMPARE(NoticeArea(full, work, maxToScreen, maximized), fullScreen ? full : work);
    }

    void showSlidesIntoTheCorner()
    {
        SkinFixture skin(2);
        auto* notice = new CHintDialog;
        notice->addHint(QStringLiteral("Saved"), 0);
        notice->myShow();
        QVERIFY(notice->isVisible());
        QPropertyAnimation* slide = notice->slideAnimation();
        QCOMPARE(slide->duration(), 1000);
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        const NoticeSlide expected =
            NoticeSlideFor(QGuiApplication::primaryScreen()->availableGeometry(), notice->size());
        QCOMPARE(slide->startValue().toRect(), expected.start);
        QCOMPARE(slide->endValue().toRect(), expected.end);
        slide->setCurrentTime(1000);
        QCOMPARE(notice->geometry(), expected.end);
        // The light skin squares the corners.
        QVERIFY(notice->styleSheet().endsWith(
            QStringLiteral("QFrame#titlebar{border-top-left-radius:0px; border-top-right-radius:0px;}")));
        delete notice;
    }

    // Placed before it is shown: it never appears, for a moment, over the middle of its parent window
    // (where a dialog shown unplaced goes), there taking the pointer's enter and leave and a press meant
    // for the page.
    void firstShownWhereItSlidesFrom()
    {
        SkinFixture skin(1);
        QWidget parent;
        parent.setGeometry(
            QGuiApplication::primaryScreen()->availableGeometry().adjusted(40, 40, -200, -200));
        parent.show();
        auto* notice = new CHintDialog(&parent);
        notice->addHint(QStringLiteral("Saved"), 0);
        FirstShowSpy spy;
        notice->installEventFilter(&spy);
        notice->myShow();
        QVERIFY(spy.geometry.isValid());
        QCOMPARE(spy.geometry, notice->slideAnimation()->startValue().toRect());
        delete notice;
    }

    void staysFadesAndDestroysItself()
    {
        SkinFixture skin(1);
        QPointer<CHintDialog> notice = new CHintDialog;
        notice->addHint(QStringLiteral("Saved"), 0);
        notice->myShow();
        QCOMPARE(notice->windowOpacity(), 1.0);
        Fire(notice->stayTimer()); // 5 s
        QPropertyAnimation* fade = notice->fadeAnimation();
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        QCOMPARE(fade->duration(), 1000);
        fade->setCurrentTime(500);
        QVERIFY(qAbs(notice->windowOpacity() - 0.5) < 0.02);
        Fire(notice->closeTimer()); // 6 s
        QVERIFY(notice->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(notice.isNull());
    }

    void hoverPausesAndLeavingRestarts()
    {
        SkinFixture skin(1);
        QPointer<CHintDialog> notice = new CHintDialog;
        notice->myShow();
        Fire(notice->stayTimer());
        notice->fadeAnimation()->setCurrentTime(700);
        SendEnter(notice);
        QVERIFY(!notice->stayTimer()->isActive() && !notice->closeTimer()->isActive());
        QCOMPARE(notice->fadeAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(notice->windowOpacity(), 1.0);
        SendLeave(notice);
        QVERIFY(notice->stayTimer()->isActive() && notice->closeTimer()->isActive());
        QVERIFY(notice->stayTimer()->remainingTime() > 4000);
        QVERIFY(notice->closeTimer()->remainingTime() > 5000);
        QCOMPARE(notice->slideAnimation()->state(), QAbstractAnimation::Running); // untouched
        Fire(notice->closeTimer());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(notice.isNull());
    }

    // The same notice again while one is on the screen: one notice, which counts and stays its
    // full time again; another text is a notice of its own; a notice the user closed takes none.
    void sameNoticesFoldAndCount()
    {
        SkinFixture skin(1);
        const QString text = QStringLiteral("Download successful!");
        const QString counted = QStringLiteral("%1 downloads successful!");
        CHintDialog* first = CHintDialog::Notify(nullptr, text, 0, counted);
        QCOMPARE(FirstLineText(first), text);
        Fire(first->stayTimer()); // fading
        for (int n = 2; n <= 4; ++n)
            QCOMPARE(CHintDialog::Notify(nullptr, text, 0, counted), first);
        QCOMPARE(ShownNotices(), QList<CHintDialog*>{first});
        QCOMPARE(first->count(), 4);
        QCOMPARE(FirstLineText(first), QStringLiteral("4 downloads successful!"));
        QCOMPARE(first->fadeAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(first->windowOpacity(), 1.0);
        QVERIFY(first->stayTimer()->remainingTime() > 4000);

        CHintDialog* other = CHintDialog::Notify(nullptr, QStringLiteral("Saved"), 0);
        QVERIFY(other != first);
        QCOMPARE(ShownNotices().size(), 2);

        QSignalSpy closed(first, &CHintDialog::sig_closedByUser);
        first->slot_Closewindow();
        QCOMPARE(closed.size(), 1);
        CHintDialog* again = CHintDialog::Notify(nullptr, text, 0, counted);
        QVERIFY(again != first);
        QCOMPARE(again->count(), 1);
        DeleteNotices();
    }

    // Where a window of the program covers the screen's corner, the notice rests in the free band
    // (the main window's title strip) as one line with its own close button, taking no activation.
    // No text of it is cut there: a notice whose verdict, reasons and choices the band cannot hold
    // whole takes the corner instead, every text whole.
    void restsInTheFreeBandOnlyWhole_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("bandWidth");
        QTest::addColumn<bool>("inStrip");
        const QString why =
            QStringLiteral("The backup names a folder that cannot be made: /media/backup/records");
        QTest::addRow("short") << QStringLiteral("Saved.") << 0 << QString() << 260 << true;
        QTest::addRow("long") << QStringLiteral(
                                     "Excessive CPU will cause program exceptions, and a long tail")
                              << 0 << QString() << 260 << false;
        QTest::addRow("a reason the band would cut")
            << QStringLiteral("Not restored.") << 0 << why << 260 << false;
        QTest::addRow("a reason whole in the band")
            << QStringLiteral("Not restored.") << 0 << QStringLiteral("Disk full.") << 400 << true;
        QTest::addRow("remind button beside the verdict")
            << QStringLiteral("Excessive CPU load.") << 2 << QString() << 600 << true;
        // The choices stay whole too: without room for the remind button the notice takes the corner
        // rather than leave the button out.
        QTest::addRow("no room for the remind button")
            << QStringLiteral("Excessive CPU load.") << 2 << QString() << 230 << false;
    }
    void restsInTheFreeBandOnlyWhole()
    {
        QFETCH(QString, verdict);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(int, bandWidth);
        QFETCH(bool, inStrip);
        SkinFixture skin(1);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect band(screen.left() + 200, screen.top(), bandWidth, 40);
        CHintDialog::SetFreeBand([band] { return band; });
        const auto clear = qScopeGuard([] {
            CHintDialog::SetFreeBand({});
            DeleteNotices();
        });

        CHintDialog* corner = CHintDialog::Notify(nullptr, QStringLiteral("In the corner"), 0);
        QVERIFY(!corner->inStrip()); // nothing of the program lies in the corner
        QVERIFY(corner->testAttribute(Qt::WA_ShowWithoutActivating));

        QWidget window;
        window.setGeometry(screen);
        window.show();
        auto* notice = new CHintDialog;
        notice->addHint(verdict, kind);
        if (!reason.isEmpty())
            notice->addHint(reason, 0);
        notice->myShow();
        QCOMPARE(notice->inStrip(), inStrip);
        QPushButton* text = notice->textButtons().first();
        QCOMPARE(text->text(), verdict);
        // Every text whole, in either form.
        for (QPushButton* line : notice->textButtons()) {
            QCOMPARE(line->text(), line->property("fullText").toString());
            QVERIFY(line->isVisibleTo(notice));
            QVERIFY(line->width() >= line->sizeHint().width());
        }
        if (!inStrip) {
            // The corner's form: the title bar with its close, every line whole with its buttons;
            // above the notice already there.
            QVERIFY(notice->findChild<QFrame*>(QStringLiteral("titlebar"))->isVisibleTo(notice));
            if (auto* remindButton = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton")))
                QVERIFY(remindButton->isVisibleTo(notice));
            const QRect end = notice->slideAnimation()->endValue().toRect();
            QCOMPARE(end.right(), screen.right() - 1);
            QVERIFY(end.bottom() < corner->slideAnimation()->endValue().toRect().top());
            return;
        }
        QVERIFY2(band.contains(notice->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(notice->x())
                                                                   .arg(notice->y())
                                                                   .arg(notice->width())
                                                                   .arg(notice->height())));
        QCOMPARE(notice->geometry().right(), band.right());
        if (!reason.isEmpty())
            QCOMPARE(notice->textButtons().at(1)->text(), reason);
        QToolButton* close = nullptr;
        for (QToolButton* b : notice->findChildren<QToolButton*>(QStringLiteral("close")))
            if (b->isVisibleTo(notice))
                close = b;
        QVERIFY(close);
        QSignalSpy closed(notice, &CHintDialog::sig_closedByUser);
        QSignalSpy remind(notice, &CHintDialog::sig_hintbutton_click);
        // Both choices, each with its own words: the remind button whole beside the verdict, and a
        // close that only closes.
        if (auto* remindButton = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"))) {
            QVERIFY(remindButton->isVisibleTo(notice));
            QVERIFY(remindButton->width() >= remindButton->sizeHint().width());
            QVERIFY(notice->rect().contains(
                QRect(remindButton->mapTo(notice, QPoint(0, 0)), remindButton->size())));
        }
        close->click();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(remind.size(), 0);
        QVERIFY(!notice->isVisible());
    }

    // Two notices on the screen at once never lie over each other, so neither is cut: in the title
    // strip the later rests left of the earlier, or takes the corner when the strip has no room left
    // for its verdict; in the corner it rises above the earlier.
    void twoNoticesNeverCoverEachOther_data()
    {
        QTest::addColumn<bool>("cornerCovered"); // a window of the program lies over the corner
        QTest::addColumn<bool>("roomForBoth");   // the strip's free part holds both
        QTest::addColumn<bool>("laterInStrip");
        QTest::newRow("corner") << false << true << false;
        QTest::newRow("strip, side by side") << true << true << true;
        QTest::newRow("strip full, the later in the corner") << true << false << false;
    }
    void twoNoticesNeverCoverEachOther()
    {
        QFETCH(bool, cornerCovered);
        QFETCH(bool, roomForBoth);
        QFETCH(bool, laterInStrip);
        SkinFixture skin(1);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const int bandRight = screen.left() + 1600;
        int bandWidth = 1400;
        CHintDialog::SetFreeBand(
            [&] { return QRect(bandRight - bandWidth + 1, screen.top(), bandWidth, 40); });
        const auto clear = qScopeGuard([] {
            CHintDialog::SetFreeBand({});
            DeleteNotices();
        });
        QWidget window;
        window.setGeometry(screen);
        window.setVisible(cornerCovered);
        const auto resting = [](const CHintDialog* n) {
            return n->slideAnimation()->state() == QAbstractAnimation::Running
                       ? n->slideAnimation()->endValue().toRect()
                       : n->geometry();
        };

        const QString cpuText = QStringLiteral("Excessive CPU will cause program exceptions.");
        CHintDialog* cpu = CHintDialog::Notify(nullptr, cpuText, 2);
        QCOMPARE(cpu->inStrip(), cornerCovered);
        if (!roomForBoth)
            bandWidth = cpu->width() + 30; // what the warning leaves of the band holds no verdict
        const QString queuedText = QStringLiteral("Added to the download list.");
        CHintDialog* queued = CHintDialog::Notify(nullptr, queuedText, 0);
        QVERIFY(queued != cpu);
        QCOMPARE(queued->inStrip(), laterInStrip);

        const QRect cpuAt = resting(cpu), queuedAt = resting(queued);
        QVERIFY2(!cpuAt.intersects(queuedAt), qPrintable(QStringLiteral("%1,%2 %3x%4 and %5,%6 %7x%8")
                                                             .arg(cpuAt.x())
                                                             .arg(cpuAt.y())
                                                             .arg(cpuAt.width())
                                                             .arg(cpuAt.height())
                                                             .arg(queuedAt.x())
                                                             .arg(queuedAt.y())
                                                             .arg(queuedAt.width())
                                                             .arg(queuedAt.height())));
        if (laterInStrip)
            QVERIFY(queuedAt.right() < cpuAt.left());
        else if (!cornerCovered)
            QVERIFY(queuedAt.bottom() < cpuAt.top());
        for (const auto& [notice, text] : {std::pair{cpu, cpuText}, std::pair{queued, queuedText}}) {
            QPushButton* verdict = notice->textButtons().first();
            QCOMPARE(verdict->text(), text);
            QVERIFY(verdict->width() >= verdict->sizeHint().width());
        }
        // The warning's answer stays in reach: its remind button.
        auto* remind = cpu->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remind->isVisibleTo(cpu));
    }

    // A window's buttons in the screen's corner (a dialog's Save and Cancel, a page's split and
    // full-screen buttons) stay in view: the notice rises above them in the right-hand column.
    void cornerNoticeLeavesButtonsInView_data()
    {
        QTest::addColumn<QList<QRect>>("buttons"); // from the screen's bottom-right corner (x, y <= 0)
        QTest::addColumn<bool>("clear");           // a place in the column covers none of them
        QTest::newRow("none in the corner") << QList<QRect>{QRect(-700, -40, 80, 30)} << true;
        QTest::newRow("Save and Cancel")
            << QList<QRect>{QRect(-200, -50, 80, 30), QRect(-100, -50, 80, 30)} << true;
        QTest::newRow("two rows") << QList<QRect>{QRect(-60, -40, 40, 30), QRect(-60, -140, 40, 30)} << true;
        QTest::newRow("a column from top to bottom")
            << QList<QRect>{QRect(-60, -100000, 40, 100000)} << false;
    }
    void cornerNoticeLeavesButtonsInView()
    {
        QFETCH(QList<QRect>, buttons);
        QFETCH(bool, clear);
        SkinFixture skin(1);
        const auto clean = qScopeGuard([] { DeleteNotices(); });
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setGeometry(screen);
        QList<QPushButton*> shown;
        for (QRect r : buttons) {
            auto* button = new QPushButton(QStringLiteral("Cancel"), &window);
            r.translate(screen.width(), screen.height());
            button->setGeometry(r & QRect(QPoint(0, 0), screen.size()));
            shown << button;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* notice = new CHintDialog;
        notice->addHint(QStringLiteral("The backup names a folder that cannot be made."), 0);
        notice->myShow();
        QVERIFY(!notice->inStrip());
        const QRect end = notice->slideAnimation()->endValue().toRect();
        QVERIFY(screen.contains(end));
        QCOMPARE(end.right(), screen.right() - 1); // in the right-hand column all the same
        for (QPushButton* button : shown) {
            const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (clear)
                QVERIFY2(!at.intersects(end),
                         qPrintable(QStringLiteral("the notice at %1,%2 %3x%4 covers a button")
                                        .arg(end.x())
                                        .arg(end.y())
                                        .arg(end.width())
                                        .arg(end.height())));
        }
        // Nothing to stand clear of: the corner itself.
        if (clear && buttons.size() == 1)
            QCOMPARE(end, NoticeSlideFor(screen, notice->size()).end);
    }

    void neverShownStillGoes()
    {
        SkinFixture skin(1);
        QPointer<CHintDialog> notice = new CHintDialog;
        Fire(notice->closeTimer());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(notice.isNull());
    }
};

QTEST_MAIN(TstHintDialog)
#include "tst_hintdialog.moc"
