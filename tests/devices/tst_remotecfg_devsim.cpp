// The device configuration page against the configuration library and devsim, offscreen: the page
// hosts libSetwright.so, whose callbacks reach the real logic layer (RouterHarness, the program's
// plug-in) and a devsim NVR. Command 0 hands over the 44-byte login record; the network settings are
// read (262) and written (263) through devsim; the preview toggle (147) opens and closes the single
// window; an answer that never comes ends the wait with a time-out, and a second callback meanwhile is
// refused.
#include "TestPaths.h"
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <memory>
#include <thread>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CLogicMdl.h"
#include "CPlayWndInfo.h"
#include "CSubRemoteCfg.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "LogicTestData.h"
#include "NewPlayer.h"
#include "QMyLabel.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"
#include "Setwright.h"

namespace {

const char* const kFleet =
    "[fleet]\nclip_seconds=1\n"
    "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=4\nalarm_in=4\nalarm_out=2\n";

// Hands the answers the harness receives to the program's logic routes (where the configuration
// service takes 262 and 263), one at a time in arrival order, as the main window's pump thread does.
// While held, answers are kept back instead: to the page they never came.
class AnswerPump {
public:
    explicit AnswerPump(RouterHarness& harness) : m_h(harness)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~AnswerPump()
    {
        m_h.waiter.update([&] { m_stop = true; });
        m_thread.join();
    }
    void Hold(bool on)
    {
        m_h.waiter.update([&] { m_hold = on; });
    }
    std::vector<RouterHarness::Answer> TakeHeld()
    {
        std::lock_guard<std::mutex> lock(m_h.waiter.m);
        return std::exchange(m_held, {});
    }

private:
    void Run()
    {
        size_t fed = 0;
        for (;;) {
            std::vector<RouterHarness::Answer> fresh;
            m_h.waiter.waitFor([&] { return m_stop || m_h.answers.size() > fed; }, 100);
            {
                std::lock_guard<std::mutex> lock(m_h.waiter.m);
                if (m_stop)
                    return;
                fresh.assign(m_h.answers.begin() + long(fed), m_h.answers.end());
                fed = m_h.answers.size();
                if (m_hold) {
                    m_held.insert(m_held.end(), fresh.begin(), fresh.end());
                    fresh.clear();
                }
            }
            for (const RouterHarness::Answer& a : fresh)
                LogicRoutes::Program().DeliverAnswer(a.request, a.response);
        }
    }

    RouterHarness& m_h;
    std::thread m_thread;
    bool m_stop = false; // under the waiter's mutex, like the two below
    bool m_hold = false;
    std::vector<RouterHarness::Answer> m_held;
};

QStringList CallLog()
{
    QStringList log;
    Setwright_CallLog(&log, true);
    return log;
}

} // namespace

class TstRemoteCfgDevsim : public QObject {
    Q_OBJECT

    DevsimProcess sim;
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<NewPlayer> frameStore;
    std::unique_ptr<DecodeChannelPool> pool;
    std::unique_ptr<RouterHarness> frame;
    std::unique_ptr<CLogicMdl> router;
    std::unique_ptr<AnswerPump> pump;
    std::unique_ptr<CSubRemoteCfg> page;
    int dev = 0;

