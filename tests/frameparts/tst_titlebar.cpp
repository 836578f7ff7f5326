// The title bar offscreen on a frameless tab widget with a built skin: presses on each button and what
// they ask for, maximise and restore, dragging, hover marks, the menus, load warnings, switch user.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPUandRAM.h"
#include "CTitleBar.h"
#include "ConfigRepair.h"
#include "ShownNotices.h"
#include "SkinFixture.h"
#include "TextKey.h"

namespace {

struct Window {
    SkinFixture skin;
    QTabWidget tabs;
    CTitleBar* bar;

    explicit Window(int style, int tabCount = 1) : skin(style, true)
    {
        CAppContext* ctx = skin.Context();
        ctx->LoadImages();
        ctx->bMainMaximized = false;
        ctx->bAlarmVoice = true;
        ctx->nTabCount = tabCount;
        tabs.setWindowFlags(Qt::FramelessWindowHint);
        bar = new CTitleBar(&tabs);
        bar->SetTabWidget(&tabs);
        for (int i = 0; i < tabCount; ++i)
            tabs.addTab(new QLabel, QStringLiteral("Tab %1").arg(i));
        bar->SetShownTabCount(tabCount);
        tabs.setGeometry(100, 80, 1024, 600);
        tabs.show();
    }
    ~Window() { CAppContext::GetInstance()->bMainMaximized = false; }

    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, p, bar->mapToGlobal(p), button, button, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, bar->mapToGlobal(p), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }
    void Move(QPoint p, QPoint global)
    {
        QMouseEvent move(QEvent::MouseMove, p, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QPoint Centre(TitleButton b) const { return bar->Layout().ButtonRect(b).center(); }
};

} // namespace

class TestTitleBar : public QObject {
    Q_OBJECT
private slots:
    void followsTheWindowUnderTheTabBar()
    {
        Window w(1);
        QCOMPARE(w.bar->width(), w.tabs.width());
        QCOMPARE(w.bar->pos(), QPoint(0, 0));
        // The tab bar starts after the left cap.
        QCOMPARE(w.tabs.tabBar()->x(), CAppContext::GetInstance()->GetTabImage(kPicTitle).width());
        w.tabs.resize(1200, 600);
        QCOMPARE(w.bar->width(), 1200);
        // A press where the tab bar lies reaches the tab bar, not the title bar.
        const QPoint onTab = w.tabs.tabBar()->geometry().center();
        QCOMPARE(w.tabs.childAt(onTab), w.tabs.tabBar());
    }

    void newTabUntilEighteen_data()
    {
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("emitted");
        QTest::newRow("seventeen") << 17 << 1;
        QTest::newRow("eighteen") << 18 << 0;
    }
    void newTabUntilEighteen()
    {
        QFETCH(int, counted);
        QFETCH(int, emitted);
        Window w(1);
        CAppContext::GetInstance()->nTabCount = counted;
        QSignalSpy spy(w.bar, &CTitleBar::sig_AddHomeTab);
        w.Press(w.Centre(kBtnNewTab));
        QCOMPARE(spy.size(), emitted);
    }

    void closeAsksTheFrame()
    {
        Window w(2);
        QSignalSpy spy(w.bar, &CTitleBar::sig_CloseClicked);
        // The frame's exit question runs modally and takes the release; a declined exit must not
        // leave the bar held, or the next move would drag the window.
        connect(w.bar, &CTitleBar::sig_CloseClicked, this, [&w] { QVERIFY(w.bar->TitlePressed()); });
        const QPoint close = w.Centre(kBtnClose);
        QMouseEvent press(QEvent::MouseButtonPress, close, w.bar->mapToGlobal(close), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.bar, &press);
        QCOMPARE(spy.size(), 1);
        QVERIFY(!w.bar->TitlePressed());
        const QPoint start = w.tabs.pos();
        w.Move(close + QPoint(-200, 30), w.bar->mapToGlobal(close) + QPoint(-200, 30));
        QCOMPARE(w.tabs.pos(), start);
        // The light skin's buttons stand 10 pixels further left: the right edge is empty.
        w.Press(QPoint(w.bar->width() - 3, w.Centre(kBtnClose).y()));
        QCOMPARE(spy.size(), 1);
    }

