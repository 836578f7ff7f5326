// The live view module end to end, driven through the bus as the main window drives it
// (RouterHarness), against devsim through the program's plug-in and decoder library, with test
// panes on the frame store: pictures in the pane, the duplicate rule of a second open, close and
// device close freeing the decode port, snapshots and local recordings under safe names that read
// back, the disk check on a small (faked) volume, and the stall watcher's notifications.
#include "OwnFiles.h"
#include "TestPaths.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CLogicMdl.h"
#include "CRealPlayMdl.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "LogicTestData.h"
#include "Mp4Fragments.h"
#include "NewPlayer.h"
#include "ReadBack.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"
#include "SmallVolume.h"
#include "TestPane.h"

namespace {

const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.cam]\ntype=dvr\nanalog=2\ndigital=0\naudio=0\n"
                           "main=352x288\nsub=176x144\n";
// A device name that tries to leave the picture and record folders.
const char kHostileName[] = "../Gate/..\\x\x01";

intptr_t Ptr(QWidget* w)
{
    return reinterpret_cast<intptr_t>(w);
}

} // namespace

class TstLogicLive : public QObject {
    Q_OBJECT

    DevsimProcess sim;
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<NewPlayer> store;
    std::unique_ptr<DecodeChannelPool> pool;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<RouterHarness> frame;
    std::unique_ptr<CLogicMdl> router;
    QTemporaryDir folders;
    std::atomic<uint32_t> freeMiB{100000};
    int dev = 0;
    // The panes outlive the router: the frame store posts work for a pane to the GUI thread, which
    // runs after the module dropped the pane.
    std::unique_ptr<TestPane> paneA, paneB, paneC;

    CRealPlayMdl* live() const { return router->RealPlayModule(); }

