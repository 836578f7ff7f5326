// The Record Plan page in the administrator's main window on a real X server, left on each road: its
// tab switched away from, its tab closed, the program's exit, switch user, the restart after a
// setting. A channel picked and not saved is asked about once on each road: OK writes it to
// backup.xml (the restart of the backup helper is offered only where the program goes on), Cancel
// drops it from the page and the file keeps what it had. A pick taken back again asks nothing on any
// road. The program's own exit, switch-user and restart questions say that scheduled recording ends
// with the program while the helper records, and only then.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "AdminMainWindow.h"
#include "AdminRights.h"
#include "AppRestart.h"
#include "BackupState.h"
#include "BoxAnswerer.h"
#include "CChannelItem.h"
#include "CChannelWidget.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CRecordPlanWidget.h"
#include "CTitleBar.h"
#include "FatherTabWidget.h"
#include "RecordPlanData.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

const char kQuestion[] =
    "RecordPlan.The channels or the record plan are changed but not saved. Save the changes now?";
const char kRestart[] = "RecordPlan.Restart the backup progress to use the configure?";
const char kExit[] = "Main.Are you sure to exit application?";
const char kRestartProgram[] = "Main.Are you restarting?";

// backup.xml holding Gate:1 (device 10, channel 0).
const char kStoredChannels[] = "<?xml version=\"1.0\"?><BackupManager><ChannelS>"
                               "<Channel DevID=\"10\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/>"
                               "</ChannelS></BackupManager>";

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SetBackupState(int state)
{
    RunStateInfo run = CAppContext::GetInstance()->GetRunState();
    run.nBackupState = state;
    CAppContext::GetInstance()->SetRunState(run);
}

// The box's text is shown whole: the label holds it at its width and lies inside the box.
bool TextFits(const CInformation* box)
{
    const auto* label = box->findChild<QLabel*>(QStringLiteral("labtext"));
    return label && label->heightForWidth(label->width()) <= label->height() &&
           box->rect().contains(label->geometry());
}

} // namespace

class TstRecordPlanLeave : public QObject {
    Q_OBJECT

    std::unique_ptr<LanguageTree> m_tree;
    std::unique_ptr<FatherTabWidget> m_window;

    QString ChannelsPath() const { return m_tree->Tree().Path(QStringLiteral("Organization/backup.xml")); }

