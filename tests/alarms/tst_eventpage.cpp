// The event list page offscreen: what a row shows, newest on top, "Stop Refresh" with its queue,
// handling one row and the checked rows with the counters and the badge request, the header box, the
// alarms that add nothing, the pager and the column widths.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "AlarmLinkItem.h"
#include "CCheckBoxHeaderView.h"
#include "CEventWidget.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "EventListRules.h"
#include "EventPageFixture.h"
#include "RestrictedUser.h"

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString Cell(const CEventWidget& page, int row, int column)
{
    const QTableWidgetItem* item = page.ui.tableEvent->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// The entry numbers of the rows, top to bottom.
QList<long> RowEntries(const CEventWidget& page)
{
    QList<long> entries;
    for (int row = 0; row < page.ui.tableEvent->rowCount(); ++row)
        entries << long(
            page.ui.tableEvent->item(row, kEventColOccurTime)->data(kEventRoleEntry).toLongLong());
    return entries;
}

// The rows whose done cell holds a widget, top to bottom.
QList<int> DoneCellRows(const CEventWidget& page)
{
    QList<int> rows;
    for (int row = 0; row < page.ui.tableEvent->rowCount(); ++row)
        if (page.ui.tableEvent->cellWidget(row, kEventColStatus))
            rows << row;
    return rows;
}

int HeaderState(const CEventWidget& page)
{
    return static_cast<CCheckBoxHeaderView*>(page.ui.tableEvent->horizontalHeader())->checkState();
}

void Check(CEventWidget& page, int row, bool on)
{
    page.ui.tableEvent->item(row, kEventColCheck)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString Totals(int total, int handled, int unhandled)
{
    return QStringLiteral("Total %1 records. Handled: %2, Unhandled: %3")
        .arg(total)
        .arg(handled)
        .arg(unhandled);
}

} // namespace

class TstEventPage : public QObject {
    Q_OBJECT
private slots:
    void formAndHeaders()
    {
        EventPageFixture fx;
        CEventWidget page;
        QCOMPARE(page.ui.tableEvent->columnCount(), 9);
        QStringList headers;
        for (int c = 0; c < 9; ++c)
            headers << page.ui.tableEvent->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"Check All", "Alarm Time", "Event Type", "Device Name", "Channel Name",
                                       "Handled By", "Handling Time", "Remark", "Handling Status"}));
        QVERIFY(qobject_cast<CCheckBoxHeaderView*>(page.ui.tableEvent->horizontalHeader()));
        QCOMPARE(page.ui.btnHandel->text(), QStringLiteral("Handle"));
        QCOMPARE(page.ui.ckbStopRefresh->text(), QStringLiteral("Stop Refresh"));
        QCOMPARE(page.ui.labHandlenum->text(), Totals(0, 0, 0));
        QVERIFY(!page.styleSheet().isEmpty());
        // With no rows the header box is unchecked and Handle does nothing.
        QSignalSpy badge(&page, &CEventWidget::sig_RefreshAlarmCount);
        QTest::mouseClick(page.ui.btnHandel, Qt::LeftButton);
        QCOMPARE(HeaderState(page), 0);
        QCOMPARE(badge.count(), 0);
        QCOMPARE(fx.Handled(), 0);
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("channelText");
        QTest::addColumn<QString>("typeText");
        QTest::newRow("channel 0 is shown as 1") << "Hall NVR" << 0 << 1 << "Hall NVR"
                                                 << "Channel 1"
                                                 << "Motion";
        QTest::newRow("no name: the address") << "" << 15 << 3 << "10.0.0.7"
                                              << "Channel 16"
                                              << "Video Loss";
        QTest::newRow("alarm input") << "Gate" << 255 << 0 << "Gate"
                                     << "Channel 256"
                                     << "Alarm Input";
        QTest::newRow("last named type") << "Gate" << 1 << 8 << "Gate"
                                         << "Channel 2"
                                         << "Intelligent Analysis";
        QTest::newRow("type 9: no text") << "Gate" << 1 << 9 << "Gate"
                                         << "Channel 2"
                                         << "";
        QTest::newRow("type 255: no text") << "Gate" << 1 << 255 << "Gate"
                                           << "Channel 2"
                                           << "";
    }
    void rowTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, channel);
        QFETCH(int, type);
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice(name.toUtf8().constData(), "10.0.0.7");
        QVERIFY(dev > 0);
        CEventWidget page;
        QSignalSpy badge(&page, &CEventWidget::sig_RefreshAlarmCount);
        const int64_t when = 1'773'100'845;
        const long entry = fx.Alarm(dev, channel, type, when);
        QVERIFY(EventPageFixture::Announce(page, entry));

        QCOMPARE(page.ui.tableEvent->rowCount(), 1);
        QTEST(Cell(page, 0, kEventColDevice), "device");
        QTEST(Cell(page, 0, kEventColChannel), "channelText");
        QTEST(Cell(page, 0, kEventColType), "typeText");
        // The occur time is the entry's time in local time, without a trailing blank.
        const QString occur = Cell(page, 0, kEventColOccurTime);
        QCOMPARE(QDateTime::fromString(occur, kTimeFormat).toSecsSinceEpoch(), when);
        QVERIFY(!occur.endsWith(QLatin1Char(' ')));
        QCOMPARE(Cell(page, 0, kEventColHandler), QStringLiteral("N/A"));
        QCOMPARE(Cell(page, 0, kEventColHandleTime), QStringLiteral("N/A"));
        QCOMPARE(Cell(page, 0, kEventColRemark), QString());
        const QTableWidgetItem* occurItem = page.ui.tableEvent->item(0, kEventColOccurTime);
        QCOMPARE(occurItem->data(kEventRoleHandled).toBool(), false);
        QCOMPARE(occurItem->data(kEventRoleEntry).toLongLong(), qint64(entry));
        // Only the remark is editable; the check box is.
        for (int c = kEventColCheck; c <= kEventColHandleTime; ++c)
            QVERIFY2(!(page.ui.tableEvent->item(0, c)->flags() & Qt::ItemIsEditable),
                     qPrintable(QString::number(c)));
        QVERIFY(page.ui.tableEvent->item(0, kEventColRemark)->flags() & Qt::ItemIsEditable);
        QCOMPARE(page.ui.tableEvent->item(0, kEventColCheck)->checkState(), Qt::Unchecked);
        QCOMPARE(page.ui.tableEvent->item(0, kEventColDevice)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(page.DoneButton(0) && page.DoneButton(0)->isEnabled());
        QVERIFY(page.DoneButton(0)->text().isEmpty());

        QCOMPARE(fx.Total(), 1);
        QCOMPARE(fx.Unhandled(), 1);
        QCOMPARE(page.ui.labHandlenum->text(), Totals(1, 0, 1));
        QCOMPARE(badge.count(), 1);
    }

    void newestOnTop()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        const long a = fx.Alarm(dev, 0, 1), b = fx.Alarm(dev, 1, 1), c = fx.Alarm(dev, 2, 3);
        for (long n : {a, b, c})
            QVERIFY(EventPageFixture::Announce(page, n));
        QCOMPARE(RowEntries(page), (QList<long>{c, b, a}));
        QCOMPARE(Cell(page, 0, kEventColChannel), QStringLiteral("Channel 3"));
        page.ui.tableEvent->numberRows();
        QCOMPARE(Cell(page, 0, kEventColCheck), QStringLiteral("1"));
        QCOMPARE(Cell(page, 2, kEventColCheck), QStringLiteral("3"));
    }

    // Frozen, alarms A, B, C wait in arrival order: no row, no count; unfrozen, they are added in that
    // order, so C is on top, and the totals rise by 3.
    void stopRefreshQueuesUntilReleased()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        const long first = fx.Alarm(dev, 0, 1);
        QVERIFY(EventPageFixture::Announce(page, first));
        page.ui.ckbStopRefresh->setChecked(true);
        const long a = fx.Alarm(dev, 0, 1), b = fx.Alarm(dev, 1, 2), c = fx.Alarm(dev, 2, 3);
        for (long n : {a, b, c})
            QVERIFY(EventPageFixture::Announce(page, n));
        QCOMPARE(page.pendingAlarms(), (QList<long>{a, b, c}));
        QCOMPARE(page.ui.tableEvent->rowCount(), 1);
        QCOMPARE(page.ui.labHandlenum->text(), Totals(1, 0, 1));

        page.ui.ckbStopRefresh->setChecked(false);
        QVERIFY(page.pendingAlarms().isEmpty());
        QVERIFY(EventPageFixture::Settled(page));
        QCOMPARE(RowEntries(page), (QList<long>{c, b, a, first}));
        QCOMPARE(page.ui.labHandlenum->text(), Totals(4, 0, 4));
        // Checking it again without alarms changes nothing.
        page.ui.ckbStopRefresh->setChecked(true);
        page.ui.ckbStopRefresh->setChecked(false);
        QCOMPARE(page.ui.tableEvent->rowCount(), 4);
    }

    // The done button handles its own row: the user's name, the handling time with its trailing blank,
    // the typed remark kept and read-only, the button off, the counters moved and the badge asked to
    // show the new count. Handling the row again counts nothing.
    void doneButtonHandlesItsRow()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        page.resize(1000, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const long a = fx.Alarm(dev, 0, 1), b = fx.Alarm(dev, 1, 1);
        QVERIFY(EventPageFixture::Announce(page, a));
        QVERIFY(EventPageFixture::Announce(page, b));
        // Row 1 is alarm a; its remark typed before handling.
        page.ui.tableEvent->item(1, kEventColRemark)->setText(QStringLiteral("checked on site"));
        QSignalSpy badge(&page, &CEventWidget::sig_RefreshAlarmCount);

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QTest::mouseClick(page.DoneButton(1), Qt::LeftButton);
        QVERIFY(page.IsHandled(1));
        QVERIFY(!page.IsHandled(0));
        QCOMPARE(page.ui.tableEvent->currentRow(), 1);
        QCOMPARE(Cell(page, 1, kEventColHandler), QStringLiteral("operator"));
        const QString handled = Cell(page, 1, kEventColHandleTime);
        QVERIFY2(handled.endsWith(QLatin1Char(' ')), qPrintable(handled));
        const QDateTime at = QDateTime::fromString(handled.trimmed(), kTimeFormat);
        QVERIFY(at.isValid() && at >= before && at <= QDateTime::currentDateTime());
        QCOMPARE(Cell(page, 1, kEventColRemark), QStringLiteral("checked on site"));
        QVERIFY(!(page.ui.tableEvent->item(1, kEventColRemark)->flags() & Qt::ItemIsEditable));
        QVERIFY(page.ui.tableEvent->item(0, kEventColRemark)->flags() & Qt::ItemIsEditable);
        QVERIFY(!page.DoneButton(1)->isEnabled());
        QCOMPARE(Cell(page, 0, kEventColHandler), QStringLiteral("N/A"));
        QCOMPARE(fx.Handled(), 1);
        QCOMPARE(fx.Unhandled(), 1);
        QCOMPARE(fx.Total(), 2);
        QCOMPARE(page.ui.labHandlenum->text(), Totals(2, 1, 1));
        QCOMPARE(badge.count(), 1);

        QVERIFY(!page.HandleAlarmRow(1));
        QTest::mouseClick(page.DoneButton(1), Qt::LeftButton);
        QCOMPARE(fx.Handled(), 1);
        QCOMPARE(fx.Unhandled(), 1);
        QCOMPARE(badge.count(), 1);
        QCOMPARE(Cell(page, 1, kEventColHandleTime), handled);
    }

    // The done button of a row added a moment ago, before the table laid its cells out again.
    void doneButtonRightAfterAnInsert()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        page.resize(1000, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const long a = fx.Alarm(dev, 0, 1);
        QVERIFY(EventPageFixture::Announce(page, a));
        QCoreApplication::processEvents();
        QPushButton* doneOfA = page.DoneButton(0);
        QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, 1, 1)));
        QTest::mouseClick(doneOfA, Qt::LeftButton);
        QCOMPARE(RowEntries(page).at(1), a);
        QVERIFY(page.IsHandled(1));
        QVERIFY(!page.IsHandled(0));
    }

    // Handle takes every checked row and leaves the boxes as they are; again, it changes nothing.
    void handleButtonHandlesTheCheckedRows()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, ch, 1)));
        Check(page, 0, true);
        Check(page, 2, true);
        QSignalSpy badge(&page, &CEventWidget::sig_RefreshAlarmCount);
        QTest::mouseClick(page.ui.btnHandel, Qt::LeftButton);
        QVERIFY(page.IsHandled(0) && !page.IsHandled(1) && page.IsHandled(2));
        QCOMPARE(Cell(page, 0, kEventColHandler), QStringLiteral("operator"));
        QCOMPARE(Cell(page, 2, kEventColHandler), QStringLiteral("operator"));
        QCOMPARE(Cell(page, 1, kEventColHandler), QStringLiteral("N/A"));
        QCOMPARE(page.ui.tableEvent->item(0, kEventColCheck)->checkState(), Qt::Checked);
        QCOMPARE(page.ui.labHandlenum->text(), Totals(3, 2, 1));
        QCOMPARE(badge.count(), 1);

        QTest::mouseClick(page.ui.btnHandel, Qt::LeftButton);
        QCOMPARE(page.ui.labHandlenum->text(), Totals(3, 2, 1));
        QCOMPARE(badge.count(), 1);
    }

    void headerBoxFollowsTheRows_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<int>("state");
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("one of three") << QList<int>{1} << 1;
        QTest::newRow("two of three") << QList<int>{0, 2} << 1;
        QTest::newRow("all three") << QList<int>{0, 1, 2} << 2;
    }
    void headerBoxFollowsTheRows()
    {
        QFETCH(QList<int>, checked);
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, ch, 1)));
        for (int row : checked)
            Check(page, row, true);
        QTEST(HeaderState(page), "state");
        // A new alarm arrives unchecked: a box that showed all rows checked shows some.
        QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, 3, 1)));
        QCOMPARE(HeaderState(page), checked.isEmpty() ? 0 : 1);
    }

    // A click on the header's box checks every row; a second one unchecks them.
    void headerBoxChecksEveryRow()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        page.resize(1000, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, ch, 1)));
        auto* header = static_cast<CCheckBoxHeaderView*>(page.ui.tableEvent->horizontalHeader());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->checkBoxRect().center());
        for (int row = 0; row < 3; ++row)
            QCOMPARE(page.ui.tableEvent->item(row, kEventColCheck)->checkState(), Qt::Checked);
        QCOMPARE(HeaderState(page), 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->checkBoxRect().center());
        QCOMPARE(page.ui.tableEvent->item(1, kEventColCheck)->checkState(), Qt::Unchecked);
        QCOMPARE(HeaderState(page), 0);
    }

    // An entry the pool does not know, a number beyond any entry and an alarm whose device was deleted
    // since: no row, no count, no badge request.
    void alarmsThatAddNothing()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        const int gone = EventPageFixture::AddDevice("Old", "10.0.0.2");
        CEventWidget page;
        QSignalSpy badge(&page, &CEventWidget::sig_RefreshAlarmCount);
        const long orphan = fx.Alarm(gone, 0, 1);
        CDataManager::GetInstance()->DeleteDevice(gone);
        QVERIFY(!DeviceRef(CDataManager::GetInstance()->GetDevice(gone)));
        for (long n : {orphan, fx.Alarm(dev, 0, 1) + 1000, -1L, long(INT_MAX) + 2})
            QVERIFY(EventPageFixture::Announce(page, n));
        QCOMPARE(page.ui.tableEvent->rowCount(), 0);
        QCOMPARE(fx.Total(), 0);
        QCOMPARE(fx.Unhandled(), 0);
        QCOMPARE(badge.count(), 0);
        QCOMPARE(page.ui.labHandlenum->text(), Totals(0, 0, 0));
    }

    // A restricted user, logged in, hears only of alarms of what it may preview: a camera of its rights,
    // and the alarm inputs and whole-device alarms of a device of which it may preview a camera. The
    // others get no row, no count and no badge request.
    void alarmsTheUserMayNotPreviewAddNothing()
    {
        EventPageFixture fx;
        const int nvr = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        const int dvr = EventPageFixture::AddDevice("DVR", "10.0.0.2");
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        LogInRestrictedUser(QStringLiteral("guard"), QStringLiteral("Guard#2026"),
                            MenuRights::kLiveView | MenuRights::kEvent,
                            {{QStringLiteral("%1:0").arg(nvr), QStringLiteral("1")},
                             {QStringLiteral("%1:1").arg(nvr), QStringLiteral("2")}});
        QVERIFY(!QTest::currentTestFailed());
        CEventWidget page;
        QSignalSpy badge(&page, &CEventWidget::sig_RefreshAlarmCount);
        struct Case {
            int dev, channel, type;
            bool heard;
        };
        const Case cases[] = {
            {nvr, 0, kMotionDetect, true},  {nvr, 1, kMotionDetect, false}, // playback only
            {nvr, 2, kVideoLost, false},    {nvr, 3, kAlarmSensor, true},   {nvr, 0, kDiskError, true},
            {dvr, 0, kMotionDetect, false}, {dvr, 1, kAlarmSensor, false},  {dvr, 0, kDiskFull, false},
        };
        QStringList rows;
        for (const Case& c : cases) {
            QVERIFY(EventPageFixture::Announce(page, fx.Alarm(c.dev, c.channel, c.type)));
            if (c.heard)
                rows.prepend(QStringLiteral("%1 %2").arg(c.dev == nvr ? "NVR" : "DVR").arg(c.channel + 1));
        }
        QStringList shown;
        for (int r = 0; r < page.ui.tableEvent->rowCount(); ++r)
            shown << page.ui.tableEvent->item(r, kEventColDevice)->text() + QLatin1Char(' ') +
                         page.ui.tableEvent->item(r, kEventColChannel)->text().section(QLatin1Char(' '), -1);
        QCOMPARE(shown, rows);
        QCOMPARE(fx.Total(), 3);
        QCOMPARE(fx.Unhandled(), 3);
        QCOMPARE(badge.count(), 3);
    }

    // The pager counts pages of the rows that fit the table after each added row.
    void pagerFollowsTheRows()
    {
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        page.resize(1000, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* label = page.ui.widget->findChild<QLabel*>(QStringLiteral("labPage"));
        QVERIFY(label);
        QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, 0, 1)));
        QCOMPARE(label->text(), QStringLiteral("1/1"));
        const int perPage = page.ui.widget->rowsPerPage();
        QVERIFY(perPage > 0);
        for (int n = 1; n <= 2 * perPage; ++n)
            QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, n % 16, 1)));
        QCOMPARE(label->text(), QStringLiteral("1/3"));
        auto* rows = page.ui.widget->findChild<QLabel*>(QStringLiteral("labPageRowCount"));
        QCOMPARE(rows->text(), QString::number(perPage));
    }

    // A storm of alarms announced faster than rows can be built (they pile up as queued calls while
    // the GUI thread is busy, as the pump's announcements do) never holds the event loop for long:
    // a timer on the GUI thread keeps ticking while every row goes in, newest on top, each counted.
    void stormKeepsTheGuiResponsive()
    {
        constexpr int kStormRows = 1500;
        // Generous against the frame-sized batches, so a loaded machine passes; the figures are in
        // bench_alarmstorm.
        constexpr qint64 kLongestGapMs = 1000;
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QList<long> entries;
        for (int n = 0; n < kStormRows; ++n)
            entries << fx.Alarm(dev, n % 64, n % 9);
        for (long n : entries)
            QMetaObject::invokeMethod(
                &page, [&page, n] { page.slot_InsertAlarmInfo(n); }, Qt::QueuedConnection);

        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &page, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(10);
        QVERIFY(QTest::qWaitFor([&] { return page.ui.tableEvent->rowCount() == kStormRows; }, 300000));
        longest = std::max(longest, clock.elapsed() - last);
        QVERIFY2(longest < kLongestGapMs,
                 qPrintable(QStringLiteral("the GUI thread was away %1 ms").arg(longest)));
        QCOMPARE(RowEntries(page).front(), entries.back());
        QCOMPARE(RowEntries(page).back(), entries.front());
        QCOMPARE(fx.Total(), kStormRows);
        QCOMPARE(page.ui.labHandlenum->text(), Totals(kStormRows, 0, kStormRows));
        // Once every row is in, the page leaves the event loop idle: no turn is asked for.
        auto* turn = page.findChild<QTimer*>(QStringLiteral("eventRowTurn"));
        QVERIFY(turn);
        QTRY_VERIFY_WITH_TIMEOUT(!turn->isActive(), 10000);
        QTest::qWait(50);
        QVERIFY(!turn->isActive());
    }

    // Alarms that arrive while the page is out of sight (its tab not open) make no done cells, the
    // costliest part of a row; showing the page makes those of the rows in view, and scrolling those
    // of the rows it reaches, disabled for a row handled meanwhile.
    void doneCellsFollowTheView()
    {
        constexpr int kRows = 300;
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        page.resize(1000, 600);
        for (int n = 0; n < kRows; ++n)
            page.slot_InsertAlarmInfo(fx.Alarm(dev, n % 64, 1));
        QVERIFY(EventPageFixture::Settled(page));
        CPortTable* table = page.ui.tableEvent;
        QCOMPARE(table->rowCount(), kRows);
        auto cells = [&page] { return DoneCellRows(page); };
        QCOMPARE(cells(), QList<int>());
        QVERIFY(page.HandleAlarmRow(kRows - 1));

        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const int perPage = page.ui.widget->rowsPerPage();
        QVERIFY(perPage > 0 && perPage < kRows / 2);
        QTRY_VERIFY(!cells().isEmpty());
        QVERIFY(cells().front() == 0 && cells().size() <= perPage + 1);
        QVERIFY(page.ui.widget->gotoLastPage());
        QTRY_VERIFY(table->cellWidget(kRows - 1, kEventColStatus));
        QVERIFY(!page.DoneButton(kRows - 1)->isEnabled());
        QVERIFY(page.DoneButton(kRows - 2)->isEnabled());
        QVERIFY(cells().size() <= 2 * (perPage + 1));
    }

    // Alarms arriving on the shown page go in at the top, in view: a row that the next ones push out
    // of view gives its done cell back, so the cells stay those of the rows in view however long the
    // storm, and a row scrolled back to gets its cell again.
    void doneCellsLeaveWithTheirRows()
    {
        constexpr int kRows = 400;
        EventPageFixture fx;
        const int dev = EventPageFixture::AddDevice("NVR", "10.0.0.1");
        CEventWidget page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (int n = 0; n < kRows; ++n)
            QVERIFY(EventPageFixture::Announce(page, fx.Alarm(dev, n % 64, 1)));
        const int perPage = page.ui.widget->rowsPerPage();
        QVERIFY(perPage > 0 && perPage < kRows / 2);
        QTRY_VERIFY(DoneCellRows(page).size() <= perPage + 1);
        QCOMPARE(DoneCellRows(page).front(), 0);
        QVERIFY(page.DoneButton(0)->isEnabled());
        QVERIFY(page.ui.widget->gotoLastPage());
        QTRY_VERIFY(DoneCellRows(page).contains(kRows - 1));
        QTRY_VERIFY(DoneCellRows(page).size() <= perPage + 1);
    }

    // The columns fill the table's visible width, widest where the shares say, and never cut a header
    // text, also on a narrow page.
    void columnsFillTheTable_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 700;
        QTest::newRow("wide") << 1600;
    }
    void columnsFillTheTable()
    {
        QFETCH(int, width);
        EventPageFixture fx;
        CEventWidget page;
        page.resize(width, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CPortTable* table = page.ui.tableEvent;
        const QFontMetrics metrics = table->horizontalHeader()->fontMetrics();
        int sum = 0;
        for (int c = 0; c < kEventColumns; ++c) {
            const int w = table->columnWidth(c);
            QVERIFY2(w > metrics.horizontalAdvance(table->horizontalHeaderItem(c)->text()),
                     qPrintable(QString::number(c)));
            sum += w;
        }
        if (width > 1000) {
            QVERIFY2(sum <= table->viewport()->width() && sum > table->viewport()->width() - kEventColumns,
                     qPrintable(QStringLiteral("%1 of %2").arg(sum).arg(table->viewport()->width())));
            QVERIFY(table->columnWidth(kEventColOccurTime) > table->columnWidth(kEventColHandler));
        }
    }
};

QTEST_MAIN(TstEventPage)
#include "tst_eventpage.moc"
