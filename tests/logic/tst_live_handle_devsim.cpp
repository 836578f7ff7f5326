// The live request handle end to end: requests from the test thread (as the pages call them on the
// GUI thread), answers and notifications handed to the handle on a pump thread (as the main window's
// message pump does), through the bus, the program's plug-in and decoder library against devsim, with
// a test pane on the frame store. A channel of a device that is not logged in opens after the login
// the handle asks for; the trees, titles, snapshot and recording index entries follow; the close
// frees the stream.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>
#include <unistd.h>

#include "CAppContext.h"
#include "CLogicMdl.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CRealPlayMdl.h"
#include "CRecordIndex.h"
#include "CRecordIndexDb.h"
#include "LiveDevsim.h"
#include "LiveHarness.h"
#include "LiveRules.h"
#include "LogicTestData.h"
#include "ResultTexts.h"
#include "SmallVolume.h"
#include "TestPane.h"

namespace {
const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.cam]\ntype=dvr\nanalog=2\ndigital=0\naudio=0\n"
                           "main=352x288\nsub=176x144\n";
constexpr int kCode = 1; // live page 0, window 1
} // namespace

class TstLiveHandleDevsim : public QObject {
    Q_OBJECT

    // Devsim, the SDK tree and the decode channels; its own login is not the program's and ends at once.
    std::unique_ptr<LiveDevsim> live;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<LiveHarness> frame;
    std::unique_ptr<CLogicMdl> router;
    std::unique_ptr<CRecordIndex> index;
    QTemporaryDir folders;
    std::unique_ptr<TestPane> pane;

