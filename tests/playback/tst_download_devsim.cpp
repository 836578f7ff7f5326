// The download list against devsim on a real X server, in the skin ZORVIK_TEST_SKIN names (1 dark, 2
// light), with the NVR added through the device list's add dialog as an operator does: three record files
// queued, the first into a folder that cannot be written, the second paused while devsim holds its data
// and resumed later. The first fails once with its error mark, the other two complete under their final
// names with no partial file left, and the queue serves them one at a time. The tabs are checked by their
// pixels; the screenshots are left beside the test binary (download-flow-*-dark.png, ...-light.png).
//
// The list runs here on its own, without the playback page that hosts it in the program (the page's
// own downloads are seen in tst_playback_screen): a stand-in hands it the playback service's download
// progress and failures and the handle's download states, as the page does.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <cstring>

#include "CDownloadDialog.h"
#include "CPlaybackHandle.h"
#include "CPortTable.h"
#include "DownloadRules.h"
#include "FirstSession.h"
#include "IPlaybackPage.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "ScreenPixels.h"
#include "SkinShots.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik-42");

// What the playback page does for the list: the handle's download states, and the playback service's
// progress and failures of downloads by file.
class PageStandIn : public QObject, public IPlaybackPage {
public:
    explicit PageStandIn(CDownloadDialog* list) : m_list(list), m_registration(this)
    {
        connect(PlaybackService::Instance(), &PlaybackService::sig_playbackEvent, this,
                [this](PlaybackEventNotice n) {
                    if (n.mode != DOWNLOAD_BY_FILE)
                        return;
                    if (n.event == PLAYBACK_EVENT_PROGRESS) {
                        m_list->SetDownLoadPose(static_cast<unsigned long>(n.playNo), n.value);
                    } else if (n.event == PLAYBACK_EVENT_FAILED) {
                        m_list->FlushDownLoadStatus(static_cast<unsigned long>(n.playNo), 4,
                                                    QStringLiteral("failed"));
                        CPlaybackHandle::GetInstance()->StopDownloadByFile(n.playNo);
                    }
                });
    }
    void ResetWndBtnStatus(int) override {}
    void FlushDownLoadStatus(int playNo, int status, const QString& text) override
    {
        QMetaObject::invokeMethod(
            this,
            [this, playNo, status, text] {
                m_list->FlushDownLoadStatus(static_cast<unsigned long>(playNo), status, text);
            },
            Qt::QueuedConnection);
    }

private:
    CDownloadDialog* m_list;
    LogicPort<IPlaybackPage>::Registration m_registration;
};

// A record file of the channel that devsim recorded yesterday from hour:00 for ten minutes.
DownloadItem* Item(int devId, int channel, int hour)
{
    auto* item = new DownloadItem;
    item->nDevId = devId;
    item->nChannel = channel;
    VG_Record_File_Info file{};
    file.nDeviceId = devId;
    file.byChannel = uint8_t(channel);
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(hour, 0));
    file.tStart = uint32_t(start.toSecsSinceEpoch());
    file.tEnd = file.tStart + 600;
    file.nFileSize = 1 << 20;
    std::strcpy(file.szFileName, "record");
    item->files.push_back(file);
    return item;
}

void SetDownloadFolder(const QString& folder)
{
    StorageFolders folders = CAppContext::GetInstance()->GetStorageFolders();
    folders.remoteRecord = folder;
    CAppContext::GetInstance()->SetStorageFolders(folders);
}

} // namespace

class TstDownloadDevsim : public QObject {
    Q_OBJECT

    FirstSession session;
    const SkinRow* skin = &kSkins[0];

    QString Shot(const QString& name) const
    {
        return ShotPath(QStringLiteral("download-flow-%1-%2").arg(name, QLatin1String(skin->name)));
    }

private slots:
    void initTestCase()
    {
        const int style = FirstSession::SkinFromEnvironment();
        skin = &kSkins[style == 2 ? 1 : 0];
        session.Start(style, 4);
    }
    void cleanupTestCase() { session.Stop(); }

