// The playback request handle against devsim through the bus, the program's plug-in and the decoder
// library: a play by time started by the handle shows pictures in a test pane and takes pause, speed
// and seeks, and its pause stills the pane at once, also while the module waits on the device; a
// download by file lands in a UTF-8 path; a list of local files plays to its end, each end reaching the
// handle on the GUI thread, and takes a snapshot and the volume levels on the way.
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#include "CAppContext.h"
#include "CPlayBackMdl.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "LogicTestData.h"
#include "NewPlayer.h"
#include "PictureSteps.h"
#include "PlaybackDevsim.h"
#include "PlaybackHandleFakes.h"
#include "PlaybackSession.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"
#include "TestPane.h"

namespace {

CPlayWndInfo* Wnd(int n)
{
    return CAppContext::GetInstance()->GetPlaybackWndState(n);
}

} // namespace

class TstPlaybackHandleDevsim : public QObject, private PlaybackDevsimRig {
    Q_OBJECT

    std::unique_ptr<CPlaybackHandle> handle;
    RecordingPlaybackPage page;
    QTemporaryDir dir;
    QString downloaded; // the file the download test wrote
    size_t seen = 0;    // answers already handed to the handle

    // Waits for the next answer to a request of the id and play number, hands it to the handle as the
    // playback page does, and returns its result (-100 when none came).
    int Answer(int id, int playNo)
    {
        RouterHarness::Answer found;
        if (!frame->WaitNextAnswer(id, playNo, seen, &found))
            return -100;
        handle->OnLogicMsgAck(found.request, found.response);
        return found.response.result;
    }
    bool WaitEnd(int playNo)
    {
        return frame->WaitNotices(
            MSG_GUI_PLAYBACK_EVENT, 1, [&](const Inner_Msg_t& m) { return IsEnd(m, playNo); }, 30000);
    }
    // A play by time of the device's channel 0 in window 0, from yesterday at noon for seconds.
    Time_Play_Info_t NoonPlay(int seconds) const
    {
        Time_Play_Info_t t;
        t.nReserved = 0;
        t.tSpanBegin = Noon();
        t.tPlayFrom = Noon();
        t.tEnd = Noon() + seconds;
        t.nDevId = dev;
        t.nChannel = 0;
        t.nWnd = 0;
        return t;
    }
    // Queries channel 0 of the device for yesterday through the handle; one file from the middle.
    bool QueryFile(VG_Record_File_Info* out)
    {
        const int queryNo = CAppContext::GetInstance()->NextRequestNumber();
        StoreDayQuery(queryNo, dev);
        if (handle->QueryRecord(queryNo, true) != 0 || Answer(MSG_PB_QUERY_RECORD, queryNo) != 0)
            return false;
        VG_Record_Result_Info result;
        if (CPlaybackStore::GetInstance()->GetQueryResult(queryNo, &result) != 0 || result.files.empty())
            return false;
        *out = result.files[result.files.size() / 2];
        return true;
    }

private slots:
    void initTestCase()
    {
        Start();
        if (QTest::currentTestFailed())
            return;
        handle = std::make_unique<CPlaybackHandle>(pool.get(), registry.get());
    }
    void cleanupTestCase()
    {
        if (handle)
            handle->StopAll();
        handle.reset();
        Stop();
        for (int w = 0; w < CPlaybackHandle::kWindows; ++w)
            Wnd(w)->Reset();
    }

