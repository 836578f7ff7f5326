// A download into a full file system, against devsim through the program's plug-in: a small tmpfs
// mounted by the test and filled (skipped where the machine refuses the mount). The download fails at
// once with the system's reason (event 7 of notification 9 carrying ENOSPC, which the page shows as
// "... (No space left on device)"), long before the 30 s in which a silent download counts as failed,
// and the file holds nothing.
#include <QFileInfo>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "CPlayBackMdl.h"
#include "CPlaybackStore.h"
#include "PlaybackDevsim.h"
#include "ResultTexts.h"
#include "SmallVolume.h"

namespace {

// How long the failure may take to reach the GUI: generous for a loaded machine, and well below the
// 30 s after which a download without news fails anyway.
constexpr int kToldWithinMs = 10000;

bool IsFailure(const Inner_Msg_t& m, int playNo)
{
    return m.id == MSG_GUI_PLAYBACK_EVENT && m.param[0] == PLAYBACK_EVENT_FAILED && m.param[6] == playNo;
}

} // namespace

class TstDownloadFullDisk : public QObject, private PlaybackDevsimRig {
    Q_OBJECT

    VG_Record_File_Info file{}; // a recording of channel 0, yesterday

    int StartDownload(int playNo, const QString& path)
    {
        Series_Play_Info_t s;
        s.nPlayNo = playNo;
        s.nDevId = dev;
        s.nChannel = 0;
        s.files = {file};
        CPlaybackStore::GetInstance()->PutFilePlayInfo(playNo, &s);
        return Ask(MSG_PB_OPEN, {{0, playNo}, {1, DOWNLOAD_BY_FILE}}, path.toUtf8().constData());
    }
    void StopDownload(int playNo)
    {
        QCOMPARE(Ask(MSG_PB_CLOSE, {{0, playNo}, {1, DOWNLOAD_BY_FILE}}), 0);
        CPlaybackStore::GetInstance()->RemoveFilePlayInfo(playNo);
    }

private slots:
    void initTestCase()
    {
        Start();
        QVERIFY(!QTest::currentTestFailed());
        QueryMiddleFileOfYesterday(&file);
    }
    void cleanupTestCase() { Stop(); }

    void aDownloadOnAFullDiskFailsAtOnceWithTheReason()
    {
        QString why;
        const std::unique_ptr<SmallVolume> disk = SmallVolume::MakeTmpfs(1024, &why);
        if (!disk)
            QSKIP(qPrintable("no tmpfs here: " + why));
        QVERIFY(disk->Fill());
        const QString path = disk->Path() + QStringLiteral("/02_NVR_1_download.h264");

        const int playNo = 7101;
        QCOMPARE(StartDownload(playNo, path), 0);
        const auto failed = [&](const Inner_Msg_t& m) { return IsFailure(m, playNo); };
        QVERIFY2(
            QTest::qWaitFor([&] { return frame->Count(MSG_GUI_PLAYBACK_EVENT, failed) > 0; }, kToldWithinMs),
            "the download on a full disk was not failed at once");
        Inner_Msg_t failure{};
        for (const Inner_Msg_t& m : frame->Notices())
            if (failed(m))
                failure = m;
        QCOMPARE(int(failure.param[7]), ENOSPC);
        // What the download's row says.
        QVERIFY2(GetResultText(failure).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(GetResultText(failure)));
        // Nothing more is reported for it: no end, no second failure.
        QTest::qWait(500);
        QCOMPARE(frame->Count(MSG_GUI_PLAYBACK_EVENT, failed), 1);
        QCOMPARE(frame->Count(MSG_GUI_PLAYBACK_EVENT, [&](const Inner_Msg_t& m) { return IsEnd(m, playNo); }),
                 0);
        StopDownload(playNo);

        QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).size() == 0);
        QCOMPARE(router->PlaybackModule()->SessionCount(), 0);
    }
};

QTEST_MAIN(TstDownloadFullDisk)
#include "tst_download_fulldisk.moc"