    void threeDownloadsOneFailsOncePausedOneResumes()
    {
        session.RunWizard(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.RunLogin(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.ShowMain();
        QVERIFY(!QTest::currentTestFailed());
        session.OpenFromLauncher("Device", false);
        QTRY_VERIFY_WITH_TIMEOUT(session.window->currentWidget()->objectName() ==
                                     QStringLiteral("CDevicesWidgetClass"),
                                 kScreenWaitMs);
        QWidget* devices = session.window->currentWidget();
        DeviceEntry nvr = session.FleetEntries().first();
        nvr.type = 4; // NVR
        AddDevicesThroughDialog(devices->findChild<QAbstractButton*>(QStringLiteral("btnAdd")), {nvr});
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(devices->findChild<QLabel*>(QStringLiteral("numOnlineCDevices"))->text(),
                                  QStringLiteral("1"), kScreenWaitMs);
        const int dev = FirstSession::DeviceIdAt(nvr.address, nvr.port);
        QVERIFY(dev > 0);
        const QString hold = QStringLiteral("hold %1 ").arg(nvr.port);

        CDownloadDialog list;
        PageStandIn page(&list);
        list.resize(750, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        CPortTable* exporting = list.ExportingTable();

        // The first file into a folder below a regular file: it fails at once and is not tried again.
        session.tree->Write(QStringLiteral("plain"), "a file");
        SetDownloadFolder(session.tree->Path(QStringLiteral("plain/downloads")));
        list.AddDownload(Item(dev, 0, 8));
        QTRY_VERIFY_WITH_TIMEOUT(!list.FailureOfRow(0).isEmpty(), kScreenWaitMs);
        QVERIFY(list.FailureOfRow(0).contains(QStringLiteral("cannot be written")));

        // The second starts while devsim holds the data, and is paused; the third runs meanwhile.
        const QString folder = session.tree->Path(QStringLiteral("downloads"));
        SetDownloadFolder(folder);
        QCOMPARE(session.sim.control(hold + QStringLiteral("60000")), QStringLiteral("OK"));
        list.AddDownload(Item(dev, 1, 9));
        list.AddDownload(Item(dev, 2, 10));
        QTRY_VERIFY_WITH_TIMEOUT(list.IsBusy() && list.CurrentRow() == 1, kScreenWaitMs);
        const int firstNumber = list.ItemOfRow(1)->nDownloadNo;
        QTest::mouseClick(list.RowButton(exporting, 1, "btnPause"), Qt::LeftButton);
        QCOMPARE(list.ItemOfRow(1)->state, DOWNLOAD_PAUSED);
        QTRY_VERIFY_WITH_TIMEOUT(list.IsBusy() && list.CurrentRow() == 2, kScreenWaitMs);
        QCOMPARE(session.sim.control(hold + QStringLiteral("0")), QStringLiteral("OK"));
        QTRY_COMPARE_WITH_TIMEOUT(list.ExportedTable()->rowCount(), 1, 60000);
        QCOMPARE(exporting->rowCount(), 2);

        // Released, the paused row is fetched again from the beginning under a new number.
        QTest::mouseClick(list.RowButton(exporting, 1, "btnPause"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(list.ItemOfRow(1) && list.ItemOfRow(1)->nDownloadNo != firstNumber &&
                                     list.ItemOfRow(1)->state == DOWNLOAD_RUNNING,
                                 kScreenWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(list.ExportedTable()->rowCount(), 2, 60000);
        QCOMPARE(exporting->rowCount(), 1);
        QCOMPARE(list.ItemOfRow(0)->state, DOWNLOAD_FAILED); // failed once, never retried

        // On disk: two whole files under their final names, nothing partial, nothing in the bad folder.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(files.size(), 2);
        for (const QString& name : files) {
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
            QVERIFY(QFileInfo(QDir(folder).filePath(name)).size() > 0);
        }
        QVERIFY(files[0].contains(QStringLiteral("_Demo NVR_2_")) &&
                files[1].contains(QStringLiteral("_Demo NVR_3_")));
        QVERIFY(!QFileInfo::exists(session.tree->Path(QStringLiteral("plain/downloads"))));

        // On the screen, above the main window: the failed row's mark, then the finished rows.
        list.raise();
        list.activateWindow();
        exporting->clearSelection(); // a selected row tints its mark
        QImage shot;
        const QRect failed = [&] {
            const QRect r = exporting->visualRect(exporting->model()->index(0, CDownloadDialog::kColStatus));
            return QRect(exporting->viewport()->mapTo(&list, r.topLeft()), r.size());
        }();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shot = GrabScreenOf(&list);
                         return RedPixels(shot, failed) > 20;
                     },
                     kScreenWaitMs) ||
                     !shot.save(Shot(QStringLiteral("exporting"))),
                 "the failed row shows no error mark");
        shot.save(Shot(QStringLiteral("exporting")));
        list.Tabs()->setCurrentIndex(1);
        CPortTable* exported = list.ExportedTable();
        QVERIFY(QTest::qWaitFor(
            [&] {
                shot = GrabScreenOf(&list);
                const QImage painted = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
                return ChangedShare(shot, painted) < 0.02;
            },
            kScreenWaitMs));
        shot.save(Shot(QStringLiteral("exported")));
        for (int row = 0; row < 2; ++row) {
            const QRect r = exported->visualRect(exported->model()->index(row, CDownloadDialog::kColStatus));
            const QRect cell(exported->viewport()->mapTo(&list, r.topLeft()), r.size());
            QVERIFY2(PixelsUnlike(shot, cell, shot.pixel(cell.right() - 2, cell.top() + 2), 120) > 20,
                     "a finished row does not say Completed");
        }
        list.hide();
    }
};

QTEST_MAIN(TstDownloadDevsim)
#include "tst_download_devsim.moc"
