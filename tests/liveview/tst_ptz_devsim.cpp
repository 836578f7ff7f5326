// The PTZ panel end to end: its controls go through the live request handle, the main frame's post
// and the logic layer's configuration module to the program's plug-in and reach a simulated NVR,
// which reports the last PTZ command it took (devsim's "lastptz": channel, command, x, y, z, flag).
// The answers are handed back to the panel as the main window's dispatcher does, so a pan started
// from the panel shows on its button and the next click stops it.
#include "TestPaths.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CLogicMdl.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPushButton.h"
#include "CRealPlayHandle.h"
#include "ChannelRights.h"
#include "DevsimProcess.h"
#include "LiveHarness.h"
#include "LogicTestData.h"
#include "PtzFakes.h"
#include "RuntimeRecords.h"
#include "SdkRegistry.h"

namespace {
const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=4\n";
constexpr int kPage = 0;
constexpr int kWindow = 2;
constexpr int kChannel = 1;
} // namespace

class TstPtzDevsim : public QObject {
    Q_OBJECT

    DevsimProcess sim;
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<LiveHarness> frame;
    std::unique_ptr<CLogicMdl> router;
    std::unique_ptr<CPTZwnd> panel;
    int dev = 0;

    // Waits for the answers to everything posted so far and hands them to the panel, in order.
    bool Settle()
    {
        const std::vector<Inner_Msg_t> posted = frame->Posted();
        for (const Inner_Msg_t& m : posted) {
            if (m.kind != MSG_KIND_REQUEST)
                continue;
            RouterHarness::Answer a;
            if (!frame->WaitAnswer(m.seq, &a))
                return false;
            Inner_Msg_t response = a.response;
            emit frame->live.live->sig_ptzOnLogicMsgAck(a.request, response);
        }
        frame->ClearRecords();
        return true;
    }
    // devsim's fields of the last PTZ command: channel, command, x, y, z, flag.
    QStringList LastPtz()
    {
        return sim.control(QStringLiteral("lastptz nvr")).split(QLatin1Char(' ')).mid(1);
    }
    QPushButton* Button(const char* name) { return panel->findChild<QPushButton*>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start(QString::fromLatin1(kFleet)), qPrintable(sim.error()));
        registry = std::make_unique<SdkRegistry>(TestPaths::BinDir());
        QCOMPARE(registry->LoadAll(), 0);
        data = std::make_unique<LogicTestData>();
        LogicEnvironment env;
        env.registry = registry.get();
        frame = std::make_unique<LiveHarness>();
        router = std::make_unique<CLogicMdl>(env);
        frame->Attach(router.get());
        dev = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("nvr")));
        QVERIFY(dev > 0);
        RouterHarness::Answer login;
        QVERIFY(frame->WaitAnswer(frame->Request(MSG_LOGIN_DEVICE, {{6, dev}}), &login));
        QCOMPARE(login.response.result, 0);
        frame->ClearRecords();
        LiveWindow(kPage, kWindow, dev, kChannel);
        panel = std::make_unique<CPTZwnd>(kPage);
        panel->SetCurrentWnd(kWindow);
    }
    void cleanupTestCase()
    {
        panel.reset();
        frame->Attach(nullptr);
        router.reset();
        frame.reset();
        LiveWindow(kPage, kWindow, 0, 0, false);
        data.reset();
        registry.reset();
    }

    // A pad part held and let go, and a lens button held at the slider's speed: each press starts the
    // movement on the window's channel (flag 0) and the release stops it (flag 1).
    void heldControlsReachTheDevice()
    {
        CPushButton* up = panel->findChild<CPTZButtons*>()->btnUp;
        emit up->sig_btnClick(up->code(), 0);
        QVERIFY(Settle());
        QStringList last = LastPtz();
        QCOMPARE(last.value(0), QString::number(kChannel));
        QCOMPARE(last.value(1), QStringLiteral("0")); // up
        QCOMPARE(last.value(5), QStringLiteral("0"));
        emit up->sig_btnClick(up->code(), 1);
        QVERIFY(Settle());
        QCOMPARE(LastPtz().value(5), QStringLiteral("1"));

        panel->findChild<QSlider*>(QStringLiteral("StepSlider"))->setValue(5);
        QTest::mousePress(Button("btnZoomInc"), Qt::LeftButton);
        QVERIFY(Settle());
        last = LastPtz();
        const QString zoomCommand = last.value(1);
        QCOMPARE(last.value(0), QString::number(kChannel));
        QCOMPARE(last.value(2), QStringLiteral("5")); // the slider's speed
        QTest::mouseRelease(Button("btnZoomInc"), Qt::LeftButton);
        QVERIFY(Settle());
        QCOMPARE(LastPtz().value(1), zoomCommand);
        QCOMPARE(LastPtz().value(5), QStringLiteral("1"));
    }

    // Locate goes to the preset chosen in the list.
    void locatePreset()
    {
        Button("btnicon")->click();
        auto* presets = panel->findChild<QComboBox*>(QStringLiteral("comPrewset"));
        presets->setCurrentIndex(6);
        Button("btnPrewsetLocate")->click();
        QVERIFY(Settle());
        const QStringList last = LastPtz();
        QCOMPARE(last.value(0), QString::number(kChannel));
        QCOMPARE(last.value(2), QStringLiteral("7")); // the preset
    }

    // The function pages' commands reach the device with the numbers chosen on the panel: the cruise
    // selected in the list starts and stops (the stored status follows), a scan starts and stops,
    // and auto focus goes out at the page's speed. Fields: channel, command, x, y, z, flag.
    void functionsCarryTheirNumbers()
    {
        auto* list = panel->findChild<QComboBox*>(QStringLiteral("comFunlist"));
        list->setCurrentIndex(1);
        panel->findChild<QComboBox*>(QStringLiteral("comTour"))->setCurrentIndex(2);
        Button("btnTourstart")->click();
        QVERIFY(Settle());
        const QStringList start = LastPtz();
        QCOMPARE(start.value(0), QString::number(kChannel));
        QCOMPARE(start.value(2), QStringLiteral("3")); // cruise 3
        QCOMPARE(start.value(5), QStringLiteral("0"));
        QVERIFY(Button("btnTourstart")->isChecked());
        Button("btnTourstart")->click();
        QVERIFY(Settle());
        const QStringList stop = LastPtz();
        QVERIFY(stop.value(1) != start.value(1));
        QCOMPARE(stop.value(2), QStringLiteral("3"));
        QVERIFY(!Button("btnTourstart")->isChecked());

        list->setCurrentIndex(3);
        Button("btnScanstart")->click();
        QVERIFY(Settle());
        const QString scan = LastPtz().value(1);
        QVERIFY(Button("btnScanstart")->isChecked());
        Button("btnScanstart")->click();
        QVERIFY(Settle());
        QVERIFY(LastPtz().value(1) != scan); // the stop
        QVERIFY(!Button("btnScanstart")->isChecked());
        QVERIFY(list->isEnabled());

        panel->findChild<QSlider*>(QStringLiteral("StepSlider"))->setValue(4);
        list->setCurrentIndex(6);
        Button("btnAutoFous")->click();
        QVERIFY(Settle());
        const QStringList focus = LastPtz();
        QCOMPARE(focus.value(0), QString::number(kChannel));
        QCOMPARE(focus.value(2), QStringLiteral("4")); // the page's speed
    }

    // Pattern and aux from the panel reach the device with the numbers chosen there: pattern 3 is
    // recorded, run and stopped, aux 4 switched on and off. Fields: channel, command, x, y, z, flag.
    void patternAndAuxCarryTheirNumbers()
    {
        auto* list = panel->findChild<QComboBox*>(QStringLiteral("comFunlist"));
        list->setCurrentIndex(4);
        panel->findChild<QComboBox*>(QStringLiteral("comPatten"))->setCurrentIndex(2);
        QStringList commands;
        auto click = [&](const char* button) {
            Button(button)->click();
            if (!Settle())
                return false;
            const QStringList last = LastPtz();
            commands << last.value(1);
            return last.value(0) == QString::number(kChannel) && last.value(2) == QStringLiteral("3");
        };
        QVERIFY(click("btnPattenset"));   // record start
        QVERIFY(click("btnPattenset"));   // record end
        QVERIFY(click("btnPattenstart")); // run
        QVERIFY(Button("btnPattenstart")->isChecked());
        QVERIFY(click("btnPattenstart")); // stop
        QVERIFY(!Button("btnPattenstart")->isChecked());
        QCOMPARE(commands.size(), 4);
        QCOMPARE(QSet<QString>(commands.begin(), commands.end()).size(), 4);

        list->setCurrentIndex(5);
        panel->findChild<QLineEdit*>(QStringLiteral("lineAuxOrder"))->setText(QStringLiteral("4"));
        Button("btnOpenAux")->click();
        QVERIFY(Settle());
        const QStringList on = LastPtz();
        QCOMPARE(on.value(0), QString::number(kChannel));
        QCOMPARE(on.value(2), QStringLiteral("4"));
        Button("btnOpenAux")->click();
        QVERIFY(Settle());
        const QStringList off = LastPtz();
        QCOMPARE(off.value(2), QStringLiteral("4"));
        QVERIFY(off.value(1) != on.value(1));
        QVERIFY(list->isEnabled());
    }

    // The device keeps the presets it was given: the preset-list read (as the panel and the cruise
    // editor ask for it) brings them back into an empty list of the data manager.
    void presetListIsReadBack()
    {
        RouterHarness::Answer saved;
        QVERIFY(frame->WaitAnswer(
            frame->Request(MSG_PTZ_SET_PRESET, {{6, dev}, {0, kChannel}, {7, 5}}, "Door"), &saved));
        QCOMPARE(saved.response.result, 0);
        frame->ClearRecords();
        CDataManager::GetInstance()->ClearPtzPresets();
        const std::string key = std::to_string(dev) + ":" + std::to_string(kChannel);
        QVERIFY(!CDataManager::GetInstance()->HasPtzPresets(key));
        RouterHarness::Answer read;
        QVERIFY(frame->WaitAnswer(frame->Request(MSG_PTZ_GET_PRESETS, {{6, dev}, {0, kChannel}}), &read));
        QCOMPARE(read.response.result, 0);
        frame->ClearRecords();
        auto block = std::make_unique<PTZ_PRESET_BLOCK>();
        QVERIFY(CDataManager::GetInstance()->GetPtzPresets(key, block.get()));
        QCOMPARE(block->nCount, 1);
        QCOMPARE(int(block->presets[0].byPresetNo), 5);
        QCOMPARE(int(block->presets[0].byChannel), kChannel);
    }

    // Pan from the panel: the device takes the start, the stored status and the button show it, and
    // the next click sends the stop (the handle turns 40 into 41 while pan runs).
    void panStartsAndStops()
    {
        panel->findChild<QComboBox*>(QStringLiteral("comFunlist"))->setCurrentIndex(2);
        Button("btnPanstart")->click();
        QVERIFY(Settle());
        const QString start = LastPtz().value(1);
        PTZ_STATUS status;
        const std::string key = std::to_string(dev) + ":" + std::to_string(kChannel);
        QCOMPARE(CDataManager::GetInstance()->GetPtzStatus(key, &status), 0);
        QCOMPARE(status.nFunction, 4);
        QVERIFY(Button("btnPanstart")->isChecked());
        Button("btnPanstart")->click();
        QVERIFY(Settle());
        QVERIFY(LastPtz().value(1) != start);
        QCOMPARE(CDataManager::GetInstance()->GetPtzStatus(key, &status), 0);
        QCOMPARE(status.nFunction, 0);
        QVERIFY(!Button("btnPanstart")->isChecked());
    }

    // Steering follows the channel's rights as the guard's login stored them: Preview (all the Users
    // page gives besides Playback) steers, and so does a PTZ bit stored by hand; without either the
    // panel offers no control, and a pad command or a preset save or delete forced anyway is refused
    // before it is sent, with a log line and a notice each, the camera taking nothing.
    void steeringFollowsThePreviewRight_data()
    {
        QTest::addColumn<QString>("right"); // the channel's stored right-kind bits
        QTest::addColumn<bool>("steers");
        QTest::newRow("Preview and Playback, as the Users page saves them") << QStringLiteral("3") << true;
        QTest::newRow("Preview") << QStringLiteral("1") << true;
        QTest::newRow("a PTZ bit stored by hand") << QStringLiteral("8") << true;
        QTest::newRow("Playback only") << QStringLiteral("2") << false;
        QTest::newRow("Backup and E_focus") << QStringLiteral("20") << false;
        QTest::newRow("nothing") << QStringLiteral("0") << false;
    }
    void steeringFollowsThePreviewRight()
    {
        QFETCH(QString, right);
        QFETCH(bool, steers);
        CAppContext* ctx = CAppContext::GetInstance();
        const QString userBefore = ctx->strUserName;
        const auto rightsBefore = ctx->mapChannelRight;
        // The next row starts from the administrator's rights, also after a failed check.
        const auto restore = qScopeGuard([&] {
            ctx->strUserName = userBefore;
            ctx->mapChannelRight = rightsBefore;
            ctx->BuildRightsMap();
            panel->SetCurrentWnd(kWindow);
        });
        ctx->strUserName = QStringLiteral("guard");
        ctx->mapChannelRight = {{ChannelRights::Key(dev, kChannel), right}};
        ctx->BuildRightsMap();
        panel->SetCurrentWnd(kWindow);
        CPTZButtons* pad = panel->findChild<CPTZButtons*>();
        QCOMPARE(pad->isEnabled(), steers);
        for (const char* name : {"btnMouse", "btnZoomInc", "btnMoreFunctions"})
            QVERIFY2(Button(name)->isEnabled() == steers, name);
        const QString countBefore = sim.control(QStringLiteral("ptzcount nvr"));
        frame->ClearRecords();

        if (steers) {
            emit pad->btnUp->sig_btnClick(pad->btnUp->code(), 0);
            QVERIFY(Settle());
            QCOMPARE(LastPtz().value(1), QStringLiteral("0")); // up
            emit pad->btnUp->sig_btnClick(pad->btnUp->code(), 1);
            QVERIFY(Settle());
            QVERIFY(sim.control(QStringLiteral("ptzcount nvr")) != countBefore);
            QVERIFY(frame->Calls("showTipMessage").empty());
        } else {
            auto* presets = panel->findChild<QComboBox*>(QStringLiteral("comPrewset"));
            QStringList namesBefore;
            for (int i = 0; i < presets->count(); ++i)
                namesBefore << presets->itemText(i);
            const QRegularExpression refusal(
                QStringLiteral("^refused to steer channel %1 of device %2: the user \"guard\" holds neither "
                               "its Preview nor its PTZ right; nothing is sent")
                    .arg(kChannel + 1)
                    .arg(dev));
            for (int i = 0; i < 3; ++i)
                QTest::ignoreMessage(QtWarningMsg, refusal);
            emit pad->btnUp->sig_btnClick(pad->btnUp->code(), 0);
            panel->btnPrewsetSave_click();
            panel->btnPrewsetDelete_click();
            QVERIFY(frame->Posted().empty());
            const auto notices = frame->Calls("showTipMessage");
            QCOMPARE(int(notices.size()), 3);
            for (const auto& notice : notices)
                QCOMPARE(notice.text, QStringLiteral("LiveView.You have no right to preview this channel."));
            QStringList namesAfter;
            for (int i = 0; i < presets->count(); ++i)
                namesAfter << presets->itemText(i);
            QCOMPARE(namesAfter, namesBefore);
            QCOMPARE(sim.control(QStringLiteral("ptzcount nvr")), countBefore);
        }
    }
};

QTEST_MAIN(TstPtzDevsim)
#include "tst_ptz_devsim.moc"
