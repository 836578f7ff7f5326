// The log viewer page offscreen, in English, against a ProcessInfo.db of 1,000,000 alarm rows made once
// for the run: searches by time, alarm type and device list at most 200 rows, newest on top, exactly
// the rows the log holds; the pager pages through them; the messages of a refused, an empty and a
// failed search; deleted devices; the device filter upkeep; the export read back with tinyxml2 (a copy
// of the table taken when it starts, the question, a cancelled chooser, a failed write, a page
// destroyed while it exports).
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <tinyxml2.h>

#include "BoxAnswerer.h"
#include "CLogWidget.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "DefDateTimeEdit.h"
#include "DefineCalendar.h"
#include "FileChooser.h"
#include "LogViewRules.h"
#include "LogViewerFixture.h"
#include "ProgramDir.h"
#include "WallClock.h"

namespace {

constexpr int kAlarmRows = 1'000'000;
constexpr int kOperationRows = 20'000;
constexpr int kDay = 86400;

const char* const kTypeNames[10] = {
    "Alarm Input", "Motion",          "Video Cover", "Video Loss",           "Disk Full",
    "Disk Error",  "Sound Detection", "Disconnect",  "Intelligent Analysis", ""};

QString TimeText(int64_t t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString DeviceName(int dev)
{
    const int d = dev - kFirstDevice;
    return d == 1 ? QStringLiteral("10.0.0.2") : QStringLiteral("NVR %1").arg(d);
}

// What the page must list for an alarm search of the fixture's log: the newest 200 matching rows of
// [begin, end), newest first, as cells after the row number.
std::vector<QStringList> ExpectedAlarms(int64_t begin, int64_t end, int dev, int type, int rows = kAlarmRows)
{
    std::vector<QStringList> out;
    for (int i = rows - 1; i >= 0 && int(out.size()) < kLogSearchLimit; --i) {
        const AlarmRow r = AlarmRowAt(i);
        if (r.time >= end)
            continue;
        if (r.time < begin)
            break;
        if ((dev && r.dev != dev) || (type != 11 && r.type != type))
            continue;
        out.push_back({DeviceName(r.dev), QStringLiteral("Channel %1").arg(r.channel + 1), TimeText(r.time),
                       QLatin1String(kTypeNames[r.type])});
    }
    return out;
}

std::vector<QStringList> ExpectedOperations(int64_t begin, int64_t end)
{
    std::vector<QStringList> out;
    for (int i = kOperationRows - 1; i >= 0 && int(out.size()) < kLogSearchLimit; --i) {
        const int64_t t = kLogT0 + int64_t(i) * kOperationStepSec;
        if (t >= end)
            continue;
        if (t < begin)
            break;
        out.push_back({TimeText(t), OperationText(i)});
    }
    return out;
}

// The table's cells after the row number, top to bottom.
std::vector<QStringList> ShownRows(const CLogWidget& page)
{
    std::vector<QStringList> rows;
    for (const QStringList& row : page.TableSnapshot().rows)
        rows.push_back(row.mid(1));
    return rows;
}

// A wall clock the test moves by hand.
struct MovedClock : IWallClock {
    QDateTime now;
    QDateTime Now() const override { return now; }
};

void SetFilters(CLogWidget& page, int kind, int64_t begin, int64_t end, int dev = 0, int type = 11)
{
    page.ui.cmbLogType->setCurrentIndex(kind);
    page.ui.dteStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(begin));
    page.ui.dteLastTime->setDateTime(QDateTime::fromSecsSinceEpoch(end));
    page.ui.cmbAlarm->setCurrentIndex(page.ui.cmbAlarm->findData(type));
    page.ui.cmbDevice->setCurrentIndex(page.ui.cmbDevice->findData(dev));
}

QStringList Headers(const CLogWidget& page)
{
    return page.TableSnapshot().headers;
}

struct ReadBack {
    bool ok = false;
    std::vector<QStringList> names, values;
};

ReadBack ReadExport(const QString& path)
{
    ReadBack r;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.toUtf8().constData()) != tinyxml2::XML_SUCCESS || !doc.RootElement() ||
        QLatin1String(doc.RootElement()->Name()) != QLatin1String("Loginfo"))
        return r;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement("loginfo"); e;
         e = e->NextSiblingElement("loginfo")) {
        QStringList names, values;
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            names << QString::fromUtf8(a->Name());
            values << QString::fromUtf8(a->Value());
        }
        r.names.push_back(names);
        r.values.push_back(values);
    }
    r.ok = true;
    return r;
}

