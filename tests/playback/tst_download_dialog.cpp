// The download list offscreen, with a fake downloader: one download at a time, served in row order with
// offline devices and remotely played channels passed over; progress and completion (the file written
// and moved onto its final name off the GUI thread while the row says so and the queue goes on, then the
// Exported row; closing meanwhile keeps the download whole); pause and resume fetching the file again
// under a new number; a folder that cannot be written, a failure of the logic layer and a refused start
// each failing their row once while the queue goes on; delete with its question; opening a finished file.
#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <sys/stat.h>
#include <thread>

#include "BoxAnswerer.h"
#include "CCheckBoxHeaderView.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "DownloadFixture.h"
#include "DownloadRules.h"
#include "MediaFrame.h"
#include "OwnFiles.h"
#include "ShownNotices.h"

namespace {

QString Cell(CPortTable* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString FinalOf(const QString& partial)
{
    const QFileInfo info(partial);
    QString name = info.fileName().mid(1); // past the dot that hides it
    name.truncate(name.lastIndexOf(QLatin1String(ownfiles::kSourceMark)));
    return info.dir().filePath(name);
}

// A device's stream in the frame format: frames of H.264 video, which the list writes as its file type.
QByteArray FrameStream(int frames)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < frames; ++i) {
        mediaframe::FrameHeader h;
        h.codec = mediaframe::MediaCodec::H264;
        h.keyFrame = i == 0;
        h.width = 160;
        h.height = 120;
        h.timeMs = 1457337600000ull + uint64_t(i) * 40;
        const std::vector<uint8_t> payload{0, 0, 0, 1, 0x41, 0x9a, uint8_t(i), 0x03};
        h.payloadLen = uint32_t(payload.size());
        mediaframe::appendFrame(h, payload.data(), payload.size(), stream);
    }
    return QByteArray(reinterpret_cast<const char*>(stream.data()), qsizetype(stream.size()));
}

} // namespace

class TestDownloadDialog : public QObject {
    Q_OBJECT

    struct Rig {
        DownloadFixture fixture;
        CDownloadDialog dialog;
        Rig()
        {
            fixture.Attach(&dialog);
            // The tests pump by hand: a tick of the list's own timer while a test waits for a state (a
            // written download, a shown row) would start a download the test did not ask for.
            dialog.PumpTimer()->stop();
            dialog.resize(750, 500);
            dialog.show();
        }
        CPortTable* exporting() const { return dialog.ExportingTable(); }
        CPortTable* exported() const { return dialog.ExportedTable(); }
        QPushButton* pause(int row) const { return dialog.RowButton(exporting(), row, "btnPause"); }
        int lastNumber() const { return fixture.starts.back().number; }
        // Progress and completion as the page hands them on: from another thread, queued to the dialog.
        void pose(int number, int value)
        {
            std::thread pump(
                [this, number, value] { dialog.SetDownLoadPose(static_cast<unsigned long>(number), value); });
            pump.join();
            QCoreApplication::processEvents();
        }
        // The last start completes; its file is written off the GUI thread, and this returns once its
        // row has left the "Converting" state (for Exported, or failed).
        void complete(const QByteArray& bytes)
        {
            fixture.WriteLast(bytes);
            const int number = lastNumber();
            pose(number, DownloadRules::kComplete);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    for (int row = 0; row < exporting()->rowCount(); ++row) {
                        const DownloadItem* item = dialog.ItemOfRow(row);
                        if (item && item->nDownloadNo == number && item->state == DOWNLOAD_CONVERTING)
                            return false;
                    }
                    return true;
                },
                kFinishWaitMs));
        }
    };

