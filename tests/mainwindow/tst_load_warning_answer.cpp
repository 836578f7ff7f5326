// The load warning's "No longer remind" answered with the X server's own pointer (xdotool) in the
// main window as the program shows it at its start (1024x768 in the middle of a 1920x1080 screen, so
// the notice slides into the screen's corner) and maximised (the notice rests in the title strip), with
// a quick click and with the button held 300 ms, while the notice slides in and at rest. The load
// monitor raises the warning from the readings it is fed.
//
// A machine busy enough to raise the warning handles the pointer's events late: the pointer is on the
// button, and the click made there, before the program has handled its arrival. Each row lets the
// notice's time run out (its stay and close timers fire) in that moment, so the notice must stay for
// the pointer that the window system has on it. The click then ends the warnings for the rest of the
// run: later overloads show nothing.
#include <QPointer>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "AdminMainWindow.h"
#include "CAppContext.h"
#include "CHintDialog.h"
#include "CPUandRAM.h"
#include "CTitleBar.h"
#include "FatherTabWidget.h"
#include "ProgramStart.h"
#include "RealDrag.h"
#include "ShownNotices.h"
#include "SkinShots.h"
#include "TestWaits.h"

class TstLoadWarningAnswer : public QObject {
    Q_OBJECT

    std::unique_ptr<LanguageTree> m_tree;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_sample = 0;

    CTitleBar* Bar() const { return m_window->TitleBar(); }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::primaryScreen()->geometry().size() != QSize(1920, 1080))
            QSKIP("runs on a 1920x1080 screen");
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_tree = std::make_unique<LanguageTree>(1, "English", "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(!m_tree->Repaired());
        QVERIFY(DressApplication());
        m_window = AdminMainWindow(*m_tree);
        QVERIFY(m_window->LoadPopup());
        ShowMainWindow(*m_window, QStringLiteral("Zorvik"));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kScreenWaitMs));
        QCOMPARE(m_window->size(), QSize(1024, 768));
    }

    void cleanupTestCase()
    {
        CloseShownNotices();
        m_window.reset();
        m_tree.reset();
    }

    // Each row starts from a run that warns, with no notice on the screen.
    void init()
    {
        CloseShownNotices();
        if (m_window)
            Bar()->ResumeLoadWarnings();
    }

    void theAnswerHoldsWhenTheNoticesTimeRunsOutUnderThePointer_data()
    {
        QTest::addColumn<bool>("maximised"); // else the starting size
        QTest::addColumn<bool>("sliding");   // the click while the notice slides into the corner
        QTest::addColumn<bool>("held");      // the button held 300 ms, else a quick click
        for (const bool held : {false, true}) {
            const char* click = held ? "held 300 ms" : "quick click";
            QTest::addRow("starting size, at rest, %s", click) << false << false << held;
            QTest::addRow("starting size, sliding, %s", click) << false << true << held;
            QTest::addRow("maximised, %s", click) << true << false << held;
        }
    }
    void theAnswerHoldsWhenTheNoticesTimeRunsOutUnderThePointer()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, sliding);
        QFETCH(bool, held);
        if (CAppContext::GetInstance()->bMainMaximized != maximised)
            QTest::mouseClick(Bar(), Qt::LeftButton, {}, Bar()->Layout().ButtonRect(kBtnMax).center());
        QTRY_COMPARE_WITH_TIMEOUT(m_window->width() == 1024, !maximised, kScreenWaitMs);
        QVERIFY(PointerTo(m_window->geometry().center())); // on the page

        CPUandRAM* popup = m_window->LoadPopup();
        QVERIFY(RaiseLoadWarning(popup, &m_sample));
        QCOMPARE(ShownNotices().size(), 1);
        QPointer<CHintDialog> notice = ShownNotices().first();
        QCOMPARE(notice->inStrip(), maximised);
        QVERIFY(QTest::qWaitForWindowExposed(notice, kScreenWaitMs));
        auto* remind = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remind && remind->isVisible());
        QPropertyAnimation* slide = notice->slideAnimation();
        if (sliding)
            SlowTheSlideOnceShown(notice, remind, 500); // 2 pixels a second
        else if (slide->state() == QAbstractAnimation::Running)
            slide->setCurrentTime(slide->duration());
        QCOMPARE(slide->state() == QAbstractAnimation::Running, sliding);

        // The pointer comes onto the button; before its arrival is handled, the notice's time runs out.
        QVERIFY(PointerTo(remind->mapToGlobal(remind->rect().center())));
        QVERIFY(QMetaObject::invokeMethod(notice->stayTimer(), "timeout"));
        QVERIFY(QMetaObject::invokeMethod(notice->closeTimer(), "timeout"));

        QProcess person;
        person.start(QStringLiteral("xdotool"),
                     held ? QStringList{"mousedown", "1", "sleep", "0.3", "mouseup", "1"}
                          : QStringList{"click", "1"});
        QVERIFY(person.waitForStarted(kScreenWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return person.state() == QProcess::NotRunning; }, kScreenWaitMs));
        QCOMPARE(person.exitCode(), 0);
        QVERIFY2(QTest::qWaitFor([this] { return !Bar()->LoadWarnEnabled(); }, kScreenWaitMs),
                 "the click on \"No longer remind\" was not taken");
        QTRY_VERIFY_WITH_TIMEOUT(ShownNotices().isEmpty(), kScreenWaitMs);

        // The load goes on: no warning for the rest of the run.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(RaiseLoadWarning(popup, &m_sample));
            QVERIFY(ShownNotices().isEmpty());
        }
        QVERIFY(!Bar()->LoadWarnEnabled());
    }
};

QTEST_MAIN(TstLoadWarningAnswer)
#include "tst_load_warning_answer.moc"