    int IndexCount(int dev, int type, bool picture)
    {
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.byPicture = picture ? 1 : 0;
        q.nDeviceId = dev;
        q.tEnd = 0x7fffffff;
        q.nRecordType = type;
        q.nMaxEntries = 8;
        VG_Record_File_Info out[8];
        return index->QueryRecords(q, out, 8);
    }
    bool WaitPosted(int id, int count)
    {
        return frame->waiter.waitFor(
            [&] {
                int n = 0;
                for (const Inner_Msg_t& m : frame->posted)
                    n += m.id == id;
                return n >= count;
            },
            15000);
    }
    // A field of the window's record, read under the window-state lock (the pump writes records).
    template <class Fn> int WndField(Fn fn)
    {
        const auto lock = CAppContext::LockWndStates();
        return int(fn(*LiveWndState(kCode, WND_KIND_LIVE_USER)));
    }
    // The paths of the index's manual recordings of the device in folder.
    QStringList IndexedRecordings(int dev, const QString& folder)
    {
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.nDeviceId = dev;
        q.tEnd = 0x7fffffff;
        q.nRecordType = 4;
        q.nMaxEntries = 8;
        VG_Record_File_Info out[8];
        QStringList paths;
        const int n = index->QueryRecords(q, out, 8);
        for (int i = 0; i < n; ++i)
            if (CRecordIndexDb::EntryPath(out[i]).startsWith(folder + QLatin1Char('/')))
                paths << CRecordIndexDb::EntryPath(out[i]);
        return paths;
    }
    // The final name a recording being written in folder plans, read from its hidden name; empty
    // while there is none.
    static QString PlannedName(const QString& folder)
    {
        static const QRegularExpression hidden(QStringLiteral("^\\.(.+)\\.zorvik-part-\\d+-\\d+$"));
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch m = hidden.match(name);
            if (m.hasMatch())
                return m.captured(1);
        }
        return QString();
    }
    // Opens channel 0 of a new device of the simulator in the window and waits for its pictures.
    int OpenChannel()
    {
        const int dev = LogicTestData::AddDevice("127.0.0.1", live->sim.port(QStringLiteral("cam")));
        CRealPlayHandle* handle = CRealPlayHandle::GetInstance();
        if (dev <= 0 || !handle->LoginDevice(dev) || !frame->WaitCall("LoginDevice", {dev}))
            return 0;
        handle->OpenLiveView(dev, 0, 2, kCode, WND_KIND_LIVE_USER);
        if (!frame->WaitCall("SetChannelImage", {dev, 0, 0, 0, 0}) ||
            !QTest::qWaitFor([&] { return !pane->Frame().isNull(); }, 20000))
            return 0;
        return dev;
    }
    // The manual recording folder, set for the test while it lives.
    struct RecordFolder {
        explicit RecordFolder(const QString& path)
        {
            StorageFolders storage = CAppContext::GetInstance()->GetStorageFolders();
            saved = storage.handleRecord;
            storage.handleRecord = path;
            CAppContext::GetInstance()->SetStorageFolders(storage);
        }
        ~RecordFolder()
        {
            StorageFolders storage = CAppContext::GetInstance()->GetStorageFolders();
            storage.handleRecord = saved;
            CAppContext::GetInstance()->SetStorageFolders(storage);
        }
        QString saved;
    };

    int RecordedFiles()
    {
        int files = 0;
        QDirIterator it(CAppContext::GetInstance()->GetStorageFolders().handleRecord,
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        for (; it.hasNext(); it.next())
            ++files;
        return files;
    }

private slots:
    void initTestCase()
    {
        live = std::make_unique<LiveDevsim>();
        const QString failed = live->start(kFleet, QStringLiteral("cam"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        live->logout();
        QVERIFY(folders.isValid());
        CAppContext* ctx = CAppContext::GetInstance();
        StorageFolders storage;
        storage.picture = folders.path() + QStringLiteral("/pictures");
        storage.handleRecord = folders.path() + QStringLiteral("/records");
        ctx->SetStorageFolders(storage);
        ctx->nPictureType = 0;
        ctx->nRecordType = 2;
    }
    void init()
    {
        data = std::make_unique<LogicTestData>();
        pane = std::make_unique<TestPane>();
        CAppContext::GetInstance()->SetLiveWindow(pane.get(), 0, kCode, 0);
        index = std::make_unique<CRecordIndex>(folders.path());
        CRealPlayHandle::Hooks hooks;
        hooks.index = index.get();
        CRealPlayHandle::GetInstance()->SetHooks(hooks);

        LogicEnvironment env;
        env.registry = &live->registry;
        env.pool = &live->pool;
        env.live.stallPassMs = 300;
        env.login.retryPassMs = 50;
        frame = std::make_unique<LiveHarness>();
        frame->SetAnswerLostLogins(false); // the handle answers a lost login itself
        router = std::make_unique<CLogicMdl>(env);
        frame->Attach(router.get());
        frame->StartPump(CRealPlayHandle::GetInstance());
    }
    void cleanup()
    {
        frame->StopPump();
        frame->Attach(nullptr);
        router.reset();
        frame.reset();
        CRealPlayHandle::DestroyInstance();
        QCoreApplication::sendPostedEvents();
        CAppContext::GetInstance()->SetLiveWindow(nullptr, 0, kCode, 0);
        LiveWndState(kCode, WND_KIND_LIVE_USER)->Reset();
        pane.reset();
        index.reset();
        data.reset();
    }

    void cleanupTestCase() { live.reset(); }

    void openBehindLoginThenRecordAndClose()
    {
        const int dev = LogicTestData::AddDevice("127.0.0.1", live->sim.port(QStringLiteral("cam")));
        QVERIFY(dev > 0);
        CRealPlayHandle* handle = CRealPlayHandle::GetInstance();

        // Not logged in: a login request carries the open's key; the open follows its answer.
        handle->OpenLiveView(dev, 0, 2, kCode, WND_KIND_LIVE_USER);
        const auto logins = frame->Posted(MSG_LOGIN_DEVICE);
        QCOMPARE(int(logins.size()), 1);
        QVERIFY(logins[0].context > 0);
        QVERIFY(WaitPosted(MSG_RP_OPEN_VIEW, 1));
        const Inner_Msg_t open = frame->Posted(MSG_RP_OPEN_VIEW)[0];
        QCOMPARE(int(open.param[6]), dev);
        QCOMPARE(int(open.param[8]), kCode);
        QCOMPARE(open.param[4], reinterpret_cast<intptr_t>(pane.get()));
        QCOMPARE(handle->TakeDeferredMessage(logins[0].context, nullptr), -1);
        QVERIFY(frame->WaitCall("LoginDevice", {dev}));

        // The open result: channel icon opened, title, pictures in the pane.
        QVERIFY(frame->WaitCall("SetChannelImage", {dev, 0, 0, 0, 0}));
        QVERIFY(frame->WaitCall("EnableRefresWnd", {kCode, 0, 0}));
        const auto titles = frame->Calls("SetWndTitle");
        QCOMPARE(int(titles.size()), 1);
        QCOMPARE(titles[0].text,
                 QStringLiteral("127.0.0.1:") + CDataManager::GetInstance()->GetChannelName(dev, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!pane->Frame().isNull(), 20000);
        QCOMPARE(router->RealPlayModule()->HasSession(dev, 0), true);

        // The login went to the operation log through the GUI queue.
        bool logged = false;
        Inner_Msg_t m;
        while (CAppContext::GetInstance()->PopGuiMessage(&m) == 0)
            logged = logged || (m.id == MSG_GUI_LOG &&
                                QString::fromUtf8(m.text1).endsWith(QStringLiteral("Login success")));
        QVERIFY(logged);

        // A snapshot is written to the path the page named and lands in the index as a manual
        // picture (type 14). A path too long for the message is refused, never cut to another name.
        const QString shot = folders.filePath(QStringLiteral("shots/Gate_Channel_1-20240102_030405.jpg"));
        QVERIFY(!handle->CaptureLivePicture(kCode, folders.filePath(QString(300, QLatin1Char('a'))), 0));
        QVERIFY(handle->CaptureLivePicture(kCode, shot, 0));
        QTRY_COMPARE_WITH_TIMEOUT(IndexCount(dev, CRealPlayHandle::kCaptureManual, true), 1, 15000);
        QVERIFY(!QImage(shot).isNull());

        // A local recording: started, then stopped once it holds pictures; indexed as type 4.
        QCOMPARE(handle->ToggleLocalRecord(kCode), 0);
        QVERIFY(frame->WaitCall("SetChannelImage", {dev, 0, 3, 0, 0}));
        QCOMPARE(WndField([](const CPlayWndInfo& w) { return w.bLocalRecord; }), 1);
        // The file exists from the start; pictures reach it until the stop. Forty more decoded
        // pictures span more than a loop of the one-second clip, so a key frame is recorded.
        QTRY_VERIFY_WITH_TIMEOUT(RecordedFiles() > 0, 15000);
        const quint64 shown = pane->PresentCount();
        QTRY_VERIFY_WITH_TIMEOUT(pane->PresentCount() > shown + 40, 30000);
        QCOMPARE(handle->ToggleLocalRecord(kCode), 0);
        QVERIFY(frame->WaitCall("SetWndBtnState", {kCode, 1, 0}));
        QTRY_COMPARE_WITH_TIMEOUT(IndexCount(dev, 4, false), 1, 15000);
        QVERIFY(frame->WaitCall("SetChannelImage", {dev, 0, 2, 0, 0}));

        // Closing the window ends the stream; the tree shows the channel closed.
        handle->CloseLiveView(kCode, WND_KIND_LIVE_USER);
        QCOMPARE(WndField([](const CPlayWndInfo& w) { return w.nState; }), 0);
        QVERIFY(frame->WaitCall("SetChannelImage", {dev, 0, 1, 0, 0}));
        QVERIFY(frame->WaitCall("resetWnd", {kCode, 0}));
        QCOMPARE(router->RealPlayModule()->HasSession(dev, 0), false);
    }

    void recordingKeptBesideAFileThatTookItsName_data()
    {
        QTest::addColumn<int>("operatorBytes");
        // The size of a recording the handle removes as holding nothing, and one it would index.
        QTest::newRow("an operator's file of 100 bytes") << 100;
        QTest::newRow("an operator's file of 5,000 bytes") << 5000;
    }

    // A file the operator (or another user of a shared folder) puts at the recording's planned name
    // while it records: the recording is kept beside it under the first free numbered name, and the
    // stop acts on that file alone: it is indexed and named in the notice; the operator's file is
    // neither removed nor indexed (the recycler deletes what the index holds).
    void recordingKeptBesideAFileThatTookItsName()
    {
        QFETCH(int, operatorBytes);
        const QString folder = folders.filePath(QStringLiteral("taken-%1").arg(operatorBytes));
        const RecordFolder records(folder);
        const int dev = OpenChannel();
        QVERIFY(dev > 0);
        CRealPlayHandle* handle = CRealPlayHandle::GetInstance();
        QCOMPARE(handle->ToggleLocalRecord(kCode), 0);
        QVERIFY(frame->WaitCall("SetWndBtnState", {kCode, 1, 1}));
        QString planned;
        QTRY_VERIFY_WITH_TIMEOUT(!(planned = PlannedName(folder)).isEmpty(), 15000);
        const QString theirs = QDir(folder).filePath(planned);
        const QByteArray bytes(operatorBytes, 'o');
        {
            QFile f(theirs);
            QVERIFY(f.open(QIODevice::NewOnly) && f.write(bytes) == bytes.size());
        }
        // Forty more decoded pictures span more than a loop of the one-second clip: a key frame is
        // recorded.
        const quint64 shown = pane->PresentCount();
        QTRY_VERIFY_WITH_TIMEOUT(pane->PresentCount() > shown + 40, 30000);
        QCOMPARE(handle->ToggleLocalRecord(kCode), 0);
        QVERIFY(frame->WaitCall("SetWndBtnState", {kCode, 1, 0}));

        const QFileInfo name(planned);
        const QString kept =
            QDir(folder).filePath(name.completeBaseName() + QStringLiteral("_1.") + name.suffix());
        QTRY_COMPARE_WITH_TIMEOUT(IndexedRecordings(dev, folder), QStringList{kept}, 15000);
        QVERIFY2(QFileInfo(kept).size() > CRealPlayHandle::kEmptyRecordBytes, qPrintable(kept));
        QFile f(theirs);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        QTRY_VERIFY_WITH_TIMEOUT(frame->Called("showTipMessage", {1, 1}), 15000);
        QStringList notices;
        for (const auto& call : frame->Calls("showTipMessage"))
            notices << call.text;
        QCOMPARE(notices, QStringList{kept});
        handle->CloseLiveView(kCode, WND_KIND_LIVE_USER);
        QVERIFY(frame->WaitCall("resetWnd", {kCode, 0}));
    }

    // A folder in which no file can be made (not writable by the user, or a read-only volume where
    // the test runs as root): the start is refused, the button does not show a recording, and the
    // operator reads why.
    void recordingRefusedWhereNoFileCanBeMade()
    {
        std::unique_ptr<SmallVolume> volume;
        QString closed;
        int reason = EACCES;
        if (::geteuid() == 0) {
            QString why;
            volume = SmallVolume::MakeTmpfs(8192, &why);
            if (!volume || !volume->MakeReadOnly(&why))
                QSKIP(qPrintable("no read-only volume here: " + why));
            closed = volume->Path();
            reason = EROFS;
        } else {
            closed = folders.filePath(QStringLiteral("closed"));
            QVERIFY(QDir().mkpath(closed));
            QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const RecordFolder records(closed);
        const int dev = OpenChannel();
        QVERIFY(dev > 0);
        frame->ClearRecords();
        QCOMPARE(CRealPlayHandle::GetInstance()->ToggleLocalRecord(kCode), 0);
        QVERIFY(frame->WaitCall("SetWndBtnState", {kCode, 1, 0}));
        QVERIFY(frame->WaitCall("showTipMessage", {1, 0}));
        QCOMPARE(frame->Calls("showTipMessage")[0].text, RecordingNotMadeText(reason));
        QVERIFY(!frame->Called("SetWndBtnState", {kCode, 1, 1}));
        QCOMPARE(WndField([](const CPlayWndInfo& w) { return w.bLocalRecord; }), 0);
        QVERIFY(!CDataManager::GetInstance()->GetChannelRecording(CRealPlayMdl::SessionKey(dev, 0)));
        CRealPlayHandle::GetInstance()->CloseLiveView(kCode, WND_KIND_LIVE_USER);
        QVERIFY(frame->WaitCall("resetWnd", {kCode, 0}));
    }

    // A dropped connection: the handle logs the lost login out (206, reason 16), has the streams
    // stopped (101) and marks the window the user opened for reopening; the device logs in again by
    // itself, and the page's reopen clears the mark.
    void lostConnectionMarksWindowForReopen()
    {
        const int dev = LogicTestData::AddDevice("127.0.0.1", live->sim.port(QStringLiteral("cam")));
        QVERIFY(dev > 0);
        CRealPlayHandle* handle = CRealPlayHandle::GetInstance();
        handle->LoginDevice(dev);
        QVERIFY(frame->WaitCall("LoginDevice", {dev}));
        handle->OpenLiveView(dev, 1, 2, kCode, WND_KIND_LIVE_USER);
        QVERIFY(frame->WaitCall("SetChannelImage", {dev, 1, 0, 0, 0}));
        QVERIFY(router->RealPlayModule()->HasSession(dev, 1));
        const int lost = LogicTestData::Snapshot(dev).lLoginHandle;
        frame->ClearRecords();

        QCOMPARE(live->sim.control(QStringLiteral("drop cam")), QStringLiteral("OK 1"));
        QVERIFY(frame->WaitCall("startReconnectTimer", {}));
        // The trees hear of the logout last, after the reconnect timer: wait for it before reading the rest.
        QVERIFY(frame->WaitCall("LogoutDevice", {dev, 0, 1}));
        const auto logouts = frame->Posted(MSG_LOGOUT_DEVICE);
        QCOMPARE(int(logouts.size()), 1);
        QCOMPARE(int(logouts[0].param[7]), lost);
        QCOMPARE(int(logouts[0].param[1]), 16);
        QCOMPARE(int(frame->Posted(MSG_DEVICE_DISCONNECTED).size()), 1);
        QVERIFY(frame->Called("EnableRefresWnd", {kCode, 1, 0}));
        QCOMPARE(WndField([](const CPlayWndInfo& w) { return w.bReopen; }), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!router->RealPlayModule()->HasSession(dev, 1), 15000);

        // Back online: the page reopens the window, and a successful open clears the mark.
        QVERIFY(frame->WaitCall("LoginDevice", {dev}, 20000));
        handle->OpenLiveView(dev, 1, 2, kCode, WND_KIND_LIVE_USER);
        QVERIFY(frame->WaitCall("SetChannelImage", {dev, 1, 0, 0, 0}));
        QCOMPARE(WndField([](const CPlayWndInfo& w) { return w.bReopen; }), 0);
        QTRY_VERIFY_WITH_TIMEOUT(router->RealPlayModule()->HasSession(dev, 1), 15000);
    }
};

QTEST_MAIN(TstLiveHandleDevsim)
#include "tst_live_handle_devsim.moc"