    void maximiseAndRestore_data()
    {
        QTest::addColumn<bool>("wholeScreen");
        QTest::newRow("work area") << false;
        QTest::newRow("whole screen") << true;
    }
    void maximiseAndRestore()
    {
        QFETCH(bool, wholeScreen);
        Window w(1);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->bMaxtype = wholeScreen;
        const QRect before = w.tabs.geometry();
        w.Press(w.Centre(kBtnMax));
        QVERIFY(ctx->bMainMaximized);
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(w.tabs.geometry(), wholeScreen ? screen->geometry() : screen->availableGeometry());
        QCOMPARE(w.bar->NormalGeometry(), before);
        // While maximised the bar does not drag the window.
        const QPoint grip(300, 5);
        QMouseEvent press(QEvent::MouseButtonPress, grip, w.bar->mapToGlobal(grip), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.bar, &press);
        QMouseEvent drag(QEvent::MouseMove, grip + QPoint(40, 40), w.bar->mapToGlobal(grip) + QPoint(40, 40),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.bar, &drag);
        QCOMPARE(w.tabs.geometry(), wholeScreen ? screen->geometry() : screen->availableGeometry());
        QMouseEvent release(QEvent::MouseButtonRelease, grip, w.bar->mapToGlobal(grip), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.bar, &release);
        w.Press(w.Centre(kBtnRestore));
        QVERIFY(!ctx->bMainMaximized);
        QCOMPARE(w.tabs.geometry(), before);
        ctx->bMaxtype = false;
    }

    void dragMovesTheWindow()
    {
        Window w(1);
        const QPoint start = w.tabs.pos();
        const QPoint grip(300, 5);
        const QPoint globalGrip = w.tabs.mapToGlobal(grip);
        QMouseEvent press(QEvent::MouseButtonPress, grip, globalGrip, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w.bar, &press);
        QVERIFY(w.bar->TitlePressed());
        QMouseEvent drag(QEvent::MouseMove, grip, globalGrip + QPoint(25, 15), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w.bar, &drag);
        QCOMPARE(w.tabs.pos(), start + QPoint(25, 15));
        QMouseEvent release(QEvent::MouseButtonRelease, grip, globalGrip, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w.bar, &release);
        QVERIFY(!w.bar->TitlePressed());
        // A press below the left cap's height does not hold the bar.
        const QPoint low(300, 40);
        QMouseEvent lowPress(QEvent::MouseButtonPress, low, w.tabs.mapToGlobal(low), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.bar, &lowPress);
        QVERIFY(!w.bar->TitlePressed());
    }

    void hoverMarkAndLeave()
    {
        Window w(1);
        const QPoint user = w.Centre(kBtnUser);
        w.Move(user, w.bar->mapToGlobal(user));
        QCOMPARE(w.bar->HoverButton(), int(kBtnUser));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w.bar, &leave);
        QCOMPARE(w.bar->HoverButton(), int(kBtnNone));
    }