    template <class T> T* Child(const char* name) { return page->findChild<T*>(QLatin1String(name)); }
    QString Text(const char* edit) { return Child<QLineEdit>(edit)->text(); }
    QString Status() { return Child<QLabel>("labStatus")->text(); }
    int Ask(int id, std::initializer_list<std::pair<int, intptr_t>> params)
    {
        RouterHarness::Answer a;
        if (!frame->WaitAnswer(frame->Request(id, params), &a))
            return -100;
        return a.response.result;
    }
    struct SingleState {
        const QWidget* pane;
        int state, play, stream, kind, devId, channel;
    };
    SingleState Single()
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* w = CAppContext::GetInstance()->GetSingleWndState();
        return {w->pWnd, w->nState, w->nPlayStatus, w->nStreamType, w->nWndKind, int(w->lDevID), w->nChannel};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start(QString::fromLatin1(kFleet)), qPrintable(sim.error()));
        registry = std::make_unique<SdkRegistry>(TestPaths::BinDir());
        QCOMPARE(registry->LoadAll(), 0);
        frameStore = std::make_unique<NewPlayer>();
        pool = std::make_unique<DecodeChannelPool>(registry.get(), frameStore.get(), nullptr);
        QVERIFY(pool->CreateChannels(DecodeChannelPool::kMaxChannels));
    }
    void init()
    {
        data = std::make_unique<LogicTestData>();
        LogicEnvironment env;
        env.registry = registry.get();
        env.pool = pool.get();
        frame = std::make_unique<RouterHarness>();
        router = std::make_unique<CLogicMdl>(env);
        frame->Attach(router.get());
        pump = std::make_unique<AnswerPump>(*frame);
        dev = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("nvr")));
        QVERIFY(dev > 0);
        QCOMPARE(Ask(MSG_LOGIN_DEVICE, {{6, dev}}), 0);
        page = std::make_unique<CSubRemoteCfg>();
        page->resize(900, 600);
        CallLog();
    }
    void cleanup()
    {
        page.reset();
        pump.reset();
        frame->Attach(nullptr);
        router.reset();
        frame.reset();
        data.reset();
    }
    void cleanupTestCase()
    {
        pool.reset();
        frameStore.reset();
        sim.stop();
    }

    // Command 0 is answered by the page itself with the device's login record (no request is
    // posted); the library shows it. A device that is gone answers -1.
    void commandZeroHandsOverTheLoginRecord()
    {
        const DEVICE_INFO rec = LogicTestData::Snapshot(dev);
        unsigned char expected[kLoginRecordBytes];
        WriteLoginRecord(rec, expected);
        page->RefreshDevice(dev);
        unsigned char got[kLoginRecordBytes + 4];
        std::memset(got, 0xEE, sizeof got);
        const size_t posts = frame->Posted(MSG_CFG_GET).size();
        QCOMPARE(page->OnGetConfig(0, 0, 0, got, 0), 0);
        QCOMPARE(frame->Posted(MSG_CFG_GET).size(), posts);
        QCOMPARE(std::memcmp(got, expected, kLoginRecordBytes), 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(got + kLoginRecordBytes), 4),
                 QByteArray(4, '\xEE'));
        QCOMPARE(rec.nTotalChannel, 4);
        QCOMPARE(Child<QLabel>("labDevice")->text(),
                 QStringLiteral("NVR: 4 channels (%1 video, %2 digital), 4 alarm inputs, 2 alarm outputs")
                     .arg(rec.nVideoChannel)
                     .arg(rec.nDigitChannel));
        QCOMPARE(Child<QComboBox>("cmbChannel")->count(), 4);
        QVERIFY(CallLog().contains(QStringLiteral("get 0 0 0 0 = 0")));

        page->RefreshDevice(dev + 100);
        QCOMPARE(page->OnGetConfig(0, 0, 0, got, 0), -1);
        QVERIFY(CallLog().contains(QStringLiteral("get 0 0 0 0 = -1")));
        QCOMPARE(Status(), QStringLiteral("The device is not available (-1)."));
        QVERIFY(!Child<QPushButton>("btnRead")->isEnabled());
    }

    // The library reads the network settings through 262 and writes them through 263: devsim's
    // network record takes the new mask and gateway, and a read shows them back. A write the device
    // refuses is reported as failed.
    void networkSettingsRoundTrip()
    {
        page->RefreshDevice(dev);
        QCOMPARE(Status(), QStringLiteral("Settings read."));
        QCOMPARE(Text("editIp"), QStringLiteral("127.0.0.1"));
        QCOMPARE(Text("editMask"), QStringLiteral("255.0.0.0"));
        QCOMPARE(Text("editPort"), QString::number(sim.port(QStringLiteral("nvr"))));
        const std::vector<Inner_Msg_t> reads = frame->Posted(MSG_CFG_GET);
        QCOMPARE(reads.size(), size_t(1));
        QCOMPARE(reads[0].param[7], 41);
        QCOMPARE(reads[0].param[1], -1);
        QCOMPARE(reads[0].param[6], dev);

        Child<QLineEdit>("editMask")->setText(QStringLiteral("255.255.0.0"));
        Child<QLineEdit>("editGateway")->setText(QStringLiteral("127.0.0.254"));
        Child<QPushButton>("btnSave")->click();
        QCOMPARE(Status(), QStringLiteral("Settings saved."));
        const QString written = sim.control(QStringLiteral("lastwrite nvr 20"));
        QVERIFY2(written.startsWith(QStringLiteral("OK -1 ")), qPrintable(written));
        const QByteArray block = QByteArray::fromHex(written.section(QLatin1Char(' '), 2).toLatin1());
        QVERIFY(block.size() >= 84);
        QCOMPARE(block.mid(64, 12).toHex(), QByteArray("7f000001ffff00007f0000fe"));
        QCOMPARE(qFromLittleEndian<qint32>(block.constData() + 80), sim.port(QStringLiteral("nvr")));

        Child<QLineEdit>("editGateway")->clear();
        Child<QPushButton>("btnRead")->click();
        QCOMPARE(Text("editGateway"), QStringLiteral("127.0.0.254"));
        QCOMPARE(Text("editMask"), QStringLiteral("255.255.0.0"));

        QCOMPARE(sim.control(QStringLiteral("fail nvr write:20 -1")), QStringLiteral("OK"));
        Child<QPushButton>("btnSave")->click();
        QVERIFY2(Status().startsWith(QStringLiteral("Saving the settings failed (")), qPrintable(Status()));
        // A form the library refuses never reaches the page.
        const size_t sets = frame->Posted(MSG_CFG_SET).size();
        Child<QLineEdit>("editIp")->setText(QStringLiteral("127.0.0.300"));
        Child<QPushButton>("btnSave")->click();
        QCOMPARE(Status(), QStringLiteral("The IP address is not valid."));
        QCOMPARE(frame->Posted(MSG_CFG_SET).size(), sets);
    }

    // Start: one 160 for the single window with the library's widget's pane, at once; a second start
    // while it plays posts nothing. Stop: one 152, and the record is idle. A device that is not logged
    // in gets the pane attached, nothing played and the pane's word that the device is offline.
    void previewToggle()
    {
        page->RefreshDevice(dev);
        auto* widget = Child<QWidget>("widPreview");
        Child<QComboBox>("cmbChannel")->setCurrentIndex(2);
        QElapsedTimer started;
        started.start();
        Child<QPushButton>("btnPreview")->click();
        QVERIFY(started.elapsed() < 1000);
        QCOMPARE(Child<QPushButton>("btnPreview")->text(), QStringLiteral("Stop preview"));
        const std::vector<Inner_Msg_t> opens = frame->Posted(MSG_RP_OPEN_VIEW);
        QCOMPARE(opens.size(), size_t(1));
        const auto* pane = widget->findChild<QMyLabel*>();
        QVERIFY(pane);
        QCOMPARE(opens[0].kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(opens[0].param[0], 2);
        QCOMPARE(opens[0].param[1], 2);
        QCOMPARE(opens[0].param[2], int(WND_KIND_SINGLE));
        QCOMPARE(opens[0].param[4], reinterpret_cast<intptr_t>(pane));
        QCOMPARE(opens[0].param[6], dev);
        const SingleState single = Single();
        QCOMPARE(single.pane, static_cast<const QWidget*>(pane));
        QCOMPARE(single.state, 1);
        QCOMPARE(single.play, 1);
        QCOMPARE(single.stream, 2);
        QCOMPARE(single.kind, int(WND_KIND_SINGLE));
        QCOMPARE(single.channel, 2);
        QCOMPARE(single.devId, dev);

        QCOMPARE(page->OnSetConfig(147, 3, widget, 1), 0);
        QCOMPARE(frame->Posted(MSG_RP_OPEN_VIEW).size(), size_t(1));

        Child<QPushButton>("btnPreview")->click();
        const std::vector<Inner_Msg_t> closes = frame->Posted(MSG_RP_CLOSE_VIEW);
        QCOMPARE(closes.size(), size_t(1));
        QCOMPARE(closes[0].param[0], 2);
        QCOMPARE(closes[0].param[3], int(WND_KIND_SINGLE));
        QCOMPARE(closes[0].param[4], reinterpret_cast<intptr_t>(pane));
        QCOMPARE(closes[0].param[6], dev);
        QCOMPARE(Single().state, 0);
        QCOMPARE(page->OnSetConfig(147, 2, widget, 0), 0);
        QCOMPARE(frame->Posted(MSG_RP_CLOSE_VIEW).size(), size_t(1));
        QVERIFY(CallLog().contains(QStringLiteral("set 147 2 1 = 0")));

        const int offline = LogicTestData::AddDevice("127.0.0.2", sim.port(QStringLiteral("nvr")));
        page->RefreshDevice(offline);
        QCOMPARE(page->OnSetConfig(147, 0, widget, 1), 0);
        QCOMPARE(frame->Posted(MSG_RP_OPEN_VIEW).size(), size_t(1));
        QCOMPARE(Single().state, 0);
        QCOMPARE(Single().pane, static_cast<const QWidget*>(pane));
        // The pane says why nothing plays, until the preview is stopped.
        QCOMPARE(pane->OverlayText(), Translate("toolFuction.The device is not online!"));
        QCOMPARE(page->OnSetConfig(147, 0, widget, 0), 0);
        QVERIFY(pane->OverlayText().isEmpty());
    }

    // No answer: the wait ends after the page's time-out with kCfgTimedOut, the interface keeps
    // running meanwhile, and a callback that comes during the wait is refused without a request. The
    // late answer changes nothing; the next request gets its own answer.
    void unansweredRequestTimesOut()
    {
        page->RefreshDevice(dev);
        page->SetAnswerWaitMs(1200);
        pump->Hold(true);
        const size_t before = frame->Posted(MSG_CFG_GET).size();
        SETWRIGHT_NET_SETTINGS net{};
        int nested = 0;
        bool ticked = false;
        QTimer::singleShot(200, page.get(), [&] {
            ticked = true;
            SETWRIGHT_NET_SETTINGS other{};
            nested = page->OnGetConfig(41, -1, 0, &other, 0);
        });
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(page->OnGetConfig(41, -1, 0, &net, 0), CSubRemoteCfg::kCfgTimedOut);
        QVERIFY2(waited.elapsed() >= 1200, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(ticked);
        QCOMPARE(nested, CSubRemoteCfg::kCfgBusy);
        QCOMPARE(frame->Posted(MSG_CFG_GET).size(), before + 1);

        // The device answered meanwhile; the answer reaches the page late.
        std::vector<RouterHarness::Answer> held;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const RouterHarness::Answer& a : pump->TakeHeld())
                    held.push_back(a);
                return !held.empty();
            },
            5000));
        pump->Hold(false);
        for (const RouterHarness::Answer& late : held)
            LogicRoutes::Program().DeliverAnswer(late.request, late.response);
        QCoreApplication::processEvents();
        std::memset(&net, 0, sizeof net);
        QCOMPARE(page->OnGetConfig(41, -1, 0, &net, 0), 0);
        QCOMPARE(QString::fromLatin1(net.szIP), QStringLiteral("127.0.0.1"));
    }
};

QTEST_MAIN(TstRemoteCfgDevsim)
#include "tst_remotecfg_devsim.moc"
