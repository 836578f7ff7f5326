// The record-plan page as the program builds it (the page registry's page, wired to the main
// window) against the backup helper (bin/Rivelta.exe on 127.0.0.1:9800) on a real X server: a helper
// left recording by a client that crashed is shown by the window of the next client as it is; Run
// starts the helper with timed recording, a second click pauses it and a third resumes it, each
// shown by the button once the helper answered; a saved plan with the restart accepted restarts it. A
// run that records nothing says why from the helper's answer (no channel, an empty weekly plan, no
// usable recording folder), and channels picked but not saved are asked about when Run is clicked.
// What the helper received is read from its command log. The helper runs from the scratch tree's
// bin/ (hard links of the built one), so it writes its log, index and recordings into the scratch
// data folder, never into the runnable tree's demo data.
#include "HeldLoadMonitor.h"
#include "TestPaths.h"
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <memory>

#include "BackupHelperPort.h"
#include "BackupState.h"
#include "BoxAnswerer.h"
#include "CChannelWidget.h"
#include "CClient.h"
#include "CGuiCenter.h"
#include "CRecordPlanWidget.h"
#include "CRecordTimeWidget.h"
#include "FatherTabWidget.h"
#include "LinkTree.h"
#include "ProgramPages.h"
#include "RecordPlanData.h"
#include "RecordPlanRules.h"
#include "SkinFixture.h"

namespace {

bool PortFree()
{
    return HelperPortFree();
}

// The record-plan devices and one of the family the built plug-in serves (12 "Yard", family 0): a
// channel of it gives the helper a device session to record with.
QByteArray RunDataXml()
{
    return QByteArray(kRecordPlanDataXml)
        .replace("</DeviceInfo>",
                 "    <Device ID=\"12\" DevName=\"Yard\" bIp=\"0\" Adress=\"127.0.0.1\" Port=\"1\" "
                 "TotalChannel=\"2\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" "
                 "DevType=\"1\" OrgID=\"0\"/>\n</DeviceInfo>");
}
constexpr int kYard = 12;

// backup.xml holding the given channels.
void StoreChannels(const std::vector<RecordPlan::RecordChannelEntry>& entries)
{
    CXmlBackUpManager& store = CDataManager::GetInstance()->GetBackupStore();
    RecordPlan::WriteChannels(entries, store);
    QCOMPARE(store.Save(), 0);
}

// backupPeriod.xml holding every day whole (allDay) or no period at all.
void StoreWeek(bool allDay)
{
    RecordPlan::RecordWeek week{};
    if (allDay)
        for (RecordPlan::RecordDay& day : week)
            day[0] = RecordPlan::FromSpan({0, 86400, RecordPlan::kRegularMask});
    CXmlBackupPeriodTimeManager& store = CDataManager::GetInstance()->GetBackupPeriodStore();
    RecordPlan::WriteWeek(week, store);
    QCOMPARE(store.Save(), 0);
}

} // namespace

class TstRecordPlanRun : public QObject {
    Q_OBJECT
    std::unique_ptr<SkinFixture> m_skin;
    std::unique_ptr<FatherTabWidget> m_window;
    QString m_log;

    QStringList Commands() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    int State() const { return CAppContext::GetInstance()->GetRunState().nBackupState; }
    // The helper of the scratch tree: its data folder is the scratch tree's.
    QString Helper() const { return m_skin->Tree().Bin() + QStringLiteral("/Rivelta.exe"); }

    // The window as the program makes it at start; its controller takes the built helper.
    void MakeWindow()
    {
        FatherTabWidget::Hooks hooks;
        hooks.confirmExit = [] { return true; };
        hooks.exitLoop = [](int) {};
        hooks.recordStopWait = [](int) {};
        m_window = std::make_unique<FatherTabWidget>(nullptr, hooks);
        HoldLoadMonitor(*m_window);
        CClient::Settings settings = m_window->BackupClient()->GetSettings();
        settings.programPath = Helper();
        settings.quitTimeoutMs = 5000;
        settings.watchIntervalMs = 50;
        m_window->BackupClient()->SetSettings(settings);
    }

