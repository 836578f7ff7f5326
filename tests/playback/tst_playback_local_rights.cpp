// The playback page offscreen with restricted users made as the Users page makes them (Preview and
// Playback bits only) and logged in as the login dialog logs one in. The viewer holds the Playback page
// and, on the NVR "Demo NVR", the Playback right of camera 1 and only the Preview right of camera 2; on a
// device without a name (recordings name it by its address) and on "Hall NVR" (renamed from "Old NVR"
// after it recorded) the Playback right of camera 1. The keeper holds the Playback right on every channel
// of every device. A file of the program's recording folders (manual recordings, downloads, the record
// plan's files) is judged by the device and channel the recording index holds for it, else by the channel
// its name names (by any name the program gives a recording, or through a link); a file there of a
// channel the viewer may not play back, or whose channel nothing tells (a name of no device, a deleted
// device's recording), is refused with a message and nothing plays: by the open-file button, the
// download list's Open, a Local result and the playback handle itself. The viewer's own channels' files
// and files outside the recording folders play; the keeper plays the files whose channel nothing tells.
// A recording the playback window makes of a local file is judged by the channel of the file it played,
// and its stop tells the operator what became of it (a paused window records nothing).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "CRecordIndex.h"
#include "DecodeChannelPool.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "PageHooksRecorder.h"
#include "PlaybackService.h"
#include "RestrictedUser.h"
#include "ScratchData.h"
#include "SdkRegistry.h"
#include "SkinFixture.h"
#include "TestMedia.h"
#include "UserRights.h"

namespace {

// Where the recording folders and a folder outside them lie, below the test's temporary folder.
const char* const kFolders[] = {"records", "downloads", "plans", "pictures", "elsewhere"};

enum Road { kOpenFileButton, kDownloadOpen, kLocalResult, kHandle };

const QString kDay = QStringLiteral("20260310_080000");
constexpr int kChannels = 8;

int AddDeviceOfChannels(const char* name, const char* address)
{
    DEVICE_INFO d;
    CopyUtf8Field(d.szDevName, name);
    CopyUtf8Field(d.szDevIP, address);
    d.dwPort = 8000;
    d.nTotalChannel = kChannels;
    return CDataManager::GetInstance()->AddDevice(d);
}

} // namespace

class TstPlaybackLocalRights : public QObject {
    Q_OBJECT

    std::unique_ptr<SkinFixture> skin;
    std::unique_ptr<FakeRequestEntry> requests;
    std::unique_ptr<CPlayBackWidget> page;
    QTemporaryDir folders;
    PageHooksRecorder recorder;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    QString Path(const QString& relative) const { return folders.filePath(relative); }

    // Indexes the file below the temporary folder as a recording of the device's channel, as the live
    // view (record type 4) or the record plan (3) indexes its files.
    void Index(const QString& file, int devId, int channel, int recordType)
    {
        VG_Record_File_Info entry{};
        entry.nDeviceId = devId;
        entry.byChannel = uint8_t(channel);
        entry.byRecordType = uint8_t(recordType);
        entry.tStart = 1773129600;
        entry.tEnd = entry.tStart + 60;
        const QByteArray path = Path(file).toUtf8();
        std::memcpy(entry.szFileName, path.constData(), size_t(path.size()));
        QVERIFY(CRecordIndex::GetInstance()->AddRecord(entry));
    }

    // Makes the file (and the link to it) below the temporary folder, plays it by every road and checks
    // that it plays or is refused with the message naming it.
    void CheckEveryRoad(const QString& file, const QString& link, bool plays)
    {
        QFile made(Path(file));
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QString path = Path(file);
        if (!link.isEmpty()) {
            path = Path(link);
            QFile::remove(path);
            QVERIFY(QFile::link(Path(file), path));
        }
        const QString refusal = QStringLiteral("You have no right to play back the channel of this file: ") +
                                QFileInfo(path).fileName();
        for (Road road : {kOpenFileButton, kDownloadOpen, kLocalResult, kHandle}) {
            recorder.messages.clear();
            recorder.opened.clear();
            const bool played = PlayBy(road, {path});
            QVERIFY2(played == plays, qPrintable(QStringLiteral("road %1").arg(int(road))));
            QVERIFY(recorder.opened.isEmpty());
            // The handle refuses without a word: the page that asked it says why.
            const QStringList said = plays || road == kHandle ? QStringList() : QStringList{refusal};
            QCOMPARE(recorder.messages, said);
        }
    }