    // Started by the handle in the page's active window: the day's colours, pictures in the pane, and
    // every window operation answered by the module; the stop frees the decoder port.
    void playByTimeThroughTheHandle()
    {
        VG_Record_File_Info any;
        QVERIFY(QueryFile(&any)); // leaves the day's result in the store for the time bar
        TestPane pane;
        CAppContext::GetInstance()->SetPlaybackWindow(&pane, 0, 0);
        CAppContext::GetInstance()->nPlaybackWnd = 0;
        QSignalSpy active(handle.get(), &CPlaybackHandle::sig_activeWnd);

        Time_Play_Info_t t = NoonPlay(30);
        QVERIFY(handle->PlayByTime(&t));
        CPlayWndInfo* ws = Wnd(0);
        QCOMPARE(int(ws->bWaitAnswer), 1);
        QVERIFY(ws->TimeBarColors());
        QVERIFY(ws->TimeBarColors()[12 * 3600] != CPlaybackHandle::kTimeBarGrey);
        QCOMPARE(Answer(MSG_PB_OPEN, t.nPlayNo), 0);
        QCOMPARE(int(ws->bWaitAnswer), 0);
        QCOMPARE(active.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 10000);

        QVERIFY(handle->PauseOrResume(0));
        QCOMPARE(Answer(MSG_PB_PAUSE, t.nPlayNo), 0);
        QCOMPARE(ws->nPlayStatus, 2);
        QVERIFY(!handle->PlayFast(0));
        QVERIFY(handle->PauseOrResume(0));
        QCOMPARE(Answer(MSG_PB_PAUSE, t.nPlayNo), 0);
        QCOMPARE(ws->nPlayStatus, 1);

        QVERIFY(handle->PlayFast(0));
        QCOMPARE(Answer(MSG_PB_SPEED, t.nPlayNo), 0);
        QCOMPARE(ws->nSpeed, 2048);
        QVERIFY(handle->PlaySlow(0));
        QCOMPARE(Answer(MSG_PB_SPEED, t.nPlayNo), 0);
        QCOMPARE(ws->nSpeed, 1024);

        QVERIFY(handle->SetPlayPos(0, 500));
        QCOMPARE(Answer(MSG_PB_SEEK, t.nPlayNo), 0);
        QVERIFY(CPlaybackStore::GetInstance()->SetTimePlayFrom(t.nPlayNo, Noon() + 10) == 0);
        Time_Play_Info_t to = t;
        to.tPlayFrom = Noon() + 10;
        QVERIFY(handle->SeekTimePlayback(&to));
        QCOMPARE(Answer(MSG_PB_SEEK, t.nPlayNo), 0);
        const quint64 before = pane.PresentCount();
        QTRY_VERIFY_WITH_TIMEOUT(pane.PresentCount() > before + 5, 10000); // pictures after the restart

        handle->StopWindow(0);
        QCOMPARE(ws->nState, 0);
        QCOMPARE(handle->RunningTimePlays(), 0);
        QCOMPARE(Answer(MSG_PB_CLOSE, t.nPlayNo), 0);
        QCOMPARE(page.Resets(), std::vector<int>{0});
        QVERIFY(!CPlaybackStore::GetInstance()->FindTimePlayInfo(t.nPlayNo, nullptr));
        QCOMPARE(router->PlaybackModule()->SessionCount(), 0);
        QVERIFY(!pool->GetChannel(CPlaybackHandle::kSlotBase)->IsOpen());
        CAppContext::GetInstance()->SetPlaybackWindow(nullptr, 0, 0);
        page.Clear();
    }

    // A pause stills the window as it is asked, also while the playback module still waits on the
    // device for an earlier request of the window (a speed change to a device slow to answer): no
    // picture reaches the pane from then on, long before the module gets to the pause and answers it.
    void aPauseStillsTheWindowWhileTheModuleWaitsOnTheDevice()
    {
        TestPane pane;
        CAppContext::GetInstance()->SetPlaybackWindow(&pane, 0, 0);
        CAppContext::GetInstance()->nPlaybackWnd = 0;
        const auto noWindow = qScopeGuard([this] {
            handle->StopWindow(0);
            CAppContext::GetInstance()->SetPlaybackWindow(nullptr, 0, 0);
            page.Clear();
        });
        Time_Play_Info_t t = NoonPlay(60);
        QVERIFY(handle->PlayByTime(&t));
        QCOMPARE(Answer(MSG_PB_OPEN, t.nPlayNo), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 10000);

        const PictureSteps steps(pool->GetChannel(CPlaybackHandle::kSlotBase));
        constexpr int kAnswerLateMs = 2000; // below the plug-in's 3 s wait for an answer
        QCOMPARE(sim.control(QStringLiteral("stall nvr %1").arg(kAnswerLateMs)), QStringLiteral("OK"));
        QVERIFY(handle->PlayFast(0));
        const int64_t askedUs = PictureSteps::NowUs();
        QVERIFY(handle->PauseOrResume(0));
        QCOMPARE(Answer(MSG_PB_SPEED, t.nPlayNo), 0);
        QCOMPARE(Answer(MSG_PB_PAUSE, t.nPlayNo), 0);
        const int64_t answeredUs = PictureSteps::NowUs();
        const QString unstill = steps.StillBeforeAnswer(askedUs, answeredUs, kAnswerLateMs / 2);
        QVERIFY2(unstill.isEmpty(), qPrintable(unstill));

        QVERIFY(handle->PauseOrResume(0));
        QCOMPARE(Answer(MSG_PB_PAUSE, t.nPlayNo), 0);
        const quint64 presented = pane.PresentCount();
        QTRY_VERIFY_WITH_TIMEOUT(pane.PresentCount() > presented + 5, 10000);
    }