    // The page as ShowPage makes it, with its Run button and its state label.
    struct RunPage {
        std::unique_ptr<QWidget> made;
        CRecordPlanWidget* page = nullptr;
        QPushButton* run = nullptr;
        QLabel* label = nullptr;
    };
    void ShowRunPage(RunPage* shown)
    {
        ShowPage(&shown->made);
        shown->page = qobject_cast<CRecordPlanWidget*>(shown->made.get());
        QVERIFY(shown->page);
        shown->run = shown->page->findChild<QPushButton*>("btnRun");
        shown->label = shown->page->findChild<QLabel*>("labRun");
        QVERIFY(shown->run && shown->label);
    }

    // The page as the page registry makes it, wired to the window, shown.
    void ShowPage(std::unique_ptr<QWidget>* page)
    {
        std::unique_ptr<QWidget> made(MakeProgramPage(CGuiCenter::kRecordPlan, 0));
        QVERIFY(qobject_cast<CRecordPlanWidget*>(made.get()));
        made->resize(1000, 680);
        made->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.get()));
        *page = std::move(made);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(PortFree(), "port 9800 is taken");
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_skin = std::make_unique<SkinFixture>(1, true);
        QVERIFY(LinkTree(TestPaths::BinDir(), m_skin->Tree().Bin()));
        m_log = m_skin->Tree().Path(QStringLiteral("commands.log"));
        qputenv("RIVELTA_COMMAND_LOG", m_log.toLocal8Bit());
        m_skin->Tree().Write(QStringLiteral("Organization/data.xml"), RunDataXml());
        // The folder the helper records into (none: it records nothing, and says so).
        SetBackupFolder(BackupFolder());
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->strUserName = QStringLiteral("admin");
        ctx->nUserRight = 0xFFFF; // the administrator saves the record plan
        ctx->mapChannelRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
        ctx->bEventDialog = false;
        ctx->bStartRecordPlan = false;
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        mgr->LoadAll();
        // The weekly plan records all day: a run records whenever it has a channel.
        StoreWeek(true);
    }

    QString BackupFolder() const { return m_skin->Tree().Path(QStringLiteral("BackupRecord")); }
    void SetBackupFolder(const QString& folder)
    {
        QSettings config(CAppContext::GetInstance()->ConfigPath(), QSettings::IniFormat);
        config.setValue(QStringLiteral("Storage/BackupRecordPath"), folder);
    }

    // A client crashed and left its helper recording: the next client's window, started without
    // "start the record plan", finds it and its Record Plan page shows it running. Quitting from the
    // page ends it.
    void helperLeftByACrashedClientIsShown()
    {
        // The plan it records: a channel of a device it has a plug-in for.
        StoreChannels({{kYard, 0, RecordPlan::kVideoChannel}});
        QVERIFY(!QTest::currentTestFailed());
        // The crashed client: a shell that starts the helper with timed recording and ends.
        const QString ended = m_skin->Tree().Path(QStringLiteral("client-ends"));
        QProcess client;
        client.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                                 QStringLiteral("\"$0\" admin TimeRecord >/dev/null 2>&1 & "
                                                                "while [ ! -e \"$1\" ]; do sleep 0.05; done"),
                                                 Helper(), ended});
        QVERIFY(client.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!PortFree(), 10000);
        QFile(ended).open(QIODevice::WriteOnly);
        QVERIFY(client.waitForFinished(5000));

        MakeWindow();
        QVERIFY(m_window->BackupClient()->IsAdopted());
        RunPage shown;
        ShowRunPage(&shown);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 10000);
        QVERIFY(shown.run->isChecked());
        QCOMPARE(shown.label->text(), Translate("RecordPlan.Running"));
        QVERIFY(Commands().contains(QStringLiteral("qprocess::status")));

        SendBackUpProgress(m_window.get(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->BackupClient()->HasProcess(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 10000);
        QCOMPARE(State(), 0);
        QVERIFY(!shown.run->isChecked());
        QFile::remove(m_log);
    }

    // The page shows what the helper answers about the plan it read, not only that it started.
    // Rows: nothing picked; a channel picked and not saved, saved at Run's question; the same left
    // unsaved there (the run records what is saved: nothing, and says so; the pick stays on the page).
    void runSaysWhetherItRecords_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("saveAtRun");
        QTest::addColumn<int>("state");
        QTest::newRow("nothing picked") << false << false << kBackupStateNoChannel;
        QTest::newRow("picked, saved at Run") << true << true << kBackupStateRecording;
        QTest::newRow("picked, left unsaved") << true << false << kBackupStateNoChannel;
    }

    void runSaysWhetherItRecords()
    {
        QFETCH(bool, pick);
        QFETCH(bool, saveAtRun);
        QFETCH(int, state);
        StoreChannels({});
        QVERIFY(!QTest::currentTestFailed());
        QFile::remove(m_log);
        if (!m_window)
            MakeWindow();
        RunPage shown;
        ShowRunPage(&shown);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(State(), 0);
        if (pick)
            shown.page->ChannelWidget()->AddChannel(kYard, 0);

        BoxAnswerer boxes({saveAtRun});
        QTest::mouseClick(shown.run, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->BackupClient()->HasProcess(), 10000);
        // Two status answers handled: the state is the helper's, not the click's.
        QTRY_VERIFY_WITH_TIMEOUT(Commands().count(QStringLiteral("qprocess::status")) >= 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(State(), state, 10000);
        QCOMPARE(shown.run->isChecked(), state == kBackupStateRecording);
        QCOMPARE(shown.label->text(), state == kBackupStateRecording
                                          ? Translate("RecordPlan.Running")
                                          : Translate("RecordPlan.Stopped: no channel to record"));
        QCOMPARE(boxes.texts.size(), pick ? 1 : 0);
        CXmlBackUpManager& store = CDataManager::GetInstance()->GetBackupStore();
        QCOMPARE(store.GetFirstChannel() != nullptr, saveAtRun);
        QCOMPARE(shown.page->ChannelWidget()->HasUnsavedChanges(), pick && !saveAtRun);
        QCOMPARE(shown.page->ChannelWidget()->Entries().size(), size_t(pick ? 1 : 0));

        SendBackUpProgress(m_window.get(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->BackupClient()->HasProcess(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 10000);
    }

    // A run that records nothing says why, from the helper's answer: no channel saved, a weekly plan
    // without a period, no recording folder set, or one that cannot be made (a file stands in its
    // path). Each is mended where the operator mends it, and the next Run records.
    void runSaysWhyItRecordsNothing_data()
    {
        QTest::addColumn<bool>("channel");
        QTest::addColumn<bool>("week");
        QTest::addColumn<QString>("folder"); // "ok", "unset" or "under a file"
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("no channel") << false << true << "ok" << kBackupStateNoChannel
                                    << "RecordPlan.Stopped: no channel to record";
        QTest::newRow("empty weekly plan") << true << false << "ok" << kBackupStateEmptyWeek
                                           << "RecordPlan.Stopped: the weekly plan is empty";
        QTest::newRow("no folder set") << true << true << "unset" << kBackupStateNoFolder
                                       << "RecordPlan.Stopped: no writable recording folder";
        QTest::newRow("folder cannot be made") << true << true << "under a file" << kBackupStateNoFolder
                                               << "RecordPlan.Stopped: no writable recording folder";
    }

    void runSaysWhyItRecordsNothing()
    {
        QFETCH(bool, channel);
        QFETCH(bool, week);
        QFETCH(QString, folder);
        QFETCH(int, state);
        QFETCH(QString, text);
        if (channel)
            StoreChannels({{kYard, 0, RecordPlan::kVideoChannel}});
        else
            StoreChannels({});
        StoreWeek(week);
        QVERIFY(!QTest::currentTestFailed());
        const QString blocker = m_skin->Tree().Path(QStringLiteral("a-file"));
        if (folder == QLatin1String("unset")) {
            SetBackupFolder(QString());
        } else if (folder == QLatin1String("under a file")) {
            m_skin->Tree().Write(QStringLiteral("a-file"), "not a folder");
            SetBackupFolder(blocker + QStringLiteral("/BackupRecord"));
        }
        QFile::remove(m_log);
        if (!m_window)
            MakeWindow();
        RunPage shown;
        ShowRunPage(&shown);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(State(), 0);

        QTest::mouseClick(shown.run, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->BackupClient()->HasProcess(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Commands().count(QStringLiteral("qprocess::status")) >= 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(State(), state, 10000);
        QVERIFY(!shown.run->isChecked());
        QCOMPARE(shown.label->text(), CInitLanguage::GetInstance()->Translate(text));

        // Mended: Run has the helper read the plan and the settings again, and it records.
        StoreChannels({{kYard, 0, RecordPlan::kVideoChannel}});
        StoreWeek(true);
        SetBackupFolder(BackupFolder());
        QTest::mouseClick(shown.run, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Commands().contains(QStringLiteral("qprocess::restart")), 10000);
        // The restart's own reply says "start": the state counts once two status answers came after it.
        const auto statusAfterRestart = [this] {
            const QStringList commands = Commands();
            return commands.mid(commands.lastIndexOf(QStringLiteral("qprocess::restart")))
                .count(QStringLiteral("qprocess::status"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(statusAfterRestart() >= 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(State(), kBackupStateRecording, 10000);
        QCOMPARE(shown.label->text(), Translate("RecordPlan.Running"));

        SendBackUpProgress(m_window.get(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->BackupClient()->HasProcess(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 10000);
        QFile::remove(blocker);
    }

    void runPauseResumeRestart()
    {
        // A plan with a channel the helper records.
        StoreChannels({{kYard, 0, RecordPlan::kVideoChannel}});
        QVERIFY(!QTest::currentTestFailed());
        RunPage shown;
        ShowRunPage(&shown);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(State(), 0);
        QVERIFY(!shown.run->isChecked());

        QTest::mouseClick(shown.run, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 10000);
        QVERIFY(m_window->BackupClient()->HasProcess());
        QVERIFY(shown.run->isChecked());
        QCOMPARE(shown.label->text(), Translate("RecordPlan.Running"));

        QTest::mouseClick(shown.run, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.run->isChecked(), 5000);
        QCOMPARE(shown.label->text(), Translate("RecordPlan.Stop"));
        QVERIFY(Commands().contains(QStringLiteral("qprocess::pause")));

        QTest::mouseClick(shown.run, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.run->isChecked(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Commands().contains(QStringLiteral("qprocess::start")), 5000);

        // A saved plan, the restart accepted: the helper is told to read its configuration again.
        BoxAnswerer boxes({true});
        QTest::mouseClick(shown.page->TimeWidget()->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Commands().contains(QStringLiteral("qprocess::restart")), 10000);
        QCOMPARE(boxes.texts.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 5000);

        // Quit through the same commands: the helper ends and the button shows it stopped.
        SendBackUpProgress(m_window.get(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->BackupClient()->HasProcess(), 10000);
        QCOMPARE(State(), 0);
        QVERIFY(!shown.run->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 5000);
        // The helper wrote into the scratch data folder.
        QVERIFY(QFile::exists(m_skin->Tree().Path(QStringLiteral("Organization/Rivelta.log"))));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        CDataManager::DestroyInstance();
        qunsetenv("RIVELTA_COMMAND_LOG");
        m_skin.reset();
    }
};

QTEST_MAIN(TstRecordPlanRun)
#include "tst_recordplan_run.moc"