    void StartLogic()
    {
        LogicEnvironment env;
        env.registry = registry.get();
        env.pool = pool.get();
        env.live.stallPassMs = 300;
        env.live.diskPassMs = 200;
        env.live.statusPassMs = 50;
        env.freeSpace = [this](const QString&, uint32_t* out) {
            *out = freeMiB.load();
            return true;
        };
        frame = std::make_unique<RouterHarness>();
        router = std::make_unique<CLogicMdl>(env);
        frame->Attach(router.get());
    }
    int Ask(int id, std::initializer_list<std::pair<int, intptr_t>> params, int ms = 15000)
    {
        RouterHarness::Answer a;
        if (!frame->WaitAnswer(frame->Request(id, params), &a, ms))
            return -100;
        return a.response.result;
    }
    // Logs the device in through the bus and gives it the hostile name.
    int LoggedInDevice()
    {
        const int id = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("cam")));
        if (id <= 0 || Ask(MSG_LOGIN_DEVICE, {{6, id}}) != 0)
            return 0;
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef device(mgr->GetDevice(id));
        mgr->Lock();
        std::memset(device->szDevName, 0, sizeof device->szDevName);
        std::memcpy(device->szDevName, kHostileName, sizeof kHostileName);
        mgr->Unlock();
        return id;
    }
    // Opens channel in pane with the window kind (sub stream).
    void Open(int channel, QWidget* pane, int kind, int windowCode = 1001)
    {
        frame->Notify(MSG_RP_OPEN_VIEW,
                      {{0, channel}, {1, 2}, {2, kind}, {4, Ptr(pane)}, {6, dev}, {8, windowCode}});
    }
    // The module handles its notifications in order: once the volume answer of a later 168 is in,
    // every earlier notification has been handled.
    bool Sync()
    {
        const int n = frame->Count(MSG_GUI_VOLUME);
        frame->Notify(MSG_RP_GET_VOLUME, {{0, 0}, {6, dev}});
        return frame->WaitNotices(MSG_GUI_VOLUME, n + 1);
    }
    Inner_Msg_t Last(int id)
    {
        Inner_Msg_t found = ZeroMsg();
        for (const Inner_Msg_t& m : frame->Notices())
            if (m.id == id)
                found = m;
        return found;
    }
    int LowestFreePort()
    {
        int port = -1;
        pool->FindFreePort(&port);
        return port;
    }
    CHANNEL_STATE State(int channel)
    {
        CHANNEL_STATE s;
        s.bOpen = -1;
        CDataManager::GetInstance()->GetChannelState(CRealPlayMdl::SessionKey(dev, channel), &s);
        return s;
    }

    // The stall and resume notices of channel 0 in the order sent: stall, resume, stall, ...
    std::vector<int> StallNotices()
    {
        std::vector<int> ids;
        for (const Inner_Msg_t& m : frame->Notices())
            if ((m.id == MSG_GUI_DATA_STALL || m.id == MSG_GUI_DATA_RESUME) && int(m.param[6]) == dev &&
                int(m.param[7]) == 0)
                ids.push_back(m.id);
        return ids;
    }
    bool StallNoticesAlternate()
    {
        const std::vector<int> ids = StallNotices();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] != (i % 2 == 0 ? MSG_GUI_DATA_STALL : MSG_GUI_DATA_RESUME))
                return false;
        return true;
    }
    bool StalledNow()
    {
        const std::vector<int> ids = StallNotices();
        return !ids.empty() && ids.back() == MSG_GUI_DATA_STALL;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start(QString::fromLatin1(kFleet)), qPrintable(sim.error()));
        registry = std::make_unique<SdkRegistry>(TestPaths::BinDir());
        QCOMPARE(registry->LoadAll(), 0);
        store = std::make_unique<NewPlayer>();
        pool = std::make_unique<DecodeChannelPool>(registry.get(), store.get(), nullptr);
        QVERIFY(pool->CreateChannels(DecodeChannelPool::kMaxChannels));
        QVERIFY(folders.isValid());
        StorageFolders storage;
        storage.picture = folders.path() + QStringLiteral("/pictures/new");
        storage.handleRecord = folders.path() + QStringLiteral("/records");
        CAppContext::GetInstance()->SetStorageFolders(storage);
    }
    void init()
    {
        data = std::make_unique<LogicTestData>();
        paneA = std::make_unique<TestPane>();
        paneB = std::make_unique<TestPane>();
        paneC = std::make_unique<TestPane>();
        freeMiB = 100000;
        CAppContext::GetInstance()->bIsCover = false;
        CAppContext::GetInstance()->nPictureType = 0;
        StartLogic();
        dev = LoggedInDevice();
        QVERIFY(dev > 0);
    }
    void cleanup()
    {
        if (frame)
            frame->Attach(nullptr);
        router.reset();
        frame.reset();
        QCoreApplication::sendPostedEvents();
        paneA.reset();
        paneB.reset();
        paneC.reset();
        data.reset();
    }
    void cleanupTestCase() { pool.reset(); }

    // A first open shows decoded pictures; the same channel again in a live window sends nothing; an
    // alarm window adds itself once and a second alarm window gets -14; closing the windows one by one
    // keeps the stream until the last, which frees the port and closes the channel state.
    void openDuplicateAndClose()
    {
        TestPane &a = *paneA, &b = *paneB, &c = *paneC;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        const Inner_Msg_t opened = Last(MSG_GUI_OPEN_RESULT);
        QCOMPARE(int(opened.param[1]), 0);
        QCOMPARE(int(opened.param[3]), 1001);
        QCOMPARE(int(opened.param[6]), dev);
        QTRY_VERIFY_WITH_TIMEOUT(!a.Frame().isNull(), 20000);
        const int port = live()->SessionPort(dev, 0);
        QVERIFY(port >= 0);
        QVERIFY(LowestFreePort() != port);
        QCOMPARE(State(0).bOpen, 1);
        QCOMPARE(State(0).nStreamType, 2);

        Open(0, &b, WND_KIND_LIVE);
        QVERIFY(Sync());
        QCOMPARE(frame->Count(MSG_GUI_OPEN_RESULT), 1);

        Open(0, &b, WND_KIND_ALARM);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 2));
        QCOMPARE(int(Last(MSG_GUI_OPEN_RESULT).param[1]), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!b.Frame().isNull(), 20000);
        Open(0, &c, WND_KIND_ALARM);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 3));
        QCOMPARE(int(Last(MSG_GUI_OPEN_RESULT).param[1]), -14);
        QCOMPARE(live()->SessionPort(dev, 0), port); // one stream for all windows

        QCOMPARE(Ask(MSG_RP_CLOSE_VIEW, {{0, 0}, {3, WND_KIND_ALARM}, {4, Ptr(&b)}, {6, dev}}), 0);
        QVERIFY(live()->HasSession(dev, 0));
        QCOMPARE(State(0).nWndKindMask & 2, 0);
        QCOMPARE(Ask(MSG_RP_CLOSE_VIEW, {{0, 0}, {3, WND_KIND_LIVE}, {4, Ptr(&a)}, {6, dev}}), 0);
        QVERIFY(!live()->HasSession(dev, 0));
        QCOMPARE(LowestFreePort(), port);
        QCOMPARE(State(0).bOpen, 0);
        QCOMPARE(Ask(MSG_RP_CLOSE_VIEW, {{0, 0}, {4, Ptr(&a)}, {6, dev}}), -1);
    }

    // A channel that plays in a live window plays as well in a window that shares its stream: an
    // e-map pop-up or a tour's window asking for the same stream type is added to the open stream and
    // answered, and a second one of its kind too (one stream for all).
    void sharingWindowsJoinAnOpenStream_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("e-map pop-up") << int(WND_KIND_EMAP);
        QTest::addRow("tour window") << int(WND_KIND_TOUR);
    }
    void sharingWindowsJoinAnOpenStream()
    {
        QFETCH(int, kind);
        TestPane &a = *paneA, &b = *paneB, &c = *paneC;
        Open(0, &a, WND_KIND_LIVE_USER);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        QCOMPARE(int(Last(MSG_GUI_OPEN_RESULT).param[1]), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!a.Frame().isNull(), 20000);
        const int port = live()->SessionPort(dev, 0);

        for (TestPane* pane : {&b, &c}) {
            const int answered = frame->Count(MSG_GUI_OPEN_RESULT);
            Open(0, pane, kind, 1);
            QVERIFY2(frame->WaitNotices(MSG_GUI_OPEN_RESULT, answered + 1), "the open was not answered");
            QCOMPARE(int(Last(MSG_GUI_OPEN_RESULT).param[1]), 0);
            QCOMPARE(int(Last(MSG_GUI_OPEN_RESULT).param[7]), kind);
            QTRY_VERIFY_WITH_TIMEOUT(!pane->Frame().isNull(), 20000);
        }
        QCOMPARE(live()->SessionPort(dev, 0), port);
    }

    // A device close ends every stream of the device and frees their ports; with no session at all
    // it answers -1. An open of a device that is not logged in answers -3, of an unknown one -7.
    void closeDeviceAndRefusedOpens()
    {
        QCOMPARE(Ask(MSG_RP_CLOSE_DEVICE, {{6, dev}}), -1);
        TestPane &a = *paneA, &b = *paneB;
        Open(0, &a, WND_KIND_LIVE);
        Open(1, &b, WND_KIND_LIVE, 1002);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 2));
        QCOMPARE(frame->Count(MSG_GUI_OPEN_RESULT, [](const Inner_Msg_t& m) { return m.param[1] == 0; }), 2);
        const int first = std::min(live()->SessionPort(dev, 0), live()->SessionPort(dev, 1));
        QVERIFY(first >= 0);
        QVERIFY(LowestFreePort() > std::max(live()->SessionPort(dev, 0), live()->SessionPort(dev, 1)));
        QCOMPARE(Ask(MSG_RP_CLOSE_DEVICE, {{6, dev}}), 0);
        QCOMPARE(LowestFreePort(), first);
        QVERIFY(!live()->HasSession(dev, 0) && !live()->HasSession(dev, 1));
        QCOMPARE(State(1).bOpen, 0);

        frame->Notify(MSG_RP_OPEN_VIEW, {{0, 0}, {1, 2}, {4, Ptr(&a)}, {6, 4242}});
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 3));
        QCOMPARE(int(Last(MSG_GUI_OPEN_RESULT).param[1]), -7);
        CDataManager::GetInstance()->SetDeviceLoginState(dev, 0);
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 4));
        QCOMPARE(int(Last(MSG_GUI_OPEN_RESULT).param[1]), -3);
        CDataManager::GetInstance()->SetDeviceLoginState(dev, 2);
    }

    // Closing one of two windows keeps the recording; closing the last one reports it (reason 0). A
    // stream switch keeps the session and stores the new stream type; a recording goes on into a new
    // file (reported with reason 1), which holds the other stream's pictures.
    void closeWithRecordingAndSwitch()
    {
        TestPane &a = *paneA, &b = *paneB;
        Open(0, &a, WND_KIND_LIVE);
        Open(0, &b, WND_KIND_ALARM);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 2));
        QCOMPARE(Ask(MSG_RP_START_RECORD, {{0, 0}, {1, 2}, {6, dev}}), 0);
        QCOMPARE(Ask(MSG_RP_SWITCH_STREAM, {{0, 0}, {6, dev}}), 0);
        QCOMPARE(State(0).nStreamType, 1);
        QCOMPARE(frame->Count(MSG_GUI_RECORD_STOPPED), 1); // sent before the answer
        QCOMPARE(int(Last(MSG_GUI_RECORD_STOPPED).param[1]), 1);
        QCOMPARE(Ask(MSG_RP_CLOSE_VIEW, {{0, 0}, {3, WND_KIND_ALARM}, {4, Ptr(&b)}, {6, dev}}), 0);
        QCOMPARE(frame->Count(MSG_GUI_RECORD_STOPPED), 1);
        const QString records = CAppContext::GetInstance()->GetStorageFolders().handleRecord;
        // The new file, made at the start, takes the main stream's pictures from its first key frame.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QFileInfo& f : QDir(records).entryInfoList(
                                  {QStringLiteral("*") + QLatin1String(ownfiles::kPartialMark) +
                                   QStringLiteral("*")},
                                  QDir::Files | QDir::Hidden))
                             if (ScanMp4File(f.filePath()).fragments > 0)
                                 return true;
                         return false;
                     },
                     15000),
                 "the new file holds no picture");
        QCOMPARE(Ask(MSG_RP_CLOSE_VIEW, {{0, 0}, {3, WND_KIND_LIVE}, {4, Ptr(&a)}, {6, dev}}), 0);
        QCOMPARE(frame->Count(MSG_GUI_RECORD_STOPPED), 2);
        const Inner_Msg_t stopped = Last(MSG_GUI_RECORD_STOPPED);
        QCOMPARE(int(stopped.param[1]), 0);
        QVERIFY(!live()->HasSession(dev, 0));
        const std::string video = testmedia::readVideo(
            QFile::encodeName(records + QLatin1Char('/') + QString::fromUtf8(stopped.text1)).toStdString());
        QVERIFY2(video.rfind("h264,352,288,", 0) == 0, video.c_str());
    }

    // A device that went away (101, fanned out as 171) loses its streams; a running recording is
    // reported with reason 3.
    void deviceGoneEndsStreams()
    {
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        const int port = live()->SessionPort(dev, 0);
        QVERIFY(port >= 0);
        QCOMPARE(Ask(MSG_RP_START_RECORD, {{0, 0}, {1, 2}, {6, dev}}), 0);
        frame->Notify(MSG_DEVICE_DISCONNECTED, {{6, dev}});
        QVERIFY(frame->WaitNotices(MSG_GUI_RECORD_STOPPED, 1));
        QCOMPARE(int(Last(MSG_GUI_RECORD_STOPPED).param[1]), 3);
        QVERIFY(Sync());
        QVERIFY(!live()->HasSession(dev, 0));
        QCOMPARE(LowestFreePort(), port);
    }

    // An open that asks for a snapshot (an alarm pane with Capture on) gets it once the stream has a
    // picture: one report with the file, named by the alarm's picture type, that reads back as a
    // picture. An open whose stream stops before any picture reports the failure once.
    void openTakesItsSnapshotOncePicturesArrive()
    {
        TestPane& a = *paneA;
        const int motionPicture = 12;
        frame->Notify(MSG_RP_OPEN_VIEW, {{0, 0},
                                         {1, 2},
                                         {2, WND_KIND_ALARM},
                                         {3, motionPicture},
                                         {4, Ptr(&a)},
                                         {6, dev},
                                         {7, 1},
                                         {8, 0}});
        QVERIFY(frame->WaitNotices(MSG_GUI_FILE_WRITTEN, 1));
        const Inner_Msg_t shot = Last(MSG_GUI_FILE_WRITTEN);
        QCOMPARE(shot.result, 0);
        QCOMPARE(int(shot.param[1]), motionPicture);
        const QString path = QString::fromUtf8(shot.text1);
        QVERIFY2(
            QFileInfo(path).fileName().startsWith(QStringLiteral("[%1][").arg(Translate("Alarm.Motion"))),
            qPrintable(path));
        std::vector<uint8_t> i420;
        int w = 0, h = 0;
        QVERIFY(testmedia::readFirstPicture(QFile::encodeName(path).toStdString(), i420, &w, &h));
        QVERIFY(Sync());
        QCOMPARE(frame->Count(MSG_GUI_FILE_WRITTEN), 1);

        // Closed at once: the snapshot is reported once either way (taken, or failed when no
        // picture came before the close), and nothing is left waiting.
        frame->Notify(MSG_RP_OPEN_VIEW, {{0, 1},
                                         {1, 2},
                                         {2, WND_KIND_ALARM},
                                         {3, motionPicture},
                                         {4, Ptr(paneB.get())},
                                         {6, dev},
                                         {7, 1},
                                         {8, 1}});
        QCOMPARE(Ask(MSG_RP_CLOSE_VIEW, {{0, 1}, {3, WND_KIND_ALARM}, {4, Ptr(paneB.get())}, {6, dev}}), 0);
        QVERIFY(frame->WaitNotices(MSG_GUI_FILE_WRITTEN, 2));
        const Inner_Msg_t second = Last(MSG_GUI_FILE_WRITTEN);
        QVERIFY(second.result == -1 || QFileInfo(QString::fromUtf8(second.text1)).size() > 0);
        QTest::qWait(1000); // five passes of the snapshot worker
        QCOMPARE(frame->Count(MSG_GUI_FILE_WRITTEN), 2);
    }

    // Snapshots asked for in a row at one name (three clicks within a second name one file): each is
    // a file of its own beside the operator's file at that name, which stays as it was, and each
    // report names the file written (the picture list's rows take it from there).
    void snapshotsInOneSecondTakeFreeNames()
    {
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!a.Frame().isNull(), 20000);
        const QString folder =
            CAppContext::GetInstance()->GetStorageFolders().picture + QStringLiteral("/row");
        QVERIFY(QDir().mkpath(folder));
        const QString named = folder + QStringLiteral("/Gate_Channel_1-20240102_030405.jpg");
        QFile operatorFile(named);
        QVERIFY(operatorFile.open(QIODevice::WriteOnly));
        operatorFile.write("the operator's picture");
        operatorFile.close();
        for (int i = 0; i < 3; ++i)
            frame->Notify(MSG_RP_CAPTURE, {{0, 0}, {1, CRealPlayMdl::kCaptureLive}, {6, dev}},
                          named.toUtf8().constData());
        QVERIFY(frame->WaitNotices(MSG_GUI_FILE_WRITTEN, 3));
        QStringList written;
        for (const Inner_Msg_t& shot : frame->Notices()) {
            if (shot.id != MSG_GUI_FILE_WRITTEN)
                continue;
            QCOMPARE(shot.result, 0);
            written << QString::fromUtf8(shot.text1);
        }
        written.sort();
        QCOMPARE(written, (QStringList{folder + "/Gate_Channel_1-20240102_030405_1.jpg",
                                       folder + "/Gate_Channel_1-20240102_030405_2.jpg",
                                       folder + "/Gate_Channel_1-20240102_030405_3.jpg"}));
        for (const QString& path : written) {
            std::vector<uint8_t> i420;
            int w = 0, h = 0;
            QVERIFY2(testmedia::readFirstPicture(QFile::encodeName(path).toStdString(), i420, &w, &h),
                     qPrintable(path));
        }
        QVERIFY(operatorFile.open(QIODevice::ReadOnly));
        QCOMPARE(operatorFile.readAll(), QByteArray("the operator's picture"));
    }

    // A snapshot lands in the picture folder under the made-safe device name and reads back as a
    // picture; one that names its path (the operator's, named by the page) lands there, its folder
    // made; one of a channel without a session reports -1 with an empty path. A local recording
    // lands under a safe name in the record folder, its stop is reported (reason 0) and it decodes.
    void snapshotAndRecording()
    {
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!a.Frame().isNull(), 20000);

        frame->Notify(MSG_RP_CAPTURE, {{0, 0}, {1, CRealPlayMdl::kCaptureLive}, {6, dev}});
        QVERIFY(frame->WaitNotices(MSG_GUI_FILE_WRITTEN, 1));
        Inner_Msg_t shot = Last(MSG_GUI_FILE_WRITTEN);
        QCOMPARE(shot.result, 0);
        const QString path = QString::fromUtf8(shot.text1);
        const QString folder = CAppContext::GetInstance()->GetStorageFolders().picture;
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("[RealCapture][")), qPrintable(path));
        QVERIFY(!QFileInfo(path).fileName().contains(QStringLiteral("..")));
        QVERIFY(path.endsWith(
            QStringLiteral("_1]") +
            QDateTime::fromSecsSinceEpoch(shot.param[7]).toString(QStringLiteral("yyyyMMdd_hhmmss")) +
            QStringLiteral(".jpg")));
        std::vector<uint8_t> i420;
        int w = 0, h = 0;
        QVERIFY(testmedia::readFirstPicture(QFile::encodeName(path).toStdString(), i420, &w, &h));
        QCOMPARE(w, 176);

        const QString named = folder + QStringLiteral("/made/Gate_Channel_1-20240102_030405.jpg");
        frame->Notify(MSG_RP_CAPTURE, {{0, 0}, {1, CRealPlayMdl::kCaptureLive}, {6, dev}},
                      named.toUtf8().constData());
        QVERIFY(frame->WaitNotices(MSG_GUI_FILE_WRITTEN, 2));
        shot = Last(MSG_GUI_FILE_WRITTEN);
        QCOMPARE(shot.result, 0);
        QCOMPARE(QString::fromUtf8(shot.text1), named);
        QVERIFY(shot.param[7] != 0);
        QVERIFY(testmedia::readFirstPicture(QFile::encodeName(named).toStdString(), i420, &w, &h));

        frame->Notify(MSG_RP_CAPTURE, {{0, 1}, {1, CRealPlayMdl::kCaptureLive}, {6, dev}});
        QVERIFY(frame->WaitNotices(MSG_GUI_FILE_WRITTEN, 3));
        shot = Last(MSG_GUI_FILE_WRITTEN);
        QCOMPARE(shot.result, -1);
        QCOMPARE(shot.text1[0], '\0');

        QCOMPARE(Ask(MSG_RP_START_RECORD, {{0, 0}, {1, 2}, {6, dev}}), 0);
        QCOMPARE(int(CDataManager::GetInstance()->GetChannelRecording(CRealPlayMdl::SessionKey(dev, 0))), 1);
        QCOMPARE(Ask(MSG_RP_START_RECORD, {{0, 0}, {1, 2}, {6, dev}}), -1); // records already
        const QString records = CAppContext::GetInstance()->GetStorageFolders().handleRecord;
        // A second of video in the complete fragments of the file being written (the folder holds the
        // earlier cases' files too), however slowly a busy machine writes it.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QFileInfo& f : QDir(records).entryInfoList(
                                  {QStringLiteral("*") + QLatin1String(ownfiles::kPartialMark) +
                                   QStringLiteral("*")},
                                  QDir::Files | QDir::Hidden))
                             if (ScanMp4File(f.filePath()).videoMs >= 1000)
                                 return true;
                         return false;
                     },
                     20000),
                 "the recording holds no second of video");
        QCOMPARE(Ask(MSG_RP_STOP_RECORD, {{0, 0}, {6, dev}}), 0);
        QVERIFY(frame->WaitNotices(MSG_GUI_RECORD_STOPPED, 1));
        const Inner_Msg_t stopped = Last(MSG_GUI_RECORD_STOPPED);
        QCOMPARE(int(stopped.param[1]), 0);
        QCOMPARE(QString::fromUtf8(stopped.text2), records);
        const QString file = QString::fromUtf8(stopped.text1);
        QVERIFY2(!file.contains(QLatin1Char('/')) && !file.contains(QStringLiteral("..")), qPrintable(file));
        QVERIFY(file.endsWith(QStringLiteral(".mp4")));
        const std::string video =
            testmedia::readVideo(QFile::encodeName(records + QLatin1Char('/') + file).toStdString());
        QVERIFY2(video.rfind("h264,176,144,", 0) == 0, video.c_str());
        QCOMPARE(Ask(MSG_RP_STOP_RECORD, {{0, 0}, {6, dev}}), -1);
    }

    // A snapshot the disk does not take is reported with the system's error number (param[8]), so that
    // the page can say why: a picture folder that cannot be made (a file stands in its way), and, where
    // the machine lets the test mount one, a full tmpfs as the picture folder.
    void snapshotThatCannotBeWrittenSaysWhy_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("folder that cannot be made") << false;
        QTest::newRow("full tmpfs") << true;
    }
    void snapshotThatCannotBeWrittenSaysWhy()
    {
        QFETCH(bool, fullDisk);
        std::unique_ptr<SmallVolume> disk;
        if (fullDisk) {
            QString why;
            disk = SmallVolume::MakeTmpfs(256, &why);
            if (!disk)
                QSKIP(qPrintable("no tmpfs here: " + why));
        }
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!a.Frame().isNull(), 20000);
        CAppContext* ctx = CAppContext::GetInstance();
        QByteArray named;
        if (disk) {
            StorageFolders folders = ctx->GetStorageFolders();
            folders.picture = disk->Path();
            ctx->SetStorageFolders(folders);
            QVERIFY(disk->Fill());
        } else {
            const QString blocker = ctx->GetStorageFolders().picture + QStringLiteral("/blocker");
            QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            named = (blocker + QStringLiteral("/sub/shot.jpg")).toUtf8();
        }
        frame->Notify(MSG_RP_CAPTURE, {{0, 0}, {1, CRealPlayMdl::kCaptureLive}, {6, dev}}, named.constData());
        QVERIFY(frame->WaitNotices(MSG_GUI_FILE_WRITTEN, 1));
        const Inner_Msg_t shot = Last(MSG_GUI_FILE_WRITTEN);
        QCOMPARE(shot.result, -1);
        QCOMPARE(int(shot.param[8]), fullDisk ? ENOSPC : ENOTDIR);
        if (disk)
            QCOMPARE(QDir(disk->Path()).entryList(QDir::Files), QStringList());
    }

    // On a volume with less than 2 MiB free: without isCover every recording stops with reason 2 and
    // the check ends; a later start runs it again; with isCover the GUI is told (13) and the recording
    // runs on.
    void diskCheckOnASmallVolume()
    {
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        QCOMPARE(Ask(MSG_RP_START_RECORD, {{0, 0}, {1, 2}, {6, dev}}), 0);
        freeMiB = 1;
        QVERIFY(frame->WaitNotices(MSG_GUI_RECORD_STOPPED, 1));
        QCOMPARE(int(Last(MSG_GUI_RECORD_STOPPED).param[1]), 2);
        QCOMPARE(frame->Count(MSG_GUI_DISK_LOW), 0);

        CAppContext::GetInstance()->bIsCover = true;
        QCOMPARE(Ask(MSG_RP_START_RECORD, {{0, 0}, {1, 2}, {6, dev}}), 0);
        QVERIFY(frame->WaitNotices(MSG_GUI_DISK_LOW, 2));
        QCOMPARE(frame->Count(MSG_GUI_RECORD_STOPPED), 1);
        QCOMPARE(Ask(MSG_RP_STOP_RECORD, {{0, 0}, {6, dev}}), 0);
    }

    // A disk that fills under a recording while the free-space check sees room (a quota, another
    // writer; here a file-size limit): the recording ends and is reported with reason 2, as on a low
    // disk, and no longer counts as running.
    void fullDiskTheCheckMissedEndsTheRecording()
    {
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!a.Frame().isNull(), 20000);
        // No file may grow past 256 KiB: the recording's first key frame finds no room for it.
        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        limited.rlim_cur = 256 * 1024;
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const int started = Ask(MSG_RP_START_RECORD, {{0, 0}, {1, 2}, {6, dev}});
        const bool stopped = started == 0 && frame->WaitNotices(MSG_GUI_RECORD_STOPPED, 1);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        QCOMPARE(started, 0);
        QVERIFY(stopped);
        QCOMPARE(int(Last(MSG_GUI_RECORD_STOPPED).param[1]), 2);
        QCOMPARE(frame->Count(MSG_GUI_DISK_LOW), 0);
        QCOMPARE(Ask(MSG_RP_STOP_RECORD, {{0, 0}, {6, dev}}), -1);
    }

    // A stalled device raises 7 once and 8 once when the data comes back.
    void stallRaisesOneNoticeEach()
    {
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!a.Frame().isNull(), 20000);
        // On a busy machine the stream itself may miss a pass and raise a stall of its own. That is
        // a stall too, so the check is on the order: each stall of the channel gets one notice and
        // is followed by one resume before the next stall, however many passes it lasts.
        QTest::qWait(700); // data flowing over a few passes
        QVERIFY2(StallNoticesAlternate(), "a stall or resume notice repeated while data flows");
        const int stallsBefore = frame->Count(MSG_GUI_DATA_STALL);
        const bool stalledBefore = StalledNow();
        QCOMPARE(sim.control(QStringLiteral("stall cam 2500")), QStringLiteral("OK"));
        // A stall the stream already had when the command came is the same stall, with no new notice.
        if (!stalledBefore)
            QVERIFY(frame->WaitNotices(MSG_GUI_DATA_STALL, stallsBefore + 1));
        QVERIFY(QTest::qWaitFor([&] { return !StalledNow(); }, 15000));
        const Inner_Msg_t stall = Last(MSG_GUI_DATA_STALL);
        QCOMPARE(int(stall.id), int(MSG_GUI_DATA_STALL));
        QCOMPARE(int(stall.param[6]), dev);
        QCOMPARE(int(stall.param[7]), 0);
        QTest::qWait(1000); // more passes with data flowing
        QVERIFY2(StallNoticesAlternate(), "a stall or resume notice repeated over one stall");
        QVERIFY(QTest::qWaitFor([&] { return !StalledNow(); }, 15000));
    }

    // A stream-status report of a plug-in stops the stream (it stays in the table, idle) and tells the
    // GUI with the mapped result; unknown codes and handles are dropped.
    void streamStatusStopsTheStream()
    {
        TestPane& a = *paneA;
        Open(0, &a, WND_KIND_LIVE);
        QVERIFY(frame->WaitNotices(MSG_GUI_OPEN_RESULT, 1));
        const int port = live()->SessionPort(dev, 0);
        QVERIFY(port >= 0);
        CRealPlayMdl::StreamStatusCallback(987654, 1, live());
        const int handle = live()->SessionHandle(dev, 0);
        CRealPlayMdl::StreamStatusCallback(handle, 7, live());
        QVERIFY(handle != 0);
        CRealPlayMdl::StreamStatusCallback(handle, 3, live());
        QVERIFY(frame->WaitNotices(MSG_GUI_STREAM_STATUS, 1));
        QCOMPARE(frame->Count(MSG_GUI_STREAM_STATUS), 1);
        QCOMPARE(int(Last(MSG_GUI_STREAM_STATUS).param[1]), -1);
        QVERIFY(live()->HasSession(dev, 0));
        QCOMPARE(live()->SessionPort(dev, 0), -1);
        QCOMPARE(LowestFreePort(), port);
        QCOMPARE(State(0).bOpen, 0);
    }
};

QTEST_MAIN(TstLogicLive)
#include "tst_logic_live.moc"