private slots:
    void rowShowsTheFileAndAProgressBar()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(dev, 2)));
        QCOMPARE(rig.exporting()->rowCount(), 1);
        QCOMPARE(Cell(rig.exporting(), 0, 0), QStringLiteral("Gate:3"));
        QCOMPARE(rig.exporting()->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(Cell(rig.exporting(), 0, 1), QStringLiteral("2016.03.07    08:00:00"));
        QCOMPARE(Cell(rig.exporting(), 0, 2), QStringLiteral("2016.03.07    08:10:00"));
        QCOMPARE(Cell(rig.exporting(), 0, 3), QStringLiteral("4")); // 4096 bytes in KB, as the header says
        QProgressBar* bar = rig.dialog.ProgressBarOfRow(0);
        QVERIFY(bar && rig.dialog.BarShown(0));
        QCOMPARE(bar->maximum(), 1000);
        QVERIFY(rig.pause(0) && rig.pause(0)->isCheckable());
        QCOMPARE(rig.dialog.Tabs()->tabText(0), QStringLiteral("Exporting"));
        QCOMPARE(rig.dialog.Tabs()->tabText(1), QStringLiteral("Exported"));
    }

    void itemOfAnUnknownDeviceGetsNoRow()
    {
        Rig rig;
        QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(999, 0)));
        auto* empty = new DownloadItem;
        empty->nDevId = DownloadFixture::AddDevice("Gate");
        QVERIFY(rig.dialog.AddDownload(empty));
        QCOMPARE(rig.exporting()->rowCount(), 0);
        rig.dialog.PumpQueue();
        QVERIFY(rig.fixture.starts.empty());
    }

    void oneAtATimeThenTheNextAfterCompletion()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 1, 9));
        rig.dialog.PumpQueue();
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(1));
        const QString final = rig.fixture.Context()->GetStorageFolders().remoteRecord +
                              QStringLiteral("/02_Gate_1_20160307_080000.avi");
        QCOMPARE(FinalOf(rig.fixture.starts[0].path), final);
        QCOMPARE(rig.fixture.starts[0].request.nDevId, dev);
        QCOMPARE(rig.fixture.starts[0].request.files.size(), size_t(1));
        // The download's own file is made before the device is asked, and the request names that very
        // file: the plug-in writes into it, never into what another user may put at its name later.
        struct stat made;
        QCOMPARE(::lstat(QFile::encodeName(rig.fixture.starts[0].path).constData(), &made), 0);
        QVERIFY(S_ISREG(made.st_mode) && made.st_size == 0);
        QCOMPARE(rig.fixture.starts[0].request.nSaveDev, uint64_t(made.st_dev));
        QCOMPARE(rig.fixture.starts[0].request.nSaveIno, uint64_t(made.st_ino));
        QVERIFY(rig.dialog.IsBusy());
        QCOMPARE(rig.dialog.CurrentRow(), 0);

        rig.pose(rig.lastNumber(), 537);
        QProgressBar* bar = rig.dialog.ProgressBarOfRow(0);
        QCOMPARE(bar->value(), 537);
        QCOMPARE(bar->toolTip(), QStringLiteral("53.7%"));
        QCOMPARE(bar->text(), QStringLiteral("53.7%"));
        rig.pose(rig.lastNumber() + 1, 900); // another number: dropped
        QCOMPARE(bar->value(), 537);
        QVERIFY(!QFileInfo::exists(final)); // nothing under the final name until complete

        rig.complete("frames of the file");
        QCOMPARE(rig.fixture.stops, std::vector<int>{rig.fixture.starts[0].number});
        QCOMPARE(Read(final), QByteArray("frames of the file"));
        QVERIFY(!QFileInfo::exists(rig.fixture.starts[0].path));
        QCOMPARE(rig.exporting()->rowCount(), 1);
        QCOMPARE(rig.exported()->rowCount(), 1);
        QCOMPARE(Cell(rig.exported(), 0, 0), QStringLiteral("Gate:1"));
        QCOMPARE(Cell(rig.exported(), 0, 4), QStringLiteral("Completed"));
        QVERIFY(rig.dialog.RowButton(rig.exported(), 0, "btnOpen"));
        QVERIFY(!rig.dialog.IsBusy());
        QCOMPARE(rig.dialog.CurrentRow(), -1);

        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(2));
        QCOMPARE(rig.fixture.starts[1].request.nChannel, 1);
    }

    void offlineAndPlayedRowsAreOvertaken()
    {
        Rig rig;
        const int offline = DownloadFixture::AddDevice("Yard", false);
        const int played = DownloadFixture::AddDevice("Door");
        const int free = DownloadFixture::AddDevice("Gate");
        rig.fixture.PlayRemotely(played, 0, true);
        rig.dialog.AddDownload(DownloadFixture::Item(offline, 0));
        rig.dialog.AddDownload(DownloadFixture::Item(played, 0));
        rig.dialog.AddDownload(DownloadFixture::Item(free, 0));
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(1));
        QCOMPARE(rig.fixture.starts[0].request.nDevId, free);
        QCOMPARE(rig.dialog.CurrentRow(), 2);
        QCOMPARE(Cell(rig.exporting(), 1, 4), QStringLiteral("It is playing and cannot be downloaded"));
        QVERIFY(!rig.dialog.BarShown(1));
        QVERIFY(rig.dialog.BarShown(0));

        // Once free, the first row's device logged in and the window stopped: the rows start in order.
        rig.complete("x");
        LogicTestData::SetLoginHandle(offline, 7);
        rig.fixture.PlayRemotely(played, 0, false);
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.back().request.nDevId, offline);
        rig.complete("y");
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.back().request.nDevId, played);
        QCOMPARE(rig.dialog.CurrentRow(), 0);
        rig.pose(rig.lastNumber(), 10);
        QCOMPARE(Cell(rig.exporting(), 0, 4), QStringLiteral("<none>"));
        QVERIFY(rig.dialog.BarShown(0));
    }

    // A row says that its channel plays only while a window plays it: the mark follows the windows also
    // while another download runs, goes as soon as the page tells of a stopped window, and a row that
    // starts shows its bar at once, not at its first progress.
    void aRowSaysItPlaysOnlyWhileAWindowPlaysIt()
    {
        Rig rig;
        const int gate = DownloadFixture::AddDevice("Gate");
        const int door = DownloadFixture::AddDevice("Door");
        const QString playing = QStringLiteral("It is playing and cannot be downloaded");
        rig.fixture.PlayRemotely(door, 0, true);
        rig.dialog.AddDownload(DownloadFixture::Item(gate, 0));
        rig.dialog.AddDownload(DownloadFixture::Item(door, 0));
        rig.dialog.PumpQueue();
        QCOMPARE(rig.dialog.CurrentRow(), 0);
        QCOMPARE(Cell(rig.exporting(), 1, 4), playing);

        // The window stops while the Gate downloads: the next tick takes the mark away.
        rig.fixture.PlayRemotely(door, 0, false);
        rig.dialog.PumpQueue();
        QVERIFY(rig.dialog.BarShown(1));
        QCOMPARE(Cell(rig.exporting(), 1, 4), QStringLiteral("<none>"));
        QCOMPARE(rig.fixture.starts.size(), size_t(1));
        // It plays again: the mark comes back while the Gate still downloads.
        rig.fixture.PlayRemotely(door, 0, true);
        rig.dialog.PumpQueue();
        QCOMPARE(Cell(rig.exporting(), 1, 4), playing);

        // The page tells of the stopped window: the mark goes at once, and nothing starts before the
        // queue is free.
        rig.complete("gate");
        rig.fixture.PlayRemotely(door, 0, false);
        rig.dialog.ShowPlayingMarks();
        QVERIFY(rig.dialog.BarShown(0));
        QCOMPARE(rig.fixture.starts.size(), size_t(1));

        // Marked when its turn comes, the row starts without the mark.
        rig.fixture.PlayRemotely(door, 0, true);
        rig.dialog.PumpQueue();
        QCOMPARE(Cell(rig.exporting(), 0, 4), playing);
        rig.fixture.PlayRemotely(door, 0, false);
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(2));
        QCOMPARE(rig.fixture.starts.back().request.nDevId, door);
        QVERIFY(rig.dialog.BarShown(0));
        QCOMPARE(Cell(rig.exporting(), 0, 4), QStringLiteral("<none>"));
    }

    void pauseAndResumeFetchAgainUnderANewNumber()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0));
        rig.dialog.PumpQueue();
        const int first = rig.lastNumber();
        rig.pose(first, 300);
        rig.fixture.WriteLast("the first part");
        rig.pause(0)->click();
        QCOMPARE(rig.fixture.stops, std::vector<int>{first});
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_PAUSED);
        QVERIFY(!rig.dialog.IsBusy());
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(1));

        // Start with the row checked resumes it; the pump fetches the file from its beginning.
        rig.exporting()->item(0, 0)->setCheckState(Qt::Checked);
        rig.dialog.findChild<QPushButton*>(QStringLiteral("btnStart_1"))->click();
        QVERIFY(!rig.pause(0)->isChecked());
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_WAITING);
        QCOMPARE(rig.dialog.ProgressBarOfRow(0)->value(), 0);
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(2));
        QVERIFY(rig.lastNumber() != first);
        // Under a hidden name of its own; what the stopped fetch wrote is gone.
        QCOMPARE(FinalOf(rig.fixture.starts[1].path), FinalOf(rig.fixture.starts[0].path));
        QVERIFY(!QFileInfo::exists(rig.fixture.starts[0].path));
        rig.pose(first, 500); // the stopped download's late news
        QCOMPARE(rig.dialog.ProgressBarOfRow(0)->value(), 0);

        // Pause with the row checked stops it again.
        rig.dialog.findChild<QPushButton*>(QStringLiteral("btnPause_1"))->click();
        QVERIFY(rig.pause(0)->isChecked());
        QCOMPARE(rig.fixture.stops.back(), rig.lastNumber());
    }

    void pausingAWaitingRowKeepsItWaiting()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0));
        rig.pause(0)->click();
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_WAITING);
        QVERIFY(rig.fixture.stops.empty());
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(1));
    }

    void folderThatCannotBeWrittenFailsTheRowOnce()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.fixture.Tree().Write(QStringLiteral("plain"), "a file");
        rig.fixture.SetFolder(rig.fixture.Tree().Path(QStringLiteral("plain/downloads")));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8));
        rig.dialog.PumpQueue();
        QVERIFY(rig.fixture.starts.empty());
        QVERIFY(!rig.dialog.IsBusy());
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_FAILED);
        const QString reason = rig.dialog.FailureOfRow(0);
        QVERIFY2(reason.contains(QStringLiteral("cannot be written")) &&
                     reason.contains(QStringLiteral("directory"), Qt::CaseInsensitive),
                 qPrintable(reason));
        QVERIFY(!rig.exporting()->item(0, 4)->icon().isNull());
        QVERIFY(rig.pause(0)->isChecked());

        // The queue goes on with the next row (into a folder that works); the failed one is not retried.
        rig.fixture.SetFolder(rig.fixture.Tree().Path(QStringLiteral("downloads")));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 1, 9));
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(1));
        QCOMPARE(rig.fixture.starts[0].request.nChannel, 1);
        rig.complete("z");
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(1));
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_FAILED);
    }

    void failureOfTheLogicLayerFailsTheRowAndDropsThePartialFile()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 1, 9));
        rig.dialog.PumpQueue();
        const DownloadFixture::Start first = rig.fixture.starts.back();
        rig.fixture.WriteLast("half of it");
        rig.dialog.FlushDownLoadStatus(static_cast<unsigned long>(first.number), DownloadRules::kStatusFailed,
                                       QStringLiteral("No space left on device"));
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_FAILED);
        QCOMPARE(rig.dialog.FailureOfRow(0), QStringLiteral("No space left on device"));
        QVERIFY(rig.pause(0)->isChecked());
        QVERIFY(!QFileInfo::exists(first.path));
        QVERIFY(!QFileInfo::exists(FinalOf(first.path)));
        // A second report of the same failure changes nothing.
        rig.dialog.FlushDownLoadStatus(static_cast<unsigned long>(first.number), DownloadRules::kStatusFailed,
                                       QStringLiteral("again"));
        QCOMPARE(rig.dialog.FailureOfRow(0), QStringLiteral("No space left on device"));

        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(2));
        QCOMPARE(rig.dialog.CurrentRow(), 1);

        // Releasing the failed row's pause button queues it again; it starts once the queue is free.
        rig.pause(0)->click();
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_WAITING);
        QVERIFY(rig.dialog.FailureOfRow(0).isEmpty());
        rig.complete("second");
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(3));
        QCOMPARE(rig.fixture.starts[2].request.nChannel, 0);
    }

    void completionWithoutItsFileFailsTheRow()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0));
        rig.dialog.PumpQueue();
        // The download's own file, made by the list, is gone by the completion.
        QVERIFY(QFile::remove(rig.fixture.starts[0].path));
        rig.pose(rig.lastNumber(), DownloadRules::kComplete);
        QTRY_COMPARE_WITH_TIMEOUT(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_FAILED, kFinishWaitMs);
        QCOMPARE(rig.exported()->rowCount(), 0);
        QVERIFY(rig.dialog.FailureOfRow(0).contains(QStringLiteral("cannot be kept")));
        QVERIFY(!rig.dialog.IsBusy());
        // Failed, the row takes its buttons back: Start queues it again.
        QVERIFY(rig.pause(0)->isEnabled() && rig.pause(0)->isChecked());
        QVERIFY(rig.dialog.RowButton(rig.exporting(), 0, "btnDelete")->isEnabled());
    }

    // A complete download is written as its type on another thread: meanwhile its row says so and can be
    // neither paused nor deleted, the event loop runs and the queue starts the next row; then the row
    // goes to Exported and the running row below it keeps its progress.
    void aCompleteDownloadIsWrittenOffTheGuiThreadWhileTheQueueGoesOn()
    {
        HeldFinish held;
        Rig rig;
        rig.fixture.Attach(&rig.dialog, held.Work());
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 1, 9));
        rig.dialog.PumpQueue();
        const DownloadFixture::Start first = rig.fixture.starts.back();
        rig.fixture.WriteLast("frames of the file");
        rig.pose(first.number, DownloadRules::kComplete);
        QTRY_COMPARE_WITH_TIMEOUT(held.entered.load(), 1, kFinishWaitMs);
        QVERIFY(!held.onGuiThread);

        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_CONVERTING);
        QCOMPARE(Cell(rig.exporting(), 0, 4), QStringLiteral("Converting"));
        QVERIFY(!rig.dialog.BarShown(0));
        QVERIFY(!rig.pause(0)->isEnabled());
        QVERIFY(!rig.dialog.RowButton(rig.exporting(), 0, "btnDelete")->isEnabled());
        QCOMPARE(rig.fixture.stops, std::vector<int>{first.number});
        QCOMPARE(rig.exported()->rowCount(), 0);
        QVERIFY(!QFileInfo::exists(FinalOf(first.path)));
        QVERIFY(!rig.dialog.IsBusy());

        // The GUI thread goes on while the file is written: a timer fires again and again.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, kFinishWaitMs);
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_CONVERTING);

        // So does the queue; Pause and Delete leave the converting row alone.
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(2));
        QCOMPARE(rig.dialog.CurrentRow(), 1);
        rig.exporting()->item(0, 0)->setCheckState(Qt::Checked);
        {
            BoxAnswerer none;
            rig.dialog.findChild<QPushButton*>(QStringLiteral("btnPause_1"))->click();
            rig.dialog.findChild<QPushButton*>(QStringLiteral("btndelete_1"))->click();
            QVERIFY(none.texts.isEmpty());
        }
        QCOMPARE(rig.exporting()->rowCount(), 2);
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_CONVERTING);
        QCOMPARE(rig.fixture.stops.size(), size_t(1));

        held.Release();
        QTRY_COMPARE_WITH_TIMEOUT(rig.exported()->rowCount(), 1, kFinishWaitMs);
        QCOMPARE(Read(FinalOf(first.path)), QByteArray("frames of the file"));
        QCOMPARE(rig.exporting()->rowCount(), 1);
        QCOMPARE(rig.dialog.CurrentRow(), 0);
        rig.pose(rig.lastNumber(), 250);
        QCOMPARE(rig.dialog.ProgressBarOfRow(0)->value(), 250);
    }

    // Two record files of one channel starting in one second have one final name: the queue starts the
    // second while the first is still being written, and each keeps its own file, under its own name,
    // holding its own data.
    void twoDownloadsOfOneNameWhileTheFirstIsWrittenKeepTheirOwnFiles()
    {
        HeldFinish held;
        Rig rig;
        rig.fixture.Attach(&rig.dialog, held.Work());
        const int dev = DownloadFixture::AddDevice("Gate");
        DownloadItem* other = DownloadFixture::Item(dev, 0, 8);
        std::strcpy(other->files.front().szFileName, "ch01_20160307_b");
        QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8)));
        QVERIFY(rig.dialog.AddDownload(other));
        QCOMPARE(rig.exporting()->rowCount(), 2);
        rig.dialog.PumpQueue();
        const DownloadFixture::Start first = rig.fixture.starts.back();
        rig.fixture.WriteLast("frames of the first file");
        rig.pose(first.number, DownloadRules::kComplete);
        QTRY_COMPARE_WITH_TIMEOUT(held.entered.load(), 1, kFinishWaitMs);

        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(2));
        const DownloadFixture::Start second = rig.fixture.starts.back();
        QCOMPARE(FinalOf(second.path), FinalOf(first.path));
        QVERIFY(second.path != first.path);
        QCOMPARE(Read(first.path), QByteArray("frames of the first file"));
        rig.fixture.WriteLast("frames of the second file");
        rig.pose(second.number, DownloadRules::kComplete);
        held.Release();
        QTRY_COMPARE_WITH_TIMEOUT(rig.exported()->rowCount(), 2, kFinishWaitMs);
        QCOMPARE(rig.exporting()->rowCount(), 0);
        const QString final = FinalOf(first.path);
        QCOMPARE(Read(final), QByteArray("frames of the first file"));
        QCOMPARE(Read(final.chopped(4) + QStringLiteral("_1.avi")), QByteArray("frames of the second file"));
        QCOMPARE(QFileInfo(final).dir().entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // The program closes while a complete download is written, by ending its event loop (its pages live
    // on) or the list itself: nothing waits for the writing, and nothing half-written takes the file's
    // name; the device's stream stays whole under its partial name (a later start clears it as any
    // partial download).
    void closingWhileADownloadIsWrittenKeepsItWhole_data()
    {
        QTest::addColumn<bool>("loopEnds");
        QTest::newRow("the event loop ends") << true;
        QTest::newRow("the list ends") << false;
    }
    void closingWhileADownloadIsWrittenKeepsItWhole()
    {
        QFETCH(bool, loopEnds);
        HeldFinish held;
        DownloadFixture fixture;
        auto dialog = std::make_unique<CDownloadDialog>();
        fixture.Attach(dialog.get(), held.Work());
        const int dev = DownloadFixture::AddDevice("Gate");
        dialog->AddDownload(DownloadFixture::Item(dev, 0, 8));
        dialog->PumpQueue();
        const QString partial = fixture.starts.back().path;
        const QByteArray stream = FrameStream(200);
        fixture.WriteLast(stream);
        dialog->slot_DownLoadPose(static_cast<unsigned long>(fixture.starts.back().number),
                                  DownloadRules::kComplete);
        QTRY_COMPARE_WITH_TIMEOUT(held.entered.load(), 1, kFinishWaitMs);
        if (loopEnds) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        } else {
            dialog.reset();
        }
        QVERIFY(held.sawStop);
        QCOMPARE(Read(partial), stream);
        const QFileInfo final(FinalOf(partial));
        QCOMPARE(final.dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(partial).fileName()});
        if (dialog)
            QCOMPARE(dialog->ItemOfRow(0)->state, DOWNLOAD_CONVERTING);
    }

    void refusedStartFailsOnlyTheRunningRow()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0));
        rig.dialog.PumpQueue();
        const int number = rig.lastNumber();
        rig.dialog.FlushDownLoadStatus(static_cast<unsigned long>(number), 1, QStringLiteral("Down Loading"));
        rig.dialog.FlushDownLoadStatus(static_cast<unsigned long>(number + 5), 0, QStringLiteral("Waiting"));
        QVERIFY(rig.dialog.IsBusy());
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_RUNNING);
        rig.dialog.FlushDownLoadStatus(static_cast<unsigned long>(number), 0, QStringLiteral("Waiting"));
        QVERIFY(!rig.dialog.IsBusy());
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_FAILED);
        QVERIFY(!rig.dialog.FailureOfRow(0).isEmpty());
        QVERIFY(!QFileInfo::exists(rig.fixture.starts[0].path));
    }

    void failureOfAPausedDownloadChangesNothing()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 1, 9));
        rig.dialog.PumpQueue();
        const int paused = rig.lastNumber();
        rig.pause(0)->click();
        rig.dialog.PumpQueue();
        QCOMPARE(rig.dialog.CurrentRow(), 1);
        rig.dialog.FlushDownLoadStatus(static_cast<unsigned long>(paused), DownloadRules::kStatusFailed,
                                       QStringLiteral("late"));
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_PAUSED);
        QVERIFY(rig.dialog.IsBusy());
        QCOMPARE(rig.dialog.CurrentRow(), 1);
    }

    void deletingTheRunningRowAsksFirst()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 1, 9));
        rig.dialog.PumpQueue();
        const DownloadFixture::Start first = rig.fixture.starts.back();
        {
            BoxAnswerer cancel({false});
            rig.dialog.RowButton(rig.exporting(), 0, "btnDelete")->click();
            QCOMPARE(cancel.texts, QStringList{QStringLiteral("This item is downloading now. Stop it?")});
        }
        QCOMPARE(rig.exporting()->rowCount(), 2);
        QVERIFY(rig.dialog.IsBusy());
        QVERIFY(rig.fixture.stops.empty());
        {
            BoxAnswerer ok({true});
            rig.dialog.RowButton(rig.exporting(), 0, "btnDelete")->click();
        }
        QCOMPARE(rig.fixture.stops, std::vector<int>{first.number});
        QCOMPARE(rig.exporting()->rowCount(), 1);
        QVERIFY(!rig.dialog.IsBusy());
        QVERIFY(!QFileInfo::exists(first.path));
        rig.dialog.PumpQueue();
        QCOMPARE(rig.fixture.starts.size(), size_t(2));
    }

    void deletingARowAboveKeepsProgressAtTheRunningRow()
    {
        Rig rig;
        const int offline = DownloadFixture::AddDevice("Yard", false);
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(offline, 0));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0));
        rig.dialog.PumpQueue();
        QCOMPARE(rig.dialog.CurrentRow(), 1);
        rig.dialog.RowButton(rig.exporting(), 0, "btnDelete")->click(); // not running: no question
        QCOMPARE(rig.exporting()->rowCount(), 1);
        QCOMPARE(rig.dialog.CurrentRow(), 0);
        rig.pose(rig.lastNumber(), 250);
        QCOMPARE(rig.dialog.ProgressBarOfRow(0)->value(), 250);
    }

    void deleteOnTheExportedTabRemovesOnlyCheckedExportedRows()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        for (int ch = 0; ch < 3; ++ch)
            rig.dialog.AddDownload(DownloadFixture::Item(dev, ch, 8 + ch));
        for (int i = 0; i < 2; ++i) {
            rig.dialog.PumpQueue();
            rig.complete("done");
        }
        QCOMPARE(rig.exported()->rowCount(), 2);
        const QString kept = FinalOf(rig.fixture.starts[0].path);
        rig.exported()->item(0, 0)->setCheckState(Qt::Checked);
        rig.exporting()->item(0, 0)->setCheckState(Qt::Checked);
        rig.dialog.Tabs()->setCurrentIndex(1);
        BoxAnswerer none;
        rig.dialog.findChild<QPushButton*>(QStringLiteral("btndelete_2"))->click();
        QVERIFY(none.texts.isEmpty());
        QCOMPARE(rig.exported()->rowCount(), 1);
        QCOMPARE(rig.exporting()->rowCount(), 1);
        QCOMPARE(Cell(rig.exported(), 0, 0), QStringLiteral("Gate:2"));
        QVERIFY(QFileInfo::exists(kept)); // a downloaded file is never removed
    }

    void openPlaysTheFileInThePage()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0));
        rig.dialog.PumpQueue();
        rig.complete("frames");
        QSignalSpy opened(&rig.dialog, &CDownloadDialog::sig_OpenDownFile);
        rig.dialog.RowButton(rig.exported(), 0, "btnOpen")->click();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), FinalOf(rig.fixture.starts[0].path));
    }

    // Two downloads of one file finish under two names; each Exported row names its own in its tool tip.
    void exportedRowsNameTheFilesTheySaved()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        QStringList saved;
        for (int n = 0; n < 2; ++n) {
            QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(dev, 0)));
            rig.dialog.PumpQueue();
            rig.complete("frames");
            QCOMPARE(rig.exported()->rowCount(), n + 1);
        }
        const QString folder = rig.fixture.Context()->GetStorageFolders().remoteRecord;
        const QStringList expected = {QDir::toNativeSeparators(folder + "/02_Gate_1_20160307_080000.avi"),
                                      QDir::toNativeSeparators(folder + "/02_Gate_1_20160307_080000_1.avi")};
        for (int row = 0; row < 2; ++row) {
            QVERIFY(QFileInfo::exists(expected[row]));
            for (int column = CDownloadDialog::kColName; column <= CDownloadDialog::kColStatus; ++column)
                QCOMPARE(rig.exported()->item(row, column)->toolTip(), expected[row]);
        }
    }

    // The same file queued again while its row waits, runs, is paused or failed is folded into that
    // row: one row, one fetch at a time; a paused or failed row waits again.
    void theSameFileQueuedTwiceIsFolded()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8)));
        QVERIFY(!rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8))); // waiting
        QCOMPARE(rig.exporting()->rowCount(), 1);
        rig.dialog.PumpQueue();
        QVERIFY(!rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8))); // running
        QCOMPARE(rig.exporting()->rowCount(), 1);
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_RUNNING);
        QCOMPARE(rig.fixture.starts.size(), size_t(1));

        // Another file of the channel, another channel's file of the same time: rows of their own.
        QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 9)));
        QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(dev, 1, 8)));
        QCOMPARE(rig.exporting()->rowCount(), 3);

        rig.pause(0)->click();
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_PAUSED);
        QVERIFY(!rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8))); // paused: waits again
        QCOMPARE(rig.exporting()->rowCount(), 3);
        QCOMPARE(rig.dialog.ItemOfRow(0)->state, DOWNLOAD_WAITING);
        QVERIFY(!rig.pause(0)->isChecked());
        QCOMPARE(rig.exporting()->currentRow(), 0);

        // Once finished, the file may be fetched again: it is saved under a name of its own.
        rig.dialog.PumpQueue();
        rig.complete("frames");
        QCOMPARE(rig.exported()->rowCount(), 1);
        QVERIFY(rig.dialog.AddDownload(DownloadFixture::Item(dev, 0, 8)));
        QCOMPARE(rig.exporting()->rowCount(), 3);
    }

    void headerBoxFollowsTheRows()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 0));
        rig.dialog.AddDownload(DownloadFixture::Item(dev, 1));
        auto* header = qobject_cast<CCheckBoxHeaderView*>(rig.exporting()->horizontalHeader());
        QVERIFY(header);
        rig.exporting()->item(0, 0)->setCheckState(Qt::Checked);
        QCOMPARE(header->checkState(), 1);
        rig.exporting()->item(1, 0)->setCheckState(Qt::Checked);
        QCOMPARE(header->checkState(), 2);
    }
    // Downloads that finish one after another give one notice, which says how many.
    void finishedDownloadsGiveOneNoticeThatCounts()
    {
        Rig rig;
        const int dev = DownloadFixture::AddDevice("Gate");
        constexpr int kDownloads = 3;
        for (int c = 0; c < kDownloads; ++c)
            rig.dialog.AddDownload(DownloadFixture::Item(dev, c, 8 + c));
        for (int c = 0; c < kDownloads; ++c) {
            rig.dialog.PumpQueue();
            rig.complete("frames of the file");
        }
        QCOMPARE(rig.exported()->rowCount(), kDownloads);
        const QList<CHintDialog*> shown = ShownNotices();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0]->count(), kDownloads);
        const QString expected =
            CInitLanguage::GetInstance()->Translate("PlayBack.%1 downloads successful!").arg(kDownloads);
        QCOMPARE(shown[0]->textButtons().first()->toolTip(), expected);
        for (CHintDialog* notice : shown)
            delete notice;
    }
};

QTEST_MAIN(TestDownloadDialog)
#include "tst_download_dialog.moc"