    // The page shown in its tab, holding what backup.xml holds (Gate:1).
    CRecordPlanWidget* OpenPage()
    {
        m_tree->Tree().Write(QStringLiteral("Organization/backup.xml"), kStoredChannels);
        CDataManager::GetInstance()->LoadRecordPlans();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get(), kScreenWaitMs))
            return nullptr;
        m_window->slot_TabOpen(kTabRecordPlan, 1);
        auto* page =
            qobject_cast<CRecordPlanWidget*>(CGuiCenter::GetInstance()->PeekPage(CGuiCenter::kRecordPlan));
        if (!page || !QTest::qWaitFor([page] { return page->isVisible(); }, kScreenWaitMs))
            return nullptr;
        page->ChannelWidget()->LoadChannels();
        return page;
    }

    // Leaves the page on the road; the program's own questions (exit, restart) are answered yes first.
    void Leave(CRecordPlanWidget* page, const QString& road)
    {
        if (road == QLatin1String("tab switched")) {
            m_window->AddHomeTab();
        } else if (road == QLatin1String("tab closed")) {
            m_window->RemoveSubTabSlot(m_window->indexOf(page));
        } else if (road == QLatin1String("exit")) {
            m_window->on_closeBtn_clicked(false, true);
        } else if (road == QLatin1String("switch user")) {
            m_window->TitleBar()->SwitchUserConfirmed();
        } else {
            AppRestartActions actions(nullptr, m_window.get());
            QVERIFY(actions.ConfirmRestart());
        }
    }

    static bool AsksFirst(const QString& road)
    {
        return road == QLatin1String("exit") || road == QLatin1String("restart");
    }
    static bool ProgramGoesOn(const QString& road)
    {
        return road == QLatin1String("tab switched") || road == QLatin1String("tab closed");
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_tree = std::make_unique<LanguageTree>(1, "English", "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(DressApplication());
        m_window = AdminMainWindow(*m_tree, true);
        // The record-plan devices (Gate, Lobby), read before the page is made.
        m_tree->Tree().Write(QStringLiteral("Organization/data.xml"), kRecordPlanDataXml);
        QCOMPARE(CDataManager::GetInstance()->LoadDevices(), 0);
        HoldAllMenuRights();
        m_window->AddHomeTab();
        // Switch user would start the program again: the test stops at the title bar's steps.
        QObject::disconnect(m_window->TitleBar(), &CTitleBar::sig_SwitchUser, nullptr, nullptr);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        CDataManager::DestroyInstance();
        m_tree.reset();
    }

    void init() { SetBackupState(kBackupStateNone); }

    void leftWithAnUnsavedPick_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("save");
        for (const char* road : {"tab switched", "tab closed", "exit", "switch user", "restart"}) {
            QTest::addRow("%s, saved", road) << QString::fromLatin1(road) << true;
            QTest::addRow("%s, dropped", road) << QString::fromLatin1(road) << false;
        }
    }

    void leftWithAnUnsavedPick()
    {
        QFETCH(QString, road);
        QFETCH(bool, save);
        CRecordPlanWidget* page = OpenPage();
        QVERIFY(page);
        QVERIFY(!page->HasUnsavedChanges());
        const QByteArray before = ReadAll(ChannelsPath());
        page->ChannelWidget()->AddChannel(11, 0); // Lobby:1, as a double click in the tree brings it

        // The program's question first where it asks one; the restart offered after a save is declined.
        QList<bool> answers{save, false};
        if (AsksFirst(road))
            answers.prepend(true);
        bool allFit = true;
        BoxAnswerer answerer(answers, [&](CInformation* box) { allFit = allFit && TextFits(box); });
        Leave(page, road);
        QVERIFY(!QTest::currentTestFailed());
        const QString question = Translate(kQuestion);
        QTRY_VERIFY_WITH_TIMEOUT(answerer.texts.contains(question), kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!page->HasUnsavedChanges(), kScreenWaitMs);
        QCoreApplication::processEvents(); // a second question would come with the events now due
        QCOMPARE(answerer.texts.count(question), 1);
        QVERIFY(allFit);
        QCOMPARE(answerer.texts.count(Translate(kRestart)), save && ProgramGoesOn(road) ? 1 : 0);

        const QByteArray after = ReadAll(ChannelsPath());
        QCOMPARE(after.contains("DevID=\"11\""), save);
        if (!save)
            QCOMPARE(after, before);
        QCOMPARE(page->ChannelWidget()->Entries().size(), size_t(save ? 2 : 1));
    }

    // A channel added and deleted again leaves the page as saved: no road asks about it.
    void pickTakenBackAsksNothing_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road : {"tab switched", "tab closed", "exit", "switch user", "restart"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }

    void pickTakenBackAsksNothing()
    {
        QFETCH(QString, road);
        CRecordPlanWidget* page = OpenPage();
        QVERIFY(page);
        const QByteArray before = ReadAll(ChannelsPath());
        page->ChannelWidget()->AddChannel(11, 0);
        page->ChannelWidget()->Tiles().last()->findChild<QPushButton*>("btnDelete")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        BoxAnswerer answerer({true});
        Leave(page, road);
        QVERIFY(!QTest::currentTestFailed());
        QCoreApplication::processEvents(); // the leave's question would come with the events now due
        QCOMPARE(answerer.texts.count(Translate(kQuestion)), 0);
        QCOMPARE(answerer.texts.size(), AsksFirst(road) ? 1 : 0);
        QCOMPARE(ReadAll(ChannelsPath()), before);
    }

    // The exit, switch-user and restart questions while the backup helper records by plan say that the
    // recording ends and what follows on that road as "Start time record" stands (the main window
    // starts the helper after every login when it is ticked, whoever logs in); in any other state they
    // ask only.
    void endQuestionSaysRecordingEnds_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("told");
        const QString off = "Main.It does not start again by itself: %1 is not ticked in System Config.";
        const QList<QPair<const char*, QString>> roads = {
            {"exit", "Main.It starts again when the program next starts and a user logs in, whichever user, "
                     "as %1 is ticked in System Config."},
            {"switch user",
             "Main.It starts again when the next user logs in, whichever user, as %1 is ticked "
             "in System Config."},
            {"restart",
             "Main.It starts again when a user logs in after the restart, whichever user, as %1 is "
             "ticked in System Config."},
        };
        for (const auto& road : roads) {
            const QString name = QString::fromLatin1(road.first);
            QTest::addRow("%s, recording, ticked", road.first)
                << name << kBackupStateRecording << true << road.second;
            QTest::addRow("%s, recording, not ticked", road.first)
                << name << kBackupStateRecording << false << off;
            QTest::addRow("%s, paused", road.first) << name << kBackupStatePaused << true << QString();
            QTest::addRow("%s, no helper", road.first) << name << kBackupStateNone << true << QString();
        }
    }

    void endQuestionSaysRecordingEnds()
    {
        QFETCH(QString, road);
        QFETCH(int, state);
        QFETCH(bool, ticked);
        QFETCH(QString, told);
        SetBackupState(state);
        CAppContext::GetInstance()->bStartRecordPlan = ticked;
        const auto untick = qScopeGuard([] { CAppContext::GetInstance()->bStartRecordPlan = false; });
        // The box as shown: its text whole (the box grows to it), kept as a screenshot.
        bool fits = false;
        BoxAnswerer answerer({false}, [&](CInformation* box) {
            fits = TextFits(box);
            box->grab().save(
                ShotPath(QStringLiteral("endquestion_%1")
                             .arg(QTest::currentDataTag())
                             .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"))));
        });
        if (road == QLatin1String("exit")) {
            m_window->on_closeBtn_clicked(true, true);
        } else if (road == QLatin1String("switch user")) {
            m_window->TitleBar()->slo_Switch_click();
        } else {
            AppRestartActions actions(nullptr, m_window.get());
            QVERIFY(!actions.ConfirmRestart());
        }
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(fits);
        const QString text = answerer.texts.first();
        const QString question =
            Translate(road == QLatin1String("exit")          ? kExit
                      : road == QLatin1String("switch user") ? "Main.Are you sure to switch user now?"
                                                             : kRestartProgram);
        const QString box = QChar(0x201C) + Translate("Main.Start time record") + QChar(0x201D);
        QCOMPARE(text, told.isEmpty() ? question
                                      : Translate("Main.Scheduled recording is running and stops with the "
                                                  "program.") +
                                            " " + Translate(qPrintable(told)).arg(box) + "\n" + question);
        // Cancelled: nothing ended.
        QCOMPARE(CAppContext::GetInstance()->GetRunState().nBackupState, state);
        SetBackupState(kBackupStateNone);
    }
};

QTEST_MAIN(TstRecordPlanLeave)
#include "tst_recordplan_leave.moc"