    void restingShowsTheTranslatedTip()
    {
        Window w(1);
        const QPoint user = w.Centre(kBtnUser);
        QCursor::setPos(w.bar->mapToGlobal(user));
        if (QCursor::pos() != w.bar->mapToGlobal(user))
            QSKIP("this platform cannot place the cursor");
        w.bar->ShowTip(kBtnUser);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("User"));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // Moved off the button before the second is over: no tip.
        QCursor::setPos(w.bar->mapToGlobal(QPoint(300, 40)));
        w.bar->ShowTip(kBtnUser);
        QVERIFY(!QToolTip::isVisible());
        // The press opened the lock screen (a modal dialog) before the second was over: the tip
        // does not come over it.
        QCursor::setPos(w.bar->mapToGlobal(user));
        QDialog lock;
        lock.setModal(true);
        lock.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &lock);
        w.bar->ShowTip(kBtnUser);
        QVERIFY(!QToolTip::isVisible());
    }

    void alarmSoundSwitch()
    {
        Window w(1);
        QSignalSpy spy(w.bar, &CTitleBar::sig_AlarmSoundChanged);
        w.Press(w.Centre(kBtnAlarmSound));
        QVERIFY(!CAppContext::GetInstance()->bAlarmVoice);
        w.Press(w.Centre(kBtnAlarmSound));
        QVERIFY(CAppContext::GetInstance()->bAlarmVoice);
        QCOMPARE(spy.size(), 2);
    }

    void userMenuEntries()
    {
        Window w(2);
        std::unique_ptr<QMenu> menu(w.bar->BuildUserMenu());
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        QStringList texts;
        for (QAction* a : actions) {
            texts << a->text();
            QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
        }
        QCOMPARE(texts, (QStringList{"Lock screen", "Switch User", "Help manual", "About"}));
        QSignalSpy lock(w.bar, &CTitleBar::sig_LockScreen);
        actions[0]->trigger();
        QCOMPARE(lock.size(), 1);
    }

    void tabListOffersTheHiddenTabs()
    {
        Window w(1, 5);
        w.bar->SetShownTabCount(2);
        QVERIFY(w.bar->Layout().Area(kAreaTabList).isValid());
        std::unique_ptr<QMenu> menu(w.bar->BuildTabListMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"Tab 2", "Tab 3", "Tab 4"}));
        QSignalSpy chosen(w.bar, &CTitleBar::sig_TabListChosen);
        menu->actions()[1]->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 3);
    }

    void tabListReadsTheDataInTheLightSkin()
    {
        Window w(2, 3);
        w.tabs.tabBar()->setTabData(2, QStringLiteral("Playback"));
        w.bar->SetShownTabCount(1);
        std::unique_ptr<QMenu> menu(w.bar->BuildTabListMenu());
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Playback"));
    }

    // "No longer remind" closes its notice at once and no warning comes back in this run; the notice's
    // close button closes that notice only, and the next warning shows again. A warning while its
    // notice is still shown adds no second notice. Each choice's tool tip says what it does. Neither
    // answer reaches Config.ini.
    void loadWarningNoticeChoices_data()
    {
        QTest::addColumn<bool>("remind");
        QTest::newRow("No longer remind") << true;
        QTest::newRow("close button") << false;
    }
    void loadWarningNoticeChoices()
    {
        QFETCH(bool, remind);
        Window w(1);
        const QString config = CAppContext::GetInstance()->ConfigPath();
        QFile before(config);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray configBefore = before.readAll();
        before.close();
        w.bar->slot_full(true);
        w.bar->slot_full(true);
        const QList<CHintDialog*> notices = w.tabs.findChildren<CHintDialog*>();
        QCOMPARE(notices.size(), 1);
        QPointer<CHintDialog> notice = notices.first();
        auto* remindButton = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remindButton);
        QCOMPARE(remindButton->toolTip(),
                 Translate(TEXT_KEY("Main.No more load warnings until the program restarts.")));
        for (QToolButton* close : notice->findChildren<QToolButton*>(QStringLiteral("close")))
            QCOMPARE(close->toolTip(),
                     Translate(TEXT_KEY("Main.Close this notice: later load warnings still show.")));
        if (remind)
            remindButton->click();
        else
            notice->slot_Closewindow();
        QCOMPARE(w.bar->LoadWarnEnabled(), !remind);
        QTRY_VERIFY_WITH_TIMEOUT(!notice || !notice->isVisible(), 1000); // long before its six seconds
        for (CHintDialog* n : w.tabs.findChildren<CHintDialog*>())
            if (n == notice)
                delete n; // the closed one goes with its close timer; the test does not wait for it
        w.bar->slot_full(false);
        w.bar->slot_full(true);
        QCOMPARE(w.tabs.findChildren<CHintDialog*>().size(), remind ? 0 : 2);
        w.bar->slo_red();
        QVERIFY(w.bar->LoadRed());
        w.bar->slo_normal();
        QVERIFY(!w.bar->LoadRed());
        QFile after(config);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), configBefore);
        for (CHintDialog* n : w.tabs.findChildren<CHintDialog*>())
            delete n;
    }

    // A start warns again after "No longer remind", even where Config.ini still holds the line
    // System/NoLoadRemind=true: the answer lasts for the run that gave it.
    void aRestartWarnsAgain()
    {
        Window w(1);
        // The run that answered: no more warnings.
        w.bar->slot_full(false);
        QCOMPARE(w.tabs.findChildren<CHintDialog*>().size(), 1);
        w.tabs.findChildren<CHintDialog*>()
            .first()
            ->findChild<QPushButton*>(QStringLiteral("hintRemindButton"))
            ->click();
        QVERIFY(!w.bar->LoadWarnEnabled());
        // The next start, with the line an earlier build kept in Config.ini.
        const QString config = CAppContext::GetInstance()->ConfigPath();
        QVERIFY(!config.isEmpty());
        {
            QSettings s(config, QSettings::IniFormat);
            s.setValue(QStringLiteral("System/NoLoadRemind"), QStringLiteral("true"));
        }
        QTabWidget restarted;
        restarted.addTab(new QLabel, QStringLiteral("Tab 0"));
        auto* bar = new CTitleBar(&restarted);
        bar->SetTabWidget(&restarted);
        QVERIFY(bar->LoadWarnEnabled());
        bar->slot_full(false);
        QCOMPARE(restarted.findChildren<CHintDialog*>().size(), 1);
        for (CHintDialog* notice : restarted.findChildren<CHintDialog*>())
            delete notice;
    }

    // "No longer remind" holds for the rest of the run wherever the warning finds the operator: over
    // the pages, or over a modal dialog (System Config, the task editor, a message box) open before
    // the warning or opened while it shows. The answer is a click through the window system, as a
    // person gives it; then a long run of overloads reported by the load monitor, with dialogs coming
    // and going, shows no warning.
    void noLongerRemindHoldsForTheRun_data()
    {
        QTest::addColumn<int>("dialog"); // 0 none, 1 open before the warning, 2 opened while it shows
        QTest::newRow("over the pages") << 0;
        QTest::newRow("over a dialog open before") << 1;
        QTest::newRow("over a dialog opened after") << 2;
    }
    void noLongerRemindHoldsForTheRun()
    {
        QFETCH(int, dialog);
        Window w(1);
        auto* popup = new CPUandRAM(&w.tabs);
        popup->Stop(); // only the test's readings
        w.bar->SetLoadPopup(popup);
        const auto cleanup = qScopeGuard([] {
            for (CHintDialog* n : ShownNotices())
                delete n;
        });
        int sample = 0;
        const QByteArray memInfo = "MemTotal:       1000000 kB\nMemAvailable:    600000 kB\n";
        // One check of the monitor on a machine whose CPU is busy all the time, the program using
        // bigMb of memory.
        const auto check = [&](int bigMb) {
            ++sample;
            popup->Update("cpu  " + QByteArray::number(100000 + 1000 * sample) + " 0 0 5000 0 0 0 0 0 0\n",
                          memInfo, bigMb);
        };
        const auto newModal = [&w] {
            auto* box = new QDialog(&w.tabs);
            box->setWindowModality(Qt::ApplicationModal);
            box->setGeometry(w.tabs.geometry().adjusted(100, 100, -100, -100));
            box->show();
            return box;
        };

        std::unique_ptr<QDialog> modal(dialog == 1 ? newModal() : nullptr);
        for (int i = 0; i < 20 && ShownNotices().isEmpty(); ++i)
            check(100);
        QCOMPARE(ShownNotices().size(), 1);
        CHintDialog* notice = ShownNotices().first();
        if (dialog == 2)
            modal.reset(newModal());
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        auto* remind = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remind && remind->isVisible());
        QTest::mouseClick(notice->windowHandle(), Qt::LeftButton, {},
                          remind->mapTo(notice, remind->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(ShownNotices().isEmpty(), 1000);
        QVERIFY(!w.bar->LoadWarnEnabled());

        // A long run: both kinds of overload, reported every ten checks, with a dialog opened and
        // closed now and then.
        QSignalSpy reported(popup, &CPUandRAM::sig_full);
        for (int i = 0; i < 3000; ++i) {
            if (i % 500 == 0)
                modal.reset(modal ? nullptr : newModal());
            check(i % 1000 < 500 ? 100 : 900);
            QVERIFY2(ShownNotices().isEmpty(), qPrintable(QStringLiteral("a warning after check %1").arg(i)));
        }
        QVERIFY(reported.size() > 300);
    }

    void switchUserTurnsAutomaticLoginOff()
    {
        Window w(1);
        const QString config = CAppContext::GetInstance()->ConfigPath();
        {
            QSettings s(config, QSettings::IniFormat);
            s.setValue("Login/AutoLogin", "true");
        }
        QSignalSpy spy(w.bar, &CTitleBar::sig_SwitchUser);
        QVERIFY(w.bar->SwitchUserConfirmed());
        QCOMPARE(spy.size(), 1);
        QSettings s(config, QSettings::IniFormat);
        QCOMPARE(s.value("Login/AutoLogin").toString(), QStringLiteral("false"));
        // The next start finds the file sound.
        QVERIFY(!CheckConfigFile(config, {"English"}).Damaged());
        QCOMPARE(s.value("style/style").toString(), QStringLiteral("1")); // other keys kept
    }
};

QTEST_MAIN(TestTitleBar)
#include "tst_titlebar.moc"