    // Plays the paths by the road (a Local result or the handle take them as one series); whether a play
    // was stored (its request under a new play number).
    bool PlayBy(Road road, const QStringList& paths)
    {
        const QString path = paths.first();
        const int before = ctx()->NextRequestNumber();
        switch (road) {
        case kOpenFileButton:
            recorder.chosenFile = path;
            page->slot_BtnClicked(0, BTN_OPEN_FILE);
            break;
        case kDownloadOpen:
            page->slot_OpenDownFile(path);
            break;
        case kLocalResult:
        case kHandle: {
            Series_Play_Info_t request;
            for (const QString& p : paths) {
                VG_Record_File_Info file;
                std::memset(&file, 0, sizeof file);
                const QByteArray utf8 = p.toUtf8();
                std::memcpy(file.szFileName, utf8.constData(), size_t(utf8.size()));
                file.byLocal = 1;
                request.files.push_back(file);
            }
            if (road == kLocalResult) {
                page->slot_StartFilePlayback(request);
            } else {
                request.nWnd = 0;
                CPlaybackHandle::GetInstance()->PlayLocalFile(request, true);
            }
            break;
        }
        }
        QCoreApplication::processEvents();
        const int next = ctx()->NextRequestNumber();
        for (int n = before + 1; n < next; ++n)
            if (CPlaybackStore::GetInstance()->FindFilePlayInfo(n, nullptr)) {
                CPlaybackHandle::GetInstance()->StopAll();
                CPlaybackStore::GetInstance()->RemoveFilePlayInfo(n);
                return true;
            }
        return false;
    }

    // A short raw H.264 video (frames at 25 a second: four seconds by default) at the path below the
    // temporary folder.
    QString MakeVideo(const QString& file, int frames = 100)
    {
        testmedia::EncodedVideo video;
        std::string error;
        if (!testmedia::encodePattern(AV_CODEC_ID_H264, 320, 240, frames, 25, video, &error)) {
            qWarning("cannot encode the test video: %s", error.c_str());
            return QString();
        }
        const QString path = Path(file);
        QFile::remove(path);
        return testmedia::writeFile(path.toStdString(), testmedia::annexB(video)) ? path : QString();
    }

    // Plays the local file in window 0 as a Local result does and records the window's picture with its
    // record button for a while: the recording's path, empty when none was made.
    QString RecordWindow(const QString& played)
    {
        const QDir records(Path(QStringLiteral("records")));
        const QStringList made{QStringLiteral("*Local_WndNo_0_StartTime_*")};
        const QStringList before = records.entryList(made, QDir::Files);
        Series_Play_Info_t request;
        VG_Record_File_Info file;
        std::memset(&file, 0, sizeof file);
        const QByteArray utf8 = played.toUtf8();
        std::memcpy(file.szFileName, utf8.constData(), size_t(utf8.size()));
        file.byLocal = 1;
        request.files.push_back(file);
        page->slot_StartFilePlayback(request);
        if (!QTest::qWaitFor([&] { return ctx()->GetPlaybackWndState(0)->nState == 3; }, 10000))
            return QStringLiteral("<not played>");
        page->slot_BtnClicked(0, BTN_LOCAL_RECORD);
        if (ctx()->GetPlaybackWndState(0)->bLocalRecord != 1)
            return QStringLiteral("<not recording>");
        // The recording grows under a hidden name until it stops (its reserve beside it is large from the
        // start: it says nothing of what was recorded).
        const bool grew = QTest::qWaitFor(
            [&] {
                for (const QFileInfo& f : records.entryInfoList(
                         {QStringLiteral(".*Local_WndNo_0_*zorvik-part*")}, QDir::Files | QDir::Hidden))
                    if (f.size() > 4096)
                        return true;
                return false;
            },
            20000);
        page->slot_BtnClicked(0, BTN_LOCAL_RECORD);
        CPlaybackHandle::GetInstance()->StopAll();
        if (!grew)
            return QStringLiteral("<nothing recorded>");
        QStringList after = records.entryList(made, QDir::Files);
        for (const QString& name : before)
            after.removeAll(name);
        return after.size() == 1 ? records.filePath(after.first())
                                 : QStringLiteral("<%1 new>").arg(after.size());
    }