// The opener of file URLs while a test runs (QDesktopServices hands them to it instead of a program).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void openUrl(const QUrl& url) { urls << url; }
};

// Answers the export's file chooser with a fixed path and counts the questions.
struct ChooserAnswer {
    explicit ChooserAnswer(const QString& path)
    {
        SetFileChooser([this, path](QWidget*, const FileChooserRequest& r) {
            requests << r;
            return path;
        });
    }
    ~ChooserAnswer() { SetFileChooser({}); }
    QList<FileChooserRequest> requests;
};

// The page's word for an export the writer refused or could not write, with the writer's reason.
QString NotWritten(const QString& reason)
{
    return Translate("Log.The file could not be written:") + QLatin1Char('\n') + reason;
}

} // namespace

class TstLogViewer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_big;

    // A folder with a database of a few rows for the tests that change it.
    QString SmallDatabase(const char* name)
    {
        const QString folder = m_dir.filePath(QLatin1String(name));
        return MakeLogDatabase(folder, 800, 10) ? folder : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_big = m_dir.filePath(QStringLiteral("big"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(MakeLogDatabase(m_big, kAlarmRows, kOperationRows));
        qInfo("ProcessInfo.db of %d alarm rows made in %lld ms", kAlarmRows, clock.elapsed());
    }

    // The form as it opens: the operation log with the alarm filters hidden, the choices in order, the
    // end at today 23:59:59, the start as the date-time editor starts.
    void formAsItOpens()
    {
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        CLogWidget page;
        QVERIFY(!page.styleSheet().isEmpty());
        QCOMPARE(page.ui.cmbLogType->currentIndex(), 0);
        QCOMPARE(page.ui.cmbLogType->itemText(0), QStringLiteral("Operation Type"));
        QCOMPARE(page.ui.cmbLogType->itemData(1).toInt(), 0);
        QCOMPARE(Headers(page), QStringList({"No.", "Time", "Event Type"}));
        for (QWidget* w : {static_cast<QWidget*>(page.ui.cmbAlarm), static_cast<QWidget*>(page.ui.cmbDevice),
                           static_cast<QWidget*>(page.ui.labAlarm), static_cast<QWidget*>(page.ui.labDevice)})
            QVERIFY(w->isHidden());
        QCOMPARE(page.ui.cmbAlarm->count(), 10);
        QCOMPARE(page.ui.cmbAlarm->itemData(0).toInt(), 11);
        QCOMPARE(page.ui.cmbAlarm->itemText(5), QStringLiteral("Disk Full"));
        QCOMPARE(page.ui.cmbDevice->count(), 1 + kLogDevices);
        QCOMPARE(page.ui.cmbDevice->itemText(0), QStringLiteral("All"));
        QCOMPARE(page.ui.cmbDevice->itemText(2), QStringLiteral("10.0.0.2"));
        QCOMPARE(page.ui.cmbDevice->itemData(2).toInt(), kFirstDevice + 1);
        QCOMPARE(page.ui.dteLastTime->dateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
        const DefDateTimeEdit untouched;
        QCOMPARE(page.ui.dteStartTime->dateTime(), untouched.dateTime());
        QCOMPARE(page.ui.btnSearch->text(), QStringLiteral("Search"));
        QVERIFY(page.ui.tabWidget->isHidden());
        QCOMPARE(page.TabChoice(), 1);
        page.ui.btnDevice->click();
        QCOMPARE(page.TabChoice(), 0);
        QVERIFY(!page.ui.btnClient->isChecked());
    }

    // A page built before midnight reaches the new day after it: the end's calendar gives today with
    // the clock's time, and the search lists the operations written after midnight.
    void endReachesTheNewDayAfterMidnight()
    {
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        MovedClock clock;
        const QDateTime built(QDate(2024, 6, 3), QTime(23, 59, 0));
        clock.now = built;
        WallClock::Use(&clock);
        const auto restore = qScopeGuard([] { WallClock::Use(nullptr); });
        BoxAnswerer boxes;
        CLogWidget page;
        QCOMPARE(page.ui.dteLastTime->dateTime(), QDateTime(built.date(), QTime(23, 59, 59)));
        const qint64 begin = QDateTime(built.date(), QTime(23, 30)).toSecsSinceEpoch();
        page.ui.dteStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(begin));
        page.resize(985, 469);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QDateTime now(QDate(2024, 6, 4), QTime(0, 30, 0));
        clock.now = now;
        DefDateTimeEdit* end = page.ui.dteLastTime;
        QTest::mouseClick(end, Qt::LeftButton, Qt::NoModifier, QPoint(end->width() - 4, end->height() / 2));
        QTRY_VERIFY(end->calendar()->window()->isVisible());
        const QList<QPushButton*> bar =
            end->calendar()->findChildren<QPushButton*>(QStringLiteral("CalPushBtnT2"));
        QCOMPARE(bar.size(), 3); // Clear, Today, OK
        bar[1]->click();
        bar[2]->click();
        QTRY_VERIFY(!end->calendar()->window()->isVisible());
        QCOMPARE(end->dateTime(), now);

        QTest::mouseClick(page.ui.btnSearch, Qt::LeftButton);
        QCOMPARE(boxes.texts, QStringList());
        const std::vector<QStringList> expected = ExpectedOperations(begin, now.toSecsSinceEpoch());
        QCOMPARE(expected.size(), size_t(36)); // 23:30 to 00:28:20, every 100 s
        QCOMPARE(ShownRows(page), expected);
    }

    // Each search lists exactly the newest (at most 200) rows of the log that match, newest on top,
    // numbered from 1.
    void searchesListTheNewestRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("begin");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<int>("dev");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        const qint64 t0 = kLogT0;
        const qint64 last = kLogT0 + qint64(kAlarmRows) * kAlarmStepSec;
        QTest::newRow("alarms, every day") << 1 << t0 - kDay << last + kDay << 0 << 11 << 200;
        QTest::newRow("alarms, day 5") << 1 << t0 + 5 * kDay << t0 + 6 * kDay << 0 << 11 << 200;
        QTest::newRow("alarms, device 3") << 1 << t0 << last << 3 << 11 << 200;
        QTest::newRow("alarms, unnamed device") << 1 << t0 << last << 2 << 11 << 200;
        QTest::newRow("alarms, motion") << 1 << t0 << last << 0 << 1 << 200;
        QTest::newRow("alarms, device 5, video loss") << 1 << t0 << t0 + 10 * kDay << 5 << 3 << 200;
        QTest::newRow("alarms, one hour, device 4, disk full")
            << 1 << t0 + kDay << t0 + kDay + 3600 << 4 << 4 << 23;
        QTest::newRow("alarms, 9 seconds") << 1 << t0 + 100 << t0 + 109 << 0 << 11 << 5;
        QTest::newRow("operations, every day") << 0 << t0 << t0 + 30 * kDay << 0 << 11 << 200;
        QTest::newRow("operations, one hour") << 0 << t0 + kDay << t0 + kDay + 3600 << 0 << 11 << 36;
    }
    void searchesListTheNewestRows()
    {
        QFETCH(int, kind);
        QFETCH(qint64, begin);
        QFETCH(qint64, end);
        QFETCH(int, dev);
        QFETCH(int, type);
        QFETCH(int, count);
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        BoxAnswerer boxes;
        CLogWidget page;
        SetFilters(page, kind, begin, end, dev, type);
        QTest::mouseClick(page.ui.btnSearch, Qt::LeftButton);
        QCOMPARE(boxes.texts, QStringList());
        const std::vector<QStringList> expected =
            kind == 1 ? ExpectedAlarms(begin, end, dev, type) : ExpectedOperations(begin, end);
        QCOMPARE(int(expected.size()), count);
        const std::vector<QStringList> shown = ShownRows(page);
        QCOMPARE(int(shown.size()), count);
        for (int r = 0; r < count; ++r)
            QCOMPARE(shown[size_t(r)], expected[size_t(r)]);
        const LogTableSnapshot snapshot = page.TableSnapshot();
        QCOMPARE(snapshot.rows.front().front(), QStringLiteral("1"));
        QCOMPARE(snapshot.rows.back().front(), QString::number(count));
        QCOMPARE(snapshot.headers.size(), kind == 1 ? 5 : 3);
        // Cells are centred and read-only.
        QTableWidgetItem* cell = page.ui.tableWidget->item(0, 1);
        QCOMPARE(cell->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(!(cell->flags() & Qt::ItemIsEditable));
    }

    // The pager moves through the 200 listed rows by the table's pages.
    void pagerPagesTheRows()
    {
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        BoxAnswerer boxes;
        CLogWidget page;
        page.resize(985, 469);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        SetFilters(page, 1, kLogT0, kLogT0 + 20 * kDay);
        page.slot_btnSearchClick();
        QCOMPARE(page.ui.tableWidget->rowCount(), 200);
        CTurePageWidget* pager = page.ui.TurePageWnd;
        const int perPage = pager->rowsPerPage();
        QVERIFY(perPage > 1);
        const int pages = (200 + perPage - 1) / perPage;
        auto* label = pager->findChild<QLabel*>(QStringLiteral("labPage"));
        QCOMPARE(label->text(), QStringLiteral("1/%1").arg(pages));
        CPortTable* table = page.ui.tableWidget;
        auto topRow = [table] { return table->rowAt(0); };
        QCOMPARE(topRow(), 0);
        // The table lays its new rows out on its next turn of the event loop.
        QVERIFY(QTest::qWaitFor([table] { return table->verticalScrollBar()->maximum() > 0; }, 5000));

        pager->findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        QCOMPARE(pager->currentPage(), 2);
        QCOMPARE(label->text(), QStringLiteral("2/%1").arg(pages));
        QCOMPARE(topRow(), perPage);
        pager->findChild<QPushButton*>(QStringLiteral("btnLast"))->click();
        QCOMPARE(pager->currentPage(), pages);
        QCOMPARE(table->rowAt(table->viewport()->height() - 1), 199);
        QCOMPARE(label->text(), QStringLiteral("%1/%1").arg(pages));
        pager->findChild<QPushButton*>(QStringLiteral("btnFirst"))->click();
        QCOMPARE(topRow(), 0);
        pager->findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        pager->findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        QCOMPARE(topRow(), 2 * perPage);
        pager->findChild<QPushButton*>(QStringLiteral("btnPre"))->click();
        QCOMPARE(pager->currentPage(), 2);
        QCOMPARE(topRow(), perPage);
        QCOMPARE(boxes.texts, QStringList());
    }

    // A refused search and a search that finds nothing each say why, with an empty table; a failed
    // query says that it failed, not that there is nothing.
    void messages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("begin");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("typeChosen");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        const qint64 t0 = kLogT0;
        const QString time = QStringLiteral("Please make sure the search time is right!");
        const QString nothing = QStringLiteral("No log info!");
        const QString failed = QStringLiteral("The log query failed!");
        QTest::newRow("operations, start equals end") << 0 << t0 << t0 << true << kLogUser << time;
        QTest::newRow("alarms, start after end") << 1 << t0 + 5 << t0 << true << kLogUser << time;
        QTest::newRow("alarms, no type") << 1 << t0 << t0 + kDay << false << kLogUser
                                         << QStringLiteral("Please select the search alarm type!");
        QTest::newRow("alarms before the log") << 1 << t0 - kDay << t0 << true << kLogUser << nothing;
        QTest::newRow("operations before the log") << 0 << t0 - kDay << t0 << true << kLogUser << nothing;
        QTest::newRow("alarms, no table") << 1 << t0 << t0 + kDay << true << "nobody" << failed;
        QTest::newRow("operations, no table") << 0 << t0 << t0 + kDay << true << "nobody" << failed;
    }
    void messages()
    {
        QFETCH(int, kind);
        QFETCH(qint64, begin);
        QFETCH(qint64, end);
        QFETCH(bool, typeChosen);
        QFETCH(QString, user);
        QFETCH(QString, message);
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        LogViewerFixture::Store().SetUser(user);
        CLogWidget page;
        // A table full of an earlier search, emptied by this one.
        SetFilters(page, kind, kLogT0, kLogT0 + kDay);
        {
            BoxAnswerer none;
            page.slot_btnSearchClick();
            QCOMPARE(page.ui.tableWidget->rowCount(), user == kLogUser ? 200 : 0);
        }
        SetFilters(page, kind, begin, end);
        if (!typeChosen)
            page.ui.cmbAlarm->setCurrentIndex(-1);
        BoxAnswerer boxes;
        page.slot_btnSearchClick();
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(page.ui.tableWidget->rowCount(), 0);
        QCOMPARE(page.ui.tableWidget->columnCount(), kind == 1 ? 5 : 3);
    }

    // Rows of deleted devices are left out without a message, also when no row is left.
    void deletedDevicesAreLeftOut()
    {
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        BoxAnswerer boxes;
        CLogWidget page;
        CDataManager::GetInstance()->DeleteDevice(kFirstDevice + 3);
        SetFilters(page, 1, kLogT0, kLogT0 + 100 * kAlarmStepSec);
        page.slot_btnSearchClick();
        // 100 rows in the range, 13 of them of the deleted device.
        const std::vector<QStringList> all = ExpectedAlarms(kLogT0, kLogT0 + 100 * kAlarmStepSec, 0, 11);
        std::vector<QStringList> kept;
        for (const QStringList& row : all)
            if (row.front() != DeviceName(kFirstDevice + 3))
                kept.push_back(row);
        QCOMPARE(ShownRows(page), kept);

        SetFilters(page, 1, kLogT0, kLogT0 + kDay, kFirstDevice + 2);
        CDataManager::GetInstance()->DeleteDevice(kFirstDevice + 2);
        page.slot_btnSearchClick();
        QCOMPARE(page.ui.tableWidget->rowCount(), 0);
        QCOMPARE(boxes.texts, QStringList());
    }

    // Changing the log type empties the table and switches the columns.
    void logTypeSwitchesTheColumns()
    {
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        BoxAnswerer boxes;
        CLogWidget page;
        SetFilters(page, 1, kLogT0, kLogT0 + kDay);
        page.slot_btnSearchClick();
        QCOMPARE(Headers(page), QStringList({"No.", "Device Name", "Channel No", "Time", "Event Type"}));
        QCOMPARE(page.ui.tableWidget->rowCount(), 200);
        QVERIFY(!page.ui.cmbDevice->isHidden());
        page.ui.cmbLogType->setCurrentIndex(0);
        QCOMPARE(page.ui.tableWidget->rowCount(), 0);
        QCOMPARE(Headers(page), QStringList({"No.", "Time", "Event Type"}));
        QVERIFY(page.ui.cmbDevice->isHidden());
        QVERIFY(page.ui.cmbAlarm->isHidden());
    }

    // The device filter follows the data manager's devices; a deleted device's alarm rows leave the
    // database even while the page shows the operation log.
    void deviceFilterUpkeep()
    {
        const QString folder = SmallDatabase("upkeep");
        QVERIFY(!folder.isEmpty());
        LogViewerFixture fx(folder);
        QVERIFY(fx.Ready());
        CLogWidget page;
        const int added = LogViewerFixture::AddDevice("Gate", "10.0.1.1");
        page.slot_addDevice(added);
        page.slot_addDevice(added);
        QCOMPARE(page.ui.cmbDevice->count(), 2 + kLogDevices);
        QCOMPARE(page.FindDeviceItem(added), 1 + kLogDevices);
        QCOMPARE(page.ui.cmbDevice->itemText(1 + kLogDevices), QStringLiteral("Gate"));
        // An id the data manager does not hold adds nothing; an update of an unlisted device adds none.
        page.slot_addDevice(999);
        const int unlisted = LogViewerFixture::AddDevice("Yard", "10.0.1.2");
        page.slot_UpDateDevice(unlisted);
        QCOMPARE(page.ui.cmbDevice->count(), 2 + kLogDevices);
        QCOMPARE(page.FindDeviceItem(unlisted), -1);

        DEVICE_INFO renamed;
        {
            DeviceRef d(CDataManager::GetInstance()->GetDevice(added));
            renamed = *d;
        }
        CopyUtf8Field(renamed.szDevName, "Gate West");
        QCOMPARE(CDataManager::GetInstance()->ModifyDevice(added, &renamed), 0);
        page.slot_UpDateDevice(added);
        QCOMPARE(page.ui.cmbDevice->itemText(page.FindDeviceItem(added)), QStringLiteral("Gate West"));

        auto rowsOf = [](int dev) {
            LOG_QUERY_INFO q;
            q.nDevID = dev;
            q.nAlarmType = LOG_ALARM_ANY;
            q.tBegin = kLogT0;
            q.tEnd = kLogT0 + kDay;
            q.nLimit = 1000;
            std::vector<EventEntry> out(1000);
            return LogViewerFixture::Store().QueryAlarmLogs(q, out.data());
        };
        const int victim = kFirstDevice + 6;
        QCOMPARE(rowsOf(victim), 100);
        QCOMPARE(page.ui.cmbLogType->currentIndex(), 0);
        page.slot_delDevice(victim, 0);
        QCOMPARE(page.FindDeviceItem(victim), -1);
        QCOMPARE(rowsOf(victim), 0);
        QCOMPARE(rowsOf(0), 700);
        // A device without an entry still loses its rows.
        page.slot_delDevice(kFirstDevice + 7, 0);
        page.slot_delDevice(kFirstDevice + 7, 0);
        QCOMPARE(rowsOf(0), 600);
    }

    // The export writes the listed rows as the table showed them when it started: header texts made
    // names, the row numbers, every cell; the question offers to open the file and OK opens it.
    void exportReadsBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("typed");   // the name given in the chooser
        QTest::addColumn<QString>("written"); // the file written: an XML file whatever was typed
        QTest::newRow("alarms, opened") << 1 << true << "log export.xml"
                                        << "log export.xml";
        QTest::newRow("operations, not opened, typed without .xml") << 0 << false << "log1"
                                                                    << "log1.xml";
    }
    void exportReadsBack()
    {
        QFETCH(int, kind);
        QFETCH(bool, open);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        QTemporaryDir out;
        const QString path = out.filePath(written);
        ChooserAnswer chooser(out.filePath(typed));
        UrlCatcher opener;
        BoxAnswerer boxes({open});
        CLogWidget page;
        SetFilters(page, kind, kLogT0, kLogT0 + 20 * kDay);
        page.slot_btnSearchClick();
        const LogTableSnapshot before = page.TableSnapshot();
        QCOMPARE(int(before.rows.size()), 200);

        QTest::mouseClick(page.ui.btnBackup, Qt::LeftButton);
        QVERIFY(!page.ui.btnBackup->isEnabled());
        QCOMPARE(chooser.requests.size(), 1);
        QCOMPARE(chooser.requests[0].kind, FileChooserRequest::SaveFile);
        QCOMPARE(chooser.requests[0].caption, QStringLiteral("Save"));
        QCOMPARE(chooser.requests[0].filter, Translate(TEXT_KEY("Log.XML files(*.xml)")));
        // The table changes at once; the file holds it as it was.
        page.ui.cmbLogType->setCurrentIndex(1 - kind);
        page.slot_btnSearchClick();
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
        QCOMPARE(boxes.texts, QStringList{"The file has been exported. Open it now?"});
        QCOMPARE(boxes.cancelShown, QList<bool>{true});
        QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Information});
        QVERIFY(page.ui.btnBackup->isEnabled());
        QCOMPARE(opener.urls, open ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
        QCOMPARE(page.ExportFileName(), path);

        const ReadBack r = ReadExport(path);
        QVERIFY(r.ok);
        QCOMPARE(int(r.values.size()), 200);
        const QStringList names = kind == 1
                                      ? QStringList{"No.", "Device_Name", "Channel_No", "Time", "Event_Type"}
                                      : QStringList{"No.", "Time", "Event_Type"};
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(r.names[size_t(i)], names);
            QCOMPARE(r.values[size_t(i)], before.rows[size_t(i)]);
            QCOMPARE(r.values[size_t(i)].front(), QString::number(i + 1));
        }
    }

    // Nothing to export, a cancelled chooser and a file that cannot be written each say so; none is
    // reported as exported.
    void exportRefusalsAndFailures()
    {
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        QTemporaryDir out;
        CLogWidget page;
        {
            ChooserAnswer chooser(out.filePath(QStringLiteral("x.xml")));
            BoxAnswerer boxes;
            page.slot_btnBackup();
            QCOMPARE(boxes.texts, QStringList{"No data!"});
            QCOMPARE(chooser.requests.size(), 0);
        }
        SetFilters(page, 0, kLogT0, kLogT0 + kDay);
        page.slot_btnSearchClick();
        {
            ChooserAnswer cancelled{QString()};
            BoxAnswerer boxes;
            page.slot_btnBackup();
            QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
            QCOMPARE(boxes.texts, QStringList{"The file name is empty!"});
            QVERIFY(page.ui.btnBackup->isEnabled());
            QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
        }
        {
            ChooserAnswer unwritable(out.filePath(QStringLiteral("missing/log.xml")));
            UrlCatcher opener;
            BoxAnswerer boxes;
            page.slot_btnBackup();
            QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("The file could not be written:")),
                     qPrintable(boxes.texts[0]));
            QVERIFY(boxes.texts[0].contains(QStringLiteral("log.xml")));
            QCOMPARE(boxes.cancelShown, QList<bool>{false});
            QCOMPARE(opener.urls, QList<QUrl>{});
            QVERIFY(page.ui.btnBackup->isEnabled());
        }
        {
            // A store of the data folder is never written over: the writer refuses it, and the page
            // says the writer's reason.
            const QByteArray users = "<UserInfo><user name=\"admin\"/></UserInfo>\n";
            fx.Tree().Write(QStringLiteral("Organization/userinfo.xml"), users);
            ChooserAnswer store(fx.Tree().Path(QStringLiteral("Organization/userinfo.xml")));
            UrlCatcher opener;
            BoxAnswerer boxes;
            page.slot_btnBackup();
            QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
            QCOMPARE(boxes.texts, QStringList{NotWritten(Translate(kDataFolderTargetKey))});
            QCOMPARE(boxes.cancelShown, QList<bool>{false});
            QVERIFY(page.ui.btnBackup->isEnabled());
            QFile f(fx.Tree().Path(QStringLiteral("Organization/userinfo.xml")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), users);
            QCOMPARE(opener.urls, QList<QUrl>{});
        }
        {
            // Nor reached through a link outside that leads into the data folder, then "..": the
            // system follows the link before the "..".
            fx.Tree().MakeDir(QStringLiteral("Organization/maps"));
            QVERIFY(QFile::link(fx.Tree().Path(QStringLiteral("Organization/maps")),
                                out.filePath(QStringLiteral("lnk"))));
            ChooserAnswer store(out.filePath(QStringLiteral("lnk/../userinfo.xml")));
            BoxAnswerer boxes;
            page.slot_btnBackup();
            QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
            QCOMPARE(boxes.texts, QStringList{NotWritten(Translate(kDataFolderTargetKey))});
            QVERIFY(page.ui.btnBackup->isEnabled());
            QFile f(fx.Tree().Path(QStringLiteral("Organization/userinfo.xml")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("<UserInfo><user name=\"admin\"/></UserInfo>\n"));
        }
        // Nor a file of the program's other folders (the DDNS settings, reached through a link too), nor
        // a target that is no ordinary file (a device, a pipe): each refused with its reason, with the
        // warning sign, and the file keeps its bytes.
        const QByteArray ddns = "[DDNS]\nServer=127.0.0.1\n";
        fx.Tree().Write(QStringLiteral("User/Config.ini"), ddns);
        QVERIFY(QFile::link(fx.Tree().Path(QStringLiteral("User/Config.ini")),
                            out.filePath(QStringLiteral("ddns.xml"))));
        QVERIFY(::mkfifo(QFile::encodeName(out.filePath(QStringLiteral("fifo.xml"))).constData(), 0600) == 0);
        const QString user = QDir::toNativeSeparators(fx.Tree().Path(QStringLiteral("User")));
        const QString device = MakeDeviceFile(out.filePath(QStringLiteral("null.xml")));
        const QList<QPair<QString, QString>> refused{
            {fx.Tree().Path(QStringLiteral("User/Config.ini")), Translate(kProgramFolderTargetKey).arg(user)},
            {out.filePath(QStringLiteral("ddns.xml")), Translate(kProgramFolderTargetKey).arg(user)},
            {device, Translate(kNotAFileTargetKey).arg(QDir::toNativeSeparators(device))},
            {out.filePath(QStringLiteral("fifo.xml")),
             Translate(kNotAFileTargetKey)
                 .arg(QDir::toNativeSeparators(out.filePath(QStringLiteral("fifo.xml"))))},
        };
        for (const auto& [chosen, reason] : refused) {
            ChooserAnswer answer(chosen);
            UrlCatcher opener;
            BoxAnswerer boxes;
            page.slot_btnBackup();
            QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
            QCOMPARE(boxes.texts, QStringList{NotWritten(reason)});
            QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Warning});
            QVERIFY(page.ui.btnBackup->isEnabled());
            QCOMPARE(opener.urls, QList<QUrl>{});
        }
        QFile f(fx.Tree().Path(QStringLiteral("User/Config.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), ddns);
    }

    // A page destroyed while its export runs waits for it: the file is whole when the page is gone.
    void destroyedWhileExporting()
    {
        LogViewerFixture fx(m_big);
        QVERIFY(fx.Ready());
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("late.xml"));
        ChooserAnswer chooser(path);
        BoxAnswerer boxes;
        auto page = std::make_unique<CLogWidget>();
        SetFilters(*page, 1, kLogT0, kLogT0 + kDay);
        page->slot_btnSearchClick();
        page->slot_btnBackup();
        page.reset();
        const ReadBack r = ReadExport(path);
        QVERIFY(r.ok);
        QCOMPARE(int(r.values.size()), 200);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.texts, QStringList());
    }
};

QTEST_MAIN(TstLogViewer)
#include "tst_logviewer.moc"
