// The load warning's "No longer remind" while System Config is open, in the program as the operator
// runs it on a real X server whose screen the main window fills: the dialog opened from the title
// strip's settings button (its own event loop, as the operator's click runs it), the warning raised by
// the load monitor before the dialog opens or while it is open, and the answer given with the X
// server's own pointer (xdotool), so the click meets the modal blocking a person meets. The answer
// holds: no warning comes back for the rest of the run, with the dialog open or closed.
//
// The skin comes from ZORVIK_TEST_SKIN (2 light, else dark), when the warning comes from
// ZORVIK_NOTICE_WHEN ("before" the dialog opens, else after), the screen size from the X server: the
// answer holds for the whole run, so each case runs in a process of its own.
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "AdminMainWindow.h"
#include "CHintDialog.h"
#include "CPUandRAM.h"
#include "CTitleBar.h"
#include "FatherTabWidget.h"
#include "ModalDriver.h"
#include "RealDrag.h"
#include "ShownNotices.h"
#include "SkinShots.h"
#include "TestWaits.h"

class TstLoadWarningModal : public QObject {
    Q_OBJECT

    int m_sample = 0;

    bool ForceWarning(CPUandRAM* popup) { return RaiseLoadWarning(popup, &m_sample); }

private slots:
    void noLongerRemindAnswersOverSystemConfig()
    {
        const int style = qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN") == 2 ? 2 : 1;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        LanguageTree tree(style, "English", "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(!tree.Repaired());
        QVERIFY(DressApplication());
        auto window = AdminMainWindow(tree);
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window->AddHomeTab();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        auto* popup = window->findChild<CPUandRAM*>();
        QVERIFY(popup);
        CTitleBar* bar = window->TitleBar();

        {
            const QByteArray when = qgetenv("ZORVIK_NOTICE_WHEN") == "before" ? "before" : "after";
            const bool before = when == "before";
            QVERIFY(bar->LoadWarnEnabled());
            if (before) {
                QVERIFY(ForceWarning(popup));
                QTRY_COMPARE(ShownNotices().size(), 1);
            }
            QString fault = QStringLiteral("System Config never opened");
            WhenModal([&](QWidget* dialog) {
                fault.clear();
                const auto fail = [&](const QString& why) {
                    fault = QStringLiteral("%1: %2").arg(QString::fromLatin1(when), why);
                    dialog->close();
                };
                if (!QTest::qWaitForWindowExposed(dialog->windowHandle(), kScreenWaitMs))
                    return fail(QStringLiteral("the dialog was not shown"));
                if (!before && !ForceWarning(popup))
                    return fail(QStringLiteral("no warning"));
                if (!QTest::qWaitFor([] { return ShownNotices().size() == 1; }, kScreenWaitMs))
                    return fail(QStringLiteral("no notice on the screen"));
                CHintDialog* notice = ShownNotices().first();
                HoldNotice(notice);
                if (!QTest::qWaitForWindowExposed(notice->windowHandle(), kScreenWaitMs))
                    return fail(QStringLiteral("the notice was not shown"));
                auto* remind = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
                if (!remind || !remind->isVisible())
                    return fail(QStringLiteral("no \"No longer remind\""));
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    ShotPath(QStringLiteral("load_warning_over_config_%1_%2")
                                 .arg(QString::fromLatin1(when))
                                 .arg(style)));
                if (!RealClick(remind->mapToGlobal(remind->rect().center())))
                    return fail(QStringLiteral("xdotool failed"));
                if (!QTest::qWaitFor([bar] { return !bar->LoadWarnEnabled(); }, kScreenWaitMs))
                    return fail(QStringLiteral("the click on \"No longer remind\" was not taken"));
                if (!QTest::qWaitFor([] { return ShownNotices().isEmpty(); }, kScreenWaitMs))
                    return fail(QStringLiteral("the warning stayed"));
                // More overloads while the dialog is open: no warning.
                for (int i = 0; i < 3; ++i)
                    ForceWarning(popup);
                if (!ShownNotices().isEmpty())
                    return fail(QStringLiteral("a warning came back over the dialog"));
                dialog->close();
            });
            emit bar->sig_SystemConfig(); // runs the dialog in its own loop, as the operator's click does
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            for (int i = 0; i < 3; ++i)
                QVERIFY(ForceWarning(popup));
            QTest::qWait(200);
            QVERIFY(ShownNotices().isEmpty());
            QVERIFY(!bar->LoadWarnEnabled());
        }
    }
};

QTEST_MAIN(TstLoadWarningModal)
#include "tst_load_warning_modal.moc"