    // Plays the existing file by every road: whether it played each time, and the messages said.
    void CheckPlays(const QString& path, bool plays)
    {
        const QString refusal = QStringLiteral("You have no right to play back the channel of this file: ") +
                                QFileInfo(path).fileName();
        for (Road road : {kOpenFileButton, kDownloadOpen, kLocalResult, kHandle}) {
            recorder.messages.clear();
            QVERIFY2(PlayBy(road, {path}) == plays, qPrintable(QStringLiteral("road %1").arg(int(road))));
            const QStringList said = plays || road == kHandle ? QStringList() : QStringList{refusal};
            QCOMPARE(recorder.messages, said);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folders.isValid());
        for (const char* folder : kFolders)
            QVERIFY(QDir().mkpath(Path(QLatin1String(folder))));
        skin = std::make_unique<SkinFixture>(1, true);
        QVERIFY(LoadScratchData(skin->Tree(), kRootOnlyDataXml));
        // The built decoders, for the local files that play (the playback window's recording).
        QVERIFY(QFile::link(TestPaths::BinDir() + QStringLiteral("/SDK"),
                            skin->Tree().Bin() + QStringLiteral("/SDK")));
        SdkRegistry::GetInstance()->LoadAll();
        QVERIFY(SdkRegistry::GetInstance()->FirstPlaySdk());
        QVERIFY(DecodeChannelPool::GetInstance()->CreateChannels(DecodeChannelPool::kMaxChannels));
        CDataManager* mgr = CDataManager::GetInstance();
        const int nvr = AddDeviceOfChannels("Demo NVR", "10.0.0.1");
        const int unnamed = AddDeviceOfChannels("", "10.0.0.2");
        // "Hall NVR" recorded as "Old NVR"; "Lost NVR" recorded, was deleted and came back as "Found NVR".
        const int renamed = AddDeviceOfChannels("Old NVR", "10.0.0.3");
        const int lost = AddDeviceOfChannels("Lost NVR", "10.0.0.4");
        QVERIFY(nvr > 0 && unnamed > 0 && renamed > 0 && lost > 0);
        {
            DeviceRef stored(mgr->GetDevice(renamed));
            QVERIFY(stored);
            DEVICE_INFO hall(*stored);
            CopyUtf8Field(hall.szDevName, "Hall NVR");
            QCOMPARE(mgr->ModifyDevice(renamed, &hall), 0);
        }
        mgr->DeleteDevice(lost);
        const int found = AddDeviceOfChannels("Found NVR", "10.0.0.4");
        QVERIFY(found > 0 && found != lost);
        QCOMPARE(mgr->SaveDeviceFile(), 0);
        ChannelRightsMap every;
        for (int dev : {nvr, unnamed, renamed, found})
            for (int c = 0; c < kChannels; ++c)
                every.insert(ChannelRights::Key(dev, c), QStringLiteral("3"));
        LogInRestrictedUser(QStringLiteral("keeper"), QStringLiteral("Keeper#2026"), MenuRights::kPlayback,
                            every);
        QVERIFY(!QTest::currentTestFailed());
        LogInRestrictedUser(QStringLiteral("viewer"), QStringLiteral("Viewer#2026"), MenuRights::kPlayback,
                            {{ChannelRights::Key(nvr, 0), QStringLiteral("2")},
                             {ChannelRights::Key(nvr, 1), QStringLiteral("1")},
                             {ChannelRights::Key(unnamed, 0), QStringLiteral("2")},
                             {ChannelRights::Key(renamed, 0), QStringLiteral("3")}});
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!UserRights::HasChannelRight(ChannelRights::Key(nvr, 6), ChannelRights::kPlayback));
        QVERIFY(!UserRights::HasChannelRight(ChannelRights::Key(renamed, 6), ChannelRights::kPlayback));
        StorageFolders f;
        f.handleRecord = Path(QStringLiteral("records"));
        f.remoteRecord = Path(QStringLiteral("downloads"));
        f.backupRecord = Path(QStringLiteral("plans"));
        f.picture = Path(QStringLiteral("pictures"));
        ctx()->SetStorageFolders(f);