    // A download by file into a path with non-ASCII letters: the list shows it loading, it ends, the
    // stop's answer drops its record, and the file holds the recording.
    void downloadByFileToUtf8Path()
    {
        VG_Record_File_Info file;
        QVERIFY(QueryFile(&file));
        file.tEnd = file.tStart + 3;
        Series_Play_Info_t s;
        s.nReserved = 0;
        s.nDevId = dev;
        s.nChannel = 0;
        s.files = {file};
        downloaded = dir.filePath(QStringLiteral("t\u00e9l\u00e9chargement \u00e9t\u00e9.zvmf"));
        QVERIFY(handle->DownloadByFile(&s, downloaded));
        QCOMPARE(Answer(MSG_PB_OPEN, s.nPlayNo), 0);
        const std::vector<RecordingPlaybackPage::Status> statuses = page.Statuses();
        QCOMPARE(statuses.size(), size_t(1));
        QCOMPARE(statuses[0].playNo, s.nPlayNo);
        QCOMPARE(statuses[0].status, 1);
        QVERIFY(WaitEnd(s.nPlayNo));
        QVERIFY(handle->StopDownloadByFile(s.nPlayNo));
        QCOMPARE(Answer(MSG_PB_CLOSE, s.nPlayNo), 0);
        QVERIFY(!CPlaybackStore::GetInstance()->FindFilePlayInfo(s.nPlayNo, nullptr));
        QVERIFY(QFileInfo(downloaded).size() > 0);
        page.Clear();
    }

    // Two local files in window 2: the first's end starts the second under the same play number, the
    // second's end leaves the window idle; each end is handled on the GUI thread.
    void localFilesPlayToTheirEnd()
    {
        QVERIFY(!downloaded.isEmpty());
        VG_Record_File_Info local;
        std::memset(&local, 0, sizeof local);
        const QByteArray path = downloaded.toUtf8();
        QVERIFY(path.size() < int(sizeof local.szFileName));
        std::memcpy(local.szFileName, path.constData(), size_t(path.size()));
        local.byLocal = 1;

        TestPane pane;
        CAppContext::GetInstance()->SetPlaybackWindow(&pane, 0, 2);
        Series_Play_Info_t s;
        s.nReserved = 0;
        s.nWnd = 2;
        s.pRenderWidget = &pane;
        s.files = {local, local};
        QVERIFY(handle->PlayLocalFile(s, true));
        CPlayWndInfo* ws = Wnd(2);
        QCOMPARE(ws->nState, 3);
        const int playNo = ws->nPlayID;
        QVERIFY(playNo > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 10000);

        // While it plays: a snapshot into a UTF-8 path, and the volume levels read back.
        const QString snapshot = dir.filePath(QStringLiteral("instantan\u00e9.jpg"));
        QVERIFY(handle->CapturePicture(2, snapshot, 0));
        QFile picture(snapshot);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.read(2), QByteArray("\xff\xd8")); // a JPEG
        picture.close();
        for (int level = 0; level <= 10; ++level) {
            QVERIFY(handle->SetVolume(2, level));
            QCOMPARE(handle->GetVolume(2), qMax(level, 1));
        }

        QTRY_COMPARE_WITH_TIMEOUT(page.Resets().size(), size_t(1), 20000);
        Series_Play_Info_t stored;
        QVERIFY(CPlaybackStore::GetInstance()->FindFilePlayInfo(playNo, &stored));
        QCOMPARE(stored.nFileIndex, 1);
        QCOMPARE(ws->nState, 3); // the second file plays under the same number
        QCOMPARE(ws->nPlayID, playNo);

        QTRY_COMPARE_WITH_TIMEOUT(page.Resets().size(), size_t(2), 20000);
        QCOMPARE(ws->nState, 0);
        QCOMPARE(page.Resets(), (std::vector<int>{2, 2}));
        QVERIFY(page.AllOn(QThread::currentThread()));
        QVERIFY(!pool->GetChannel(CPlaybackHandle::kSlotBase + 2)->IsOpen());
        CAppContext::GetInstance()->SetPlaybackWindow(nullptr, 0, 2);
    }
};

QTEST_MAIN(TstPlaybackHandleDevsim)
#include "tst_playback_handle_devsim.moc"
