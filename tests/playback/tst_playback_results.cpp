// The search results dialog offscreen: rows of device and local results with their Download buttons,
// its own copy of what it shows, captions and the source switch, the check boxes, what Play and
// Download send, the column widths; and where a picture preview is fetched to.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "BoxAnswerer.h"
#include "CCheckBoxHeaderView.h"
#include "CHintDialog.h"
#include "CSeachResultsDialog.h"
#include "PicturePreview.h"
#include "PlaybackQueryFixture.h"

Q_DECLARE_METATYPE(Series_Play_Info_t)
Q_DECLARE_METATYPE(VG_Record_File_Info)

namespace {

// A result of count entries of one device channel, 10-minute files from 08:00, every second one a
// picture when pictures is set.
VG_Record_Result_Info Result(int devId, int channel, int count, bool local, bool pictures = false)
{
    VG_Record_Result_Info r;
    const uint32_t t0 = uint32_t(QDateTime(QDate::currentDate(), QTime(8, 0)).toSecsSinceEpoch());
    for (int i = 0; i < count; ++i) {
        VG_Record_File_Info f{};
        f.nDeviceId = devId;
        f.byChannel = uint8_t(channel);
        f.byLocal = local ? 1 : 0;
        f.byPicture = pictures && i % 2 == 1 ? 1 : 0;
        f.tStart = t0 + uint32_t(i) * 600;
        f.tEnd = f.tStart + 600;
        f.nFileSize = 1000 + i;
        qsnprintf(f.szFileName, sizeof f.szFileName, "file%d", i);
        r.files.push_back(f);
    }
    r.nTotal = count;
    return r;
}

QPushButton* RowButton(CSeachResultsDialog& dlg, int row, const char* name)
{
    QWidget* cell = dlg.tableWidget->cellWidget(row, CSeachResultsDialog::kColType);
    return cell ? cell->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

void Check(CSeachResultsDialog& dlg, std::initializer_list<int> rows)
{
    for (int r : rows)
        dlg.tableWidget->item(r, 0)->setCheckState(Qt::Checked);
}

QList<int> CheckedRows(CSeachResultsDialog& dlg)
{
    QList<int> out;
    for (int r = 0; r < dlg.tableWidget->rowCount(); ++r)
        if (dlg.tableWidget->item(r, 0)->checkState() == Qt::Checked)
            out << r;
    return out;
}

QStringList FileNames(const Series_Play_Info_t& request)
{
    QStringList out;
    for (const VG_Record_File_Info& f : request.files)
        out << QString::fromLatin1(f.szFileName);
    return out;
}

} // namespace

class TestPlaybackResults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Series_Play_Info_t>();
        qRegisterMetaType<VG_Record_File_Info>();
    }

    void rowsOfADeviceResult()
    {
        PlaybackQueryFixture fx;
        const int plain = fx.AddDevice("NVR", "10.0.0.5", 4);
        const int flagged = fx.AddDevice("Cam", "10.0.0.6", 4, true, {}, 1);
        CSeachResultsDialog dlg;
        dlg.slot_InsertRecords(Result(plain, 2, 3, false));
        QCOMPARE(dlg.tableWidget->rowCount(), 3);
        QCOMPARE(dlg.tableWidget->item(1, 0)->text(), QStringLiteral("2"));
        QCOMPARE(dlg.tableWidget->item(1, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(dlg.tableWidget->item(1, 1)->text(), QStringLiteral("08:10:00---08:20:00"));
        // Sizes in KiB, as the header says: a device gives bytes (1001 bytes read 1).
        QCOMPARE(dlg.tableWidget->horizontalHeaderItem(2)->text(), QStringLiteral("Size(KB)"));
        QCOMPARE(dlg.tableWidget->item(1, 2)->text(), QStringLiteral("1"));
        for (int r = 0; r < 3; ++r) {
            QVERIFY(RowButton(dlg, r, "btnPlay"));
            QVERIFY(RowButton(dlg, r, "btnDownload"));
        }
        QCOMPARE(RowButton(dlg, 0, "btnPlay")->toolTip(), QStringLiteral("Play"));
        QCOMPARE(dlg.CurrentSource(), 0);

        // A device whose login-answer flag is set downloads its pictures only.
        dlg.slot_InsertRecords(Result(flagged, 0, 4, false, true));
        QCOMPARE(dlg.tableWidget->rowCount(), 4);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(RowButton(dlg, r, "btnDownload") != nullptr, r % 2 == 1);

        // A local result has no Download buttons.
        dlg.slot_InsertRecords(Result(plain, 0, 2, true));
        QCOMPARE(dlg.CurrentSource(), 1);
        QCOMPARE(dlg.tableWidget->item(1, 2)->text(), QStringLiteral("1001")); // the index keeps KiB
        QVERIFY(!RowButton(dlg, 0, "btnDownload"));
        QVERIFY(RowButton(dlg, 0, "btnPlay"));

        // An empty result leaves the rows on screen.
        dlg.slot_InsertRecords(VG_Record_Result_Info{});
        QCOMPARE(dlg.tableWidget->rowCount(), 2);
    }

    void playsItsOwnCopyOfTheEntries()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4);
        CSeachResultsDialog dlg;
        {
            // The store frees a result at the next search; the rows must not depend on it.
            CPlaybackStore::GetInstance()->PutQueryResult(7, Result(dev, 1, 5, false));
            VG_Record_Result_Info fetched;
            QCOMPARE(CPlaybackStore::GetInstance()->GetQueryResult(7, &fetched), 0);
            dlg.slot_InsertRecords(fetched);
            CPlaybackStore::GetInstance()->RemoveQueryResult(7);
            fetched.files.assign(5, VG_Record_File_Info{});
        }
        QSignalSpy played(&dlg, &CSeachResultsDialog::sig_startfilePlayback);
        dlg.show();
        Check(dlg, {1, 4});
        dlg.btnPlayselected->click();
        QCOMPARE(played.count(), 1);
        const auto request = played[0][0].value<Series_Play_Info_t>();
        QCOMPARE(FileNames(request), (QStringList{"file1", "file4"}));
        QCOMPARE(request.nDevId, dev);
        QCOMPARE(request.nChannel, 1);
        QCOMPARE(request.nWnd, -1);
        QCOMPARE(request.nPlayNo, 0);
        QCOMPARE(request.nReserved, 0);
        QCOMPARE(int(request.byFlag), 0);
        QVERIFY(!dlg.isVisible()); // playing records hides the dialog
    }

    void playingAPictureSendsItAloneAndStaysOpen()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4);
        CSeachResultsDialog dlg;
        dlg.slot_InsertRecords(Result(dev, 0, 4, false, true));
        QSignalSpy played(&dlg, &CSeachResultsDialog::sig_startfilePlayback);
        dlg.show();
        Check(dlg, {1, 2}); // row 1 is a picture, row 2 a record
        dlg.btnPlayselected->click();
        QCOMPARE(played.count(), 1);
        const auto request = played[0][0].value<Series_Play_Info_t>();
        QCOMPARE(FileNames(request), QStringList{"file1"});
        QCOMPARE(int(request.byOpenAfterDownload), 1);
        QCOMPARE(int(request.byFlag), 1);
        QVERIFY(request.nPlayNo > 0);
        QVERIFY(dlg.isVisible());

        // A row's own Play button plays that row.
        RowButton(dlg, 2, "btnPlay")->click();
        QCOMPARE(played.count(), 2);
        QCOMPARE(FileNames(played[1][0].value<Series_Play_Info_t>()), QStringList{"file2"});
    }

    void nothingCheckedAsksForARecord()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4);
        CSeachResultsDialog dlg;
        dlg.slot_InsertRecords(Result(dev, 0, 2, false));
        QSignalSpy played(&dlg, &CSeachResultsDialog::sig_startfilePlayback);
        QSignalSpy queued(&dlg, &CSeachResultsDialog::sig_DownloadRecord);
        BoxAnswerer boxes;
        dlg.btnPlayselected->click();
        dlg.btnDownSeleted->click();
        QCOMPARE(boxes.texts, (QStringList{"Please select one record!", "Please select one record!"}));
        QCOMPARE(played.count(), 0);
        QCOMPARE(queued.count(), 0);
    }

    void downloadSelectedQueuesEachRowWithOneNotice()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4);
        CSeachResultsDialog dlg;
        dlg.slot_InsertRecords(Result(dev, 3, 5, false));
        QSignalSpy queued(&dlg, &CSeachResultsDialog::sig_DownloadRecord);
        dlg.show();
        Check(dlg, {0, 2, 3});
        dlg.btnDownSeleted->click();
        QCOMPARE(queued.count(), 3);
        QStringList names;
        for (const QList<QVariant>& args : queued) {
            const auto entry = args[0].value<VG_Record_File_Info>();
            QCOMPARE(entry.nDeviceId, dev);
            QCOMPARE(int(entry.byChannel), 3);
            names << QString::fromLatin1(entry.szFileName);
        }
        QCOMPARE(names, (QStringList{"file0", "file2", "file3"}));
        const QList<CHintDialog*> hints = dlg.findChildren<CHintDialog*>();
        QCOMPARE(hints.size(), 1);
        QVERIFY(dlg.isVisible()); // a download leaves the dialog open
        // A row's Download button queues that row.
        RowButton(dlg, 4, "btnDownload")->click();
        QCOMPARE(queued.count(), 4);
        QCOMPARE(QString::fromLatin1(queued[3][0].value<VG_Record_File_Info>().szFileName),
                 QStringLiteral("file4"));
        // Queued one after another, the notices fold into the one still on the screen.
        QTRY_COMPARE(dlg.findChildren<CHintDialog*>().size(), 1);
        QCOMPARE(dlg.findChildren<CHintDialog*>().first()->count(), 2);
    }

    void checkBoxes()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4);
        CSeachResultsDialog dlg;
        QCOMPARE(dlg.header->checkState(), 0);
        dlg.slot_InsertRecords(Result(dev, 0, 5, false));
        Check(dlg, {0, 2, 3});
        QCOMPARE(dlg.header->checkState(), 1);
        dlg.slot_onMultiChecked(false);
        QCOMPARE(CheckedRows(dlg), (QList<int>{0, 2, 3}));
        dlg.slot_onMultiChecked(true);
        QCOMPARE(CheckedRows(dlg), QList<int>{0});
        dlg.slot_HeardCheck(true);
        QCOMPARE(CheckedRows(dlg).size(), 5);
        QCOMPARE(dlg.header->checkState(), 2);
        dlg.slot_HeardCheck(false);
        QCOMPARE(dlg.header->checkState(), 0);
        dlg.slot_ClearResult();
        dlg.slot_setHeardCheck(0, 0);
        QCOMPARE(dlg.header->checkState(), 0);
    }

    void captionsAndSourceSwitch()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4);
        const int unnamed = fx.AddDevice("", "10.0.0.9", 4);
        CSeachResultsDialog dlg;
        QSignalSpy again(&dlg, &CSeachResultsDialog::sig_ShowDevQueryResult);
        // A device search, then a local search.
        dlg.slot_onSearched(dev, 1, QStringLiteral("device span"), 0);
        dlg.slot_InsertRecords(Result(dev, 1, 3, false));
        QCOMPARE(dlg.labQueryChannel_d->text(), QStringLiteral("NVR:2"));
        QCOMPARE(dlg.labRecordSource_d->text(), QStringLiteral("Remote Device"));
        QVERIFY(!dlg.btnDownSeleted->isHidden());
        dlg.slot_onSearched(unnamed, 0, QStringLiteral("local span"), 1);
        dlg.slot_InsertRecords(Result(unnamed, 0, 2, true));
        QCOMPARE(dlg.labQueryChannel_d->text(), QStringLiteral("10.0.0.9:1"));
        QCOMPARE(dlg.labRecordSource_d->text(), QStringLiteral("Local Record"));
        QVERIFY(dlg.btnDownSeleted->isHidden());

        // Back to the device: captions of the device search, rows emptied, the device result asked for.
        dlg.SetSource(0);
        QCOMPARE(dlg.labQueryChannel_d->text(), QStringLiteral("NVR:2"));
        QCOMPARE(dlg.labQueryTime_d->text(), QStringLiteral("device span"));
        QCOMPARE(dlg.tableWidget->rowCount(), 0);
        QCOMPARE(again.count(), 1);
        // And to the local index again: its rows come from the dialog's own copy.
        dlg.SetSource(1);
        QCOMPARE(dlg.labQueryTime_d->text(), QStringLiteral("local span"));
        QCOMPARE(dlg.tableWidget->rowCount(), 2);
        QCOMPARE(dlg.ShownEntries().at(1).nFileSize, 1001);
        dlg.SetSource(1);
        QCOMPARE(again.count(), 1);

        // A channel change shows its span without touching the kept captions; an unknown device
        // changes nothing.
        const QDateTime beg(QDate(2026, 1, 2), QTime(3, 4, 5)), end(QDate(2026, 1, 2), QTime(6, 7, 8));
        dlg.slot_chanelListChange(dev, 3, beg, end, 99);
        QCOMPARE(dlg.labQueryTime_d->text(), QStringLiteral("2026.01.02 03:04:05-2026.01.02 06:07:08"));
        QCOMPARE(dlg.labQueryChannel_d->text(), QStringLiteral("NVR:4"));
        dlg.slot_onSearched(4242, 0, QStringLiteral("lost"), 0);
        QCOMPARE(dlg.labQueryChannel_d->text(), QStringLiteral("NVR:4"));
    }

    void columnWidthsFollowTheWidth()
    {
        PlaybackQueryFixture fx;
        CSeachResultsDialog dlg;
        dlg.resize(620, 400);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.width(), 620);
        QCOMPARE(dlg.tableWidget->columnWidth(0), 150);
        QCOMPARE(dlg.tableWidget->columnWidth(1), 150);
        QCOMPARE(dlg.tableWidget->columnWidth(2), 150);
        QCOMPARE(dlg.tableWidget->columnWidth(3), 156);
    }

    // The fetched picture is a camera's: it goes in a folder of this user alone in the temporary folder,
    // or in the data folder when that folder cannot be had; never where another user reads it.
    void picturePreviewIsAPrivateTemporaryFile_data()
    {
        QTest::addColumn<QString>("inPlace"); // what stands at <temporary folder>/zorvik-<uid> beforehand
        QTest::addColumn<bool>("ownFolder");  // the picture goes there (else the data folder)
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("this user's folder open to all") << "open folder" << true;
        QTest::newRow("a link to another folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's folder") << "foreign folder" << false;
        QTest::newRow("no writable temporary folder") << "no temporary folder" << false;
    }
    void picturePreviewIsAPrivateTemporaryFile()
    {
        QFETCH(QString, inPlace);
        QFETCH(bool, ownFolder);
        QTemporaryDir temporary;
        QTemporaryDir data;
        QTemporaryDir elsewhere;
        const QString own = temporary.filePath(QStringLiteral("zorvik-%1").arg(::getuid()));
        const QByteArray own8 = QFile::encodeName(own);
        QString tmpdir = temporary.path();
        if (inPlace == QLatin1String("open folder")) {
            QVERIFY(QDir().mkdir(own));
            QVERIFY(::chmod(own8.constData(), 0777) == 0);
        } else if (inPlace == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), own));
        } else if (inPlace == QLatin1String("file")) {
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (inPlace == QLatin1String("foreign folder")) {
            QVERIFY(QDir().mkdir(own));
            if (::chown(own8.constData(), 65534, 65534) != 0)
                QSKIP("only root can give a folder to another user here");
        } else if (inPlace == QLatin1String("no temporary folder")) {
            tmpdir = QStringLiteral("/nonexistent/zorvik");
        }
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmpdir));
        const QString path = PicturePreviewPath(17, data.path());
        const QString next = PicturePreviewPath(18, data.path());
        qputenv("TMPDIR", saved);

        QVERIFY(QDir::isAbsolutePath(path));
        QVERIFY(path.endsWith(QStringLiteral(".jpg")));
        QVERIFY(next != path);
        QCOMPARE(QFileInfo(path).absolutePath(), ownFolder ? own : data.path());
        if (ownFolder) {
            struct stat st {};
            QVERIFY(::lstat(own8.constData(), &st) == 0);
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(int(st.st_mode & 0777), 0700);
        }
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        // Neither of them: no place at all, rather than one another user reads.
        qputenv("TMPDIR", "/nonexistent/zorvik");
        const QString none = PicturePreviewPath(17);
        qputenv("TMPDIR", saved);
        QVERIFY2(none.isEmpty(), qPrintable(none + QLatin1Char(' ') + QDir::tempPath()));
    }

    // The private folder was open to others: what another user put there meanwhile (a link at the
    // preview's own name to a store, a link to a folder, a folder of files) goes with the narrowing,
    // never what the links name; a folder that was private keeps what is in it but the preview's name.
    void aFolderOpenToOthersIsEmptiedWithoutFollowingLinks()
    {
        QTemporaryDir temporary;
        QTemporaryDir elsewhere;
        const QString own = temporary.filePath(QStringLiteral("zorvik-%1").arg(::getuid()));
        QVERIFY(QDir().mkdir(own));
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
        const QString store = elsewhere.filePath(QStringLiteral("data.xml"));
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<Devices/>");
        }
        const QString name =
            QStringLiteral("zorvik-preview-%1-17.jpg").arg(QCoreApplication::applicationPid());
        QVERIFY(QFile::link(store, own + QLatin1Char('/') + name));
        QVERIFY(QFile::link(elsewhere.path(), own + QStringLiteral("/folder-link")));
        QVERIFY(QDir(own).mkpath(QStringLiteral("planted/deeper")));
        {
            QFile f(own + QStringLiteral("/planted/deeper/x"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const QString path = PicturePreviewPath(17, QString());
        qputenv("TMPDIR", saved);
        QCOMPARE(path, own + QLatin1Char('/') + name);
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QFile f(store);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<Devices/>"));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"data.xml"});

        // Private now: an earlier file of the user's stays; only the preview's own name is cleared.
        {
            QFile keep(own + QStringLiteral("/kept"));
            QVERIFY(keep.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(store, path));
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        QCOMPARE(PicturePreviewPath(17, QString()), path);
        qputenv("TMPDIR", saved);
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"kept"});
    }
};

QTEST_MAIN(TestPlaybackResults)
#include "tst_playback_results.moc"