        Index("records/00_Old NVR_7_" + kDay + ".h264", renamed, 6, 4);
        Index("records/00_Old NVR_1_" + kDay + ".h264", renamed, 0, 4);
        Index("plans/00_Lost NVR_7_" + kDay + ".mp4", lost, 6, 3);
        QVERIFY(!QTest::currentTestFailed());

        requests = std::make_unique<FakeRequestEntry>(true);
        CPlayBackWidget::SetHooks(recorder.Hooks());
        page = std::make_unique<CPlayBackWidget>();
        page->resize(1200, 800);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->Paneron()->SetActiveWnd(0);
        page->slot_onActiveWnd(0);
    }
    void cleanupTestCase()
    {
        EndPlaybackPage(&page);
        requests.reset();
        CRecordIndex::DestroyInstance();
        CDataManager::DestroyInstance();
        skin.reset();
    }

    void aFileOfAChannelTheUserMayNotPlayBackIsRefused_data()
    {
        QTest::addColumn<QString>("file"); // below the temporary folder
        QTest::addColumn<QString>("link"); // when set, the file is reached through this link to it
        QTest::addColumn<bool>("plays");
        const QString& day = kDay;
        QTest::newRow("own camera") << "records/00_Demo NVR_1_" + day + ".h264" << QString() << true;
        QTest::newRow("preview only") << "records/00_Demo NVR_2_" + day + ".h264" << QString() << false;
        QTest::newRow("no right") << "records/00_Demo NVR_7_" + day + ".h264" << QString() << false;
        QTest::newRow("kept download") << "downloads/00_Demo NVR_7_" + day + "_1.avi" << QString() << false;
        QTest::newRow("record plan") << "plans/00_Demo NVR_7_" + day + ".mp4" << QString() << false;
        QTest::newRow("playback window's recording")
            << "records/Net_Demo NVR_7_2_StartTime_" + day + ".h264" << QString() << false;
        QTest::newRow("playback window's recording by file")
            << "records/00_Net_Demo NVR_7_2_StartTime_" + day + ".h264" << QString() << false;
        QTest::newRow("named by address, own")
            << "records/00_10.0.0.2_1_" + day + ".h264" << QString() << true;
        QTest::newRow("named by address") << "records/00_10.0.0.2_3_" + day + ".h264" << QString() << false;
        QTest::newRow("dot-dot") << "records/../records/00_Demo NVR_7_" + day + ".h264" << QString() << false;
        QTest::newRow("link from outside")
            << "records/00_Demo NVR_7_" + day + ".dav" << QStringLiteral("elsewhere/clip.dav") << false;
        QTest::newRow("renamed device's camera, indexed")
            << "records/00_Old NVR_7_" + day + ".h264" << QString() << false;
        QTest::newRow("renamed device's own camera, indexed")
            << "records/00_Old NVR_1_" + day + ".h264" << QString() << true;
        QTest::newRow("link to a renamed device's recording")
            << "records/00_Old NVR_7_" + day + ".h264" << QStringLiteral("elsewhere/hall.h264") << false;
        QTest::newRow("deleted and re-added device, indexed")
            << "plans/00_Lost NVR_7_" + day + ".mp4" << QString() << false;
        QTest::newRow("no channel named") << QStringLiteral("records/clip.h264") << QString() << false;
        QTest::newRow("no such device") << "records/00_Gone_7_" + day + ".h264" << QString() << false;
        QTest::newRow("outside the folders")
            << "elsewhere/00_Demo NVR_7_" + day + ".h264" << QString() << true;
    }
    void aFileOfAChannelTheUserMayNotPlayBackIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, link);
        QFETCH(bool, plays);
        CheckEveryRoad(file, link, plays);
    }

    // A user who may play back every channel plays the files of the folders whose channel nothing tells,
    // which the viewer may not.
    void aFileWhoseChannelNothingTellsPlaysForEveryChannel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("deleted and re-added device") << "plans/00_Lost NVR_7_" + kDay + ".mp4";
        QTest::newRow("no channel named") << QStringLiteral("records/clip.h264");
        QTest::newRow("no such device") << "records/00_Gone_7_" + kDay + ".h264";
    }
    void aFileWhoseChannelNothingTellsPlaysForEveryChannel()
    {
        QFETCH(QString, file);
        ApplyLogin(QStringLiteral("keeper"));
        const auto back = qScopeGuard([] { ApplyLogin(QStringLiteral("viewer")); });
        CheckEveryRoad(file, QString(), true);
    }

    // A Local result of several files, one of them of a channel the user may not play back, plays none of
    // them and names that one.
    void aSeriesWithAForbiddenFilePlaysNothing()
    {
        const QStringList series{Path(QStringLiteral("records/00_Demo NVR_1_20260310_080000.h264")),
                                 Path(QStringLiteral("records/00_Demo NVR_1_20260310_081000.h264")),
                                 Path(QStringLiteral("records/00_Demo NVR_7_20260310_082000.h264"))};
        recorder.messages.clear();
        QVERIFY(!PlayBy(kLocalResult, series));
        QCOMPARE(recorder.messages,
                 QStringList{QStringLiteral("You have no right to play back the channel of "
                                            "this file: 00_Demo NVR_7_20260310_082000.h264")});
        QVERIFY(PlayBy(kLocalResult, series.mid(0, 2)));
    }

    // The playback window's recording of a local file is named by its window alone; it is indexed with
    // the device and channel of the file it was made from, so it plays for the user holding that
    // channel's Playback right (the viewer, camera 1) and is refused to a user without it (the viewer,
    // for the keeper's recording of camera 7), as that channel's own recordings are.
    void aPlaybackWindowsRecordingIsItsChannels()
    {
        const QString camera1 = MakeVideo("records/00_Demo NVR_1_" + kDay + ".h264");
        const QString camera7 = MakeVideo("records/00_Demo NVR_7_" + kDay + ".h264");
        QVERIFY(!camera1.isEmpty() && !camera7.isEmpty());
        const QString ofCamera1 = RecordWindow(camera1);
        QVERIFY2(QFileInfo(ofCamera1).isFile(), qPrintable(ofCamera1));
        QVERIFY2(QFileInfo(ofCamera1).fileName().contains(QStringLiteral("Local_WndNo_0_StartTime_")),
                 qPrintable(ofCamera1));
        QString ofCamera7;
        {
            ApplyLogin(QStringLiteral("keeper"));
            const auto back = qScopeGuard([] { ApplyLogin(QStringLiteral("viewer")); });
            ofCamera7 = RecordWindow(camera7);
            QVERIFY2(QFileInfo(ofCamera7).isFile(), qPrintable(ofCamera7));
            CheckPlays(ofCamera7, true);
        }
        CheckPlays(ofCamera1, true);
        CheckPlays(ofCamera7, false);
    }

    // The operator pauses a playing window with the tool bar's play button and records it: no picture
    // reaches the recording, and the stop says so (no file is left, nothing indexed); played again with
    // the same button and recorded, the stop names the file kept, as the live page does. Either way the
    // recording's note in the index ends at the stop, and the note named the very file kept.
    void aRecordingOfAPausedWindowIsTold()
    {
        const QString played = MakeVideo(QStringLiteral("records/00_Demo NVR_1_20260310_090000.h264"), 500);
        QVERIFY(!played.isEmpty());
        QStringList hints;
        CPlayBackWidget::Hooks hooks = recorder.Hooks();
        hooks.hint = [&hints](const QString& text) { hints << text; };
        CPlayBackWidget::SetHooks(hooks);
        const auto restore = qScopeGuard([this] {
            CPlaybackHandle::GetInstance()->StopAll();
            CPlayBackWidget::SetHooks(recorder.Hooks());
        });
        const QDir records(Path(QStringLiteral("records")));
        const QStringList made{QStringLiteral("*Local_WndNo_0_StartTime_*")};
        const QStringList before = records.entryList(made, QDir::Files | QDir::Hidden);
        const auto madeSince = [&] {
            QStringList now = records.entryList(made, QDir::Files | QDir::Hidden);
            for (const QString& name : before)
                now.removeAll(name);
            return now;
        };
        const auto notes = [] {
            std::vector<CRecordIndexDb::OpenRow> open;
            CRecordIndex::GetInstance()->Db().SelectOpen(&open);
            return open;
        };
        QToolButton* play = page->findChild<QToolButton*>(QStringLiteral("m_playBtn"));
        QToolButton* record = page->findChild<QToolButton*>(QStringLiteral("m_saveBtn"));
        QVERIFY(play && record);
        const auto status = [this] {
            const auto lock = CAppContext::LockWndStates();
            return ctx()->GetPlaybackWndState(0)->nPlayStatus;
        };

        Series_Play_Info_t request;
        VG_Record_File_Info file;
        std::memset(&file, 0, sizeof file);
        const QByteArray utf8 = played.toUtf8();
        std::memcpy(file.szFileName, utf8.constData(), size_t(utf8.size()));
        file.byLocal = 1;
        request.files.push_back(file);
        page->slot_StartFilePlayback(request);
        QTRY_COMPARE_WITH_TIMEOUT(ctx()->GetPlaybackWndState(0)->nState, 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(status(), 1, 10000);

        // Paused by the play button, then recorded for a while.
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(status(), 2, 10000);
        QVERIFY(play->isChecked());
        QTest::mouseClick(record, Qt::LeftButton);
        QCOMPARE(ctx()->GetPlaybackWndState(0)->bLocalRecord, 1);
        QCOMPARE(int(notes().size()), 1);
        QTest::qWait(1500); // a playing window records many frames in this time
        QTest::mouseClick(record, Qt::LeftButton);
        QCOMPARE(ctx()->GetPlaybackWndState(0)->bLocalRecord, 0);
        QCOMPARE(hints, QStringList{QStringLiteral("Nothing was recorded: the window was paused.")});
        QCOMPARE(madeSince(), QStringList());
        QCOMPARE(int(notes().size()), 0);

        // Played again by the same button, then recorded.
        hints.clear();
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(status(), 1, 10000);
        QTest::mouseClick(record, Qt::LeftButton);
        QCOMPARE(ctx()->GetPlaybackWndState(0)->bLocalRecord, 1);
        const std::vector<CRecordIndexDb::OpenRow> noted = notes();
        QCOMPARE(int(noted.size()), 1);
        QVERIFY(noted[0].file.Known());
        const bool grew = QTest::qWaitFor(
            [&] {
                // The recording's hidden file (not its reserve, which is large from the start).
                for (const QFileInfo& f : records.entryInfoList(
                         {QStringLiteral(".*Local_WndNo_0_*zorvik-part*")}, QDir::Files | QDir::Hidden))
                    if (f.size() > 4096)
                        return true;
                return false;
            },
            20000);
        QVERIFY2(grew, "nothing was recorded while the window played");
        QTest::mouseClick(record, Qt::LeftButton);
        const QStringList kept = madeSince();
        QCOMPARE(kept.size(), 1);
        const QString keptPath = records.filePath(kept.first());
        QCOMPARE(hints, QStringList{keptPath});
        QCOMPARE(int(notes().size()), 0);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(keptPath).constData(), &st), 0);
        QCOMPARE(uint64_t(st.st_ino), noted[0].file.inode);
        QCOMPARE(uint64_t(st.st_dev), noted[0].file.device);
        std::vector<VG_Record_File_Info> rows;
        QCOMPARE(CRecordIndex::RowsOfFileNames({kept.first()}, &rows), 1);
        QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), keptPath);
    }
};

QTEST_MAIN(TstPlaybackLocalRights)
#include "tst_playback_local_rights.moc"
