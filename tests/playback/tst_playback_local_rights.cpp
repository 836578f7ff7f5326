// The playback page offscreen with a restricted user logged in as the login dialog logs one in: its role
// and itself hold the Playback page and, on the NVR "Demo NVR", the Playback right of camera 1 and only
// the Preview right of camera 2; on a device without a name (recordings name it by its address) the
// Playback right of camera 1. A file of the program's recording folders (manual recordings, downloads,
// the record plan's files) whose name names a channel it may not play back, by any name the program gives
// a recording or through a link, is refused with a message and nothing plays: by the open-file button, the
// download list's Open, a Local result and the playback handle itself. Its own channels' files, files that
// name no device channel and files outside the recording folders play.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "PageHooksRecorder.h"
#include "PlaybackService.h"
#include "RestrictedUser.h"
#include "ScratchData.h"
#include "SkinFixture.h"
#include "UserRights.h"

namespace {

// Where the recording folders and a folder outside them lie, below the test's temporary folder.
const char* const kFolders[] = {"records", "downloads", "plans", "pictures", "elsewhere"};

enum Road { kOpenFileButton, kDownloadOpen, kLocalResult, kHandle };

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

private slots:
    void initTestCase()
    {
        QVERIFY(folders.isValid());
        for (const char* folder : kFolders)
            QVERIFY(QDir().mkpath(Path(QLatin1String(folder))));
        skin = std::make_unique<SkinFixture>(1, true);
        QVERIFY(LoadScratchData(skin->Tree(), kRootOnlyDataXml));
        const int nvr = AddNamedDevice("Demo NVR", "10.0.0.1");
        const int unnamed = AddNamedDevice("", "10.0.0.2");
        QVERIFY(nvr > 0 && unnamed > 0);
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        LogInRestrictedUser(QStringLiteral("viewer"), QStringLiteral("Viewer#2026"), MenuRights::kPlayback,
                            {{ChannelRights::Key(nvr, 0), QStringLiteral("2")},
                             {ChannelRights::Key(nvr, 1), QStringLiteral("1")},
                             {ChannelRights::Key(unnamed, 0), QStringLiteral("2")}});
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!UserRights::HasChannelRight(ChannelRights::Key(nvr, 6), ChannelRights::kPlayback));
        StorageFolders f;
        f.handleRecord = Path(QStringLiteral("records"));
        f.remoteRecord = Path(QStringLiteral("downloads"));
        f.backupRecord = Path(QStringLiteral("plans"));
        f.picture = Path(QStringLiteral("pictures"));
        ctx()->SetStorageFolders(f);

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
        CDataManager::DestroyInstance();
        skin.reset();
    }

    void aFileOfAChannelTheUserMayNotPlayBackIsRefused_data()
    {
        QTest::addColumn<QString>("file"); // below the temporary folder
        QTest::addColumn<QString>("link"); // when set, the file is reached through this link to it
        QTest::addColumn<bool>("plays");
        const QString day = QStringLiteral("20260310_080000");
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
        QTest::newRow("no channel named") << QStringLiteral("records/clip.h264") << QString() << true;
        QTest::newRow("no such device") << "records/00_Gone_7_" + day + ".h264" << QString() << true;
        QTest::newRow("outside the folders")
            << "elsewhere/00_Demo NVR_7_" + day + ".h264" << QString() << true;
    }
    void aFileOfAChannelTheUserMayNotPlayBackIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, link);
        QFETCH(bool, plays);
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
};

QTEST_MAIN(TstPlaybackLocalRights)
#include "tst_playback_local_rights.moc"
