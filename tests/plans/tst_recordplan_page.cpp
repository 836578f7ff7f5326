// The record-plan pages offscreen, with the built skins: backupPeriod.xml and backup.xml read and
// written back through the pages' save paths (damaged values made safe, a file that cannot be
// written left whole and said), the day table under the mouse and painting that leaves the plan
// alone, the period dialog run from the week, the channel list (double clicks, drops, deletions),
// the restart question with its operation-log entry, and the Run button by backup state.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTreeWidgetItem>
#include <QtTest>
#include <tinyxml2.h>

#include "BoxAnswerer.h"
#include "CAppContext.h"
#include "CChannelItem.h"
#include "CChannelWidget.h"
#include "CDeviceTreeWidget.h"
#include "CRecordPlanWidget.h"
#include "CRecordTable.h"
#include "CRecordTimeWidget.h"
#include "CTimeSect.h"
#include "DeviceTreeBuilder.h"
#include "Inner_Msg_t.h"
#include "ModalDriver.h"
#include "MyMimeData.h"
#include "PixelChecks.h"
#include "RecordPlanData.h"
#include "SkinFixture.h"

using namespace RecordPlan;

namespace {

constexpr int H = 3600;

QByteArray PeriodFile(const QByteArray& weeks)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupManager><Weeks>" + weeks +
           "</Weeks></BackupManager>\n";
}

QByteArray Period(int start, int end, int type)
{
    return QStringLiteral("<Period Status=\"2\" StartTime=\"%1\" EndTime=\"%2\" type=\"%3\"/>")
        .arg(start)
        .arg(end)
        .arg(type)
        .toUtf8();
}

QString Show(const RecordDay& day)
{
    QStringList parts;
    for (const RecordPeriod& p : day)
        if (p.typeMask != 0)
            parts << QStringLiteral("%1-%2/%3").arg(p.Begin()).arg(p.End()).arg(p.typeMask);
    return parts.join(' ');
}

RecordDay Day(std::initializer_list<RecordPeriod> periods)
{
    RecordDay day{};
    int i = 0;
    for (const RecordPeriod& p : periods)
        day[i++] = p;
    return day;
}

RecordPeriod P(int begin, int end, int mask)
{
    return FromSpan({begin, end, mask});
}

// The weeks of a saved backupPeriod.xml: per WeekNo, "start-end/type" of each period in file order.
QMap<int, QStringList> SavedWeeks(const QString& path)
{
    QMap<int, QStringList> weeks;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return weeks;
    const auto* list = doc.FirstChildElement("BackupManager")->FirstChildElement("Weeks");
    for (const auto* w = list ? list->FirstChildElement("Week") : nullptr; w;
         w = w->NextSiblingElement("Week")) {
        QStringList& periods = weeks[w->IntAttribute("WeekNo", -1)];
        for (const auto* p = w->FirstChildElement("Period"); p; p = p->NextSiblingElement("Period"))
            periods << QStringLiteral("%1-%2/%3")
                           .arg(p->IntAttribute("StartTime"))
                           .arg(p->IntAttribute("EndTime"))
                           .arg(p->IntAttribute("type"));
    }
    return weeks;
}

// The channels of a saved backup.xml: "devId:channelNo:name:type" in file order.
QStringList SavedChannels(const QString& path)
{
    QStringList channels;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return {QStringLiteral("unreadable")};
    const auto* list = doc.FirstChildElement("BackupManager")->FirstChildElement("ChannelS");
    for (const auto* c = list ? list->FirstChildElement("Channel") : nullptr; c;
         c = c->NextSiblingElement("Channel"))
        channels << QStringLiteral("%1:%2:%3:%4")
                        .arg(c->IntAttribute("DevID"))
                        .arg(c->IntAttribute("ChannelNo"))
                        .arg(QString::fromUtf8(c->Attribute("Name")))
                        .arg(c->IntAttribute("channeltype"));
    return channels;
}

void Click(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(w, button, Qt::NoModifier, QPoint(x, y));
}

void SetBackupState(int state)
{
    RunStateInfo run = CAppContext::GetInstance()->GetRunState();
    run.nBackupState = state;
    CAppContext::GetInstance()->SetRunState(run);
}

} // namespace

Q_DECLARE_METATYPE(RecordDay)

class TstRecordPlanPage : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_skin = std::make_unique<SkinFixture>(1);
        QVERIFY(LoadRecordPlanData(m_skin->Tree()));
    }
    void cleanup()
    {
        CDataManager::DestroyInstance();
        m_skin.reset();
    }

    // backupPeriod.xml as the weekly editor reads it: each row a stored week 2 and what Tuesday shows.
    void loadPlan_data()
    {
        QTest::addColumn<QByteArray>("periods");
        QTest::addColumn<RecordDay>("tuesday");
        QTest::newRow("10:00 to 10:30") << Period(36000, 37800, 4) << Day({P(10 * H, 10 * H + 1800, 4)});
        QTest::newRow("ends 24:00:00") << Period(20 * H, 86400, 3) << Day({P(20 * H, 24 * H, 3)});
        QTest::newRow("a zero-length period takes no slot")
            << Period(5 * H, 5 * H, 4) + Period(1 * H, 2 * H, 1) << Day({P(1 * H, 2 * H, 1)});
        QByteArray eight;
        for (int i = 0; i < 8; ++i)
            eight += Period(i * H, i * H + 600, 4);
        QTest::newRow("eight periods: the first six")
            << eight
            << Day({P(0, 600, 4), P(1 * H, 1 * H + 600, 4), P(2 * H, 2 * H + 600, 4),
                    P(3 * H, 3 * H + 600, 4), P(4 * H, 4 * H + 600, 4), P(5 * H, 5 * H + 600, 4)});
        QTest::newRow("damaged times and types are held to the day and the three types")
            << Period(-50, 1 * H, 4) + Period(23 * H, 999999, 255) + Period(2 * H, 3 * H, -1)
            << Day({P(0, 1 * H, 4), P(23 * H, 24 * H, 7), P(2 * H, 3 * H, 7)});
    }
    void loadPlan()
    {
        QFETCH(QByteArray, periods);
        QFETCH(RecordDay, tuesday);
        m_skin->Tree().Write(QStringLiteral("Organization/backupPeriod.xml"),
                             PeriodFile("<Week WeekNo=\"2\">" + periods + "</Week>"));
        CDataManager::GetInstance()->LoadRecordPlans();
        CRecordTimeWidget week;
        QCOMPARE(Show(week.DayTable(2)->Periods()), Show(tuesday));
        for (int d : {0, 1, 3, 4, 5, 6})
            QCOMPARE(week.DayTable(d)->Periods(), RecordDay{});
    }

    // The plan drawn, typed and saved is what a fresh editor reads back; the file holds seven weeks
    // of six periods each, free slots as 0-86399 with type 0.
    void planRoundTrip()
    {
        const QString path = m_skin->Tree().Path(QStringLiteral("Organization/backupPeriod.xml"));
        {
            CRecordTimeWidget week;
            QSignalSpy saved(&week, &CRecordTimeWidget::sig_save);
            week.slot_btnSaveclick();
            QCOMPARE(saved.count(), 1);
            const QMap<int, QStringList> empty = SavedWeeks(path);
            QCOMPARE(empty.keys(), QList<int>({0, 1, 2, 3, 4, 5, 6}));
            for (const QStringList& periods : empty)
                QCOMPARE(periods, QStringList(6, QStringLiteral("0-86399/0")));

            week.DayTable(0)->SetPeriods(Day({P(8 * H, 24 * H, 4), P(0, 30, 1)}));
            week.DayTable(6)->SetPeriods(Day({P(1 * H, 2 * H, 2), P(1 * H, 2 * H, 5)}));
            week.slot_btnSaveclick();
            const QMap<int, QStringList> saved2 = SavedWeeks(path);
            QCOMPARE(saved2[0].mid(0, 3), QStringList({"28800-86400/4", "0-30/1", "0-86399/0"}));
            QCOMPARE(saved2[6].mid(0, 2), QStringList({"3600-7200/2", "3600-7200/5"}));
        }
        CDataManager::DestroyInstance();
        QVERIFY(LoadRecordPlanData(m_skin->Tree()));
        CRecordTimeWidget again;
        QCOMPARE(Show(again.DayTable(0)->Periods()), Show(Day({P(8 * H, 24 * H, 4), P(0, 30, 1)})));
        QCOMPARE(Show(again.DayTable(6)->Periods()), Show(Day({P(1 * H, 2 * H, 2), P(1 * H, 2 * H, 5)})));
        QCOMPARE(again.DayTable(0)->Periods()[0].endHour, 24);
    }

    // A damaged backupPeriod.xml is kept: the save says so and nothing asks for a restart.
    void planNotWritten()
    {
        const QByteArray damaged = "<BackupManager><Weeks><Week WeekNo=\"1\"";
        m_skin->Tree().Write(QStringLiteral("Organization/backupPeriod.xml"), damaged);
        QVERIFY(CDataManager::GetInstance()->LoadRecordPlans() != 0);
        CRecordTimeWidget week;
        week.DayTable(1)->SetPeriods(Day({P(1 * H, 2 * H, 4)}));
        QSignalSpy saved(&week, &CRecordTimeWidget::sig_save);
        BoxAnswerer boxes;
        week.slot_btnSaveclick();
        QCOMPARE(saved.count(), 0);
        QCOMPARE(boxes.texts, QStringList({QString::fromUtf8(kPlanFileKeptKey)}));
        QFile file(m_skin->Tree().Path(QStringLiteral("Organization/backupPeriod.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
    }

    // The mouse on a day table of 10 + 48 * 10 pixels: cell c starts at x = 10 + 10c; the rows
    // below the 30-pixel top band take the types from top to bottom.
    void tableMouse()
    {
        CRecordTable table;
        table.resize(490, 70);
        const auto cell = [](int c) { return 10 + 10 * c + 4; };
        table.SetRecordType(kRegularMask);
        Click(&table, cell(16), 40);
        QCOMPARE(Show(table.Periods()), Show(Day({P(8 * H, 8 * H + 1800, 4)})));
        Click(&table, cell(16), 60); // the row under the mouse does not matter: the type does
        QCOMPARE(Show(table.Periods()), QString());

        table.SetRecordType(kMotionMask);
        QTest::mousePress(&table, Qt::LeftButton, Qt::NoModifier, QPoint(cell(16), 40));
        QTest::mouseMove(&table, QPoint(cell(18), 40));
        QTest::mouseRelease(&table, Qt::LeftButton, Qt::NoModifier, QPoint(cell(20), 40));
        QCOMPARE(Show(table.Periods()), Show(Day({P(8 * H, 10 * H, 2)})));
        table.SetRecordType(kAlarmMask);
        QTest::mousePress(&table, Qt::LeftButton, Qt::NoModifier, QPoint(cell(44), 40));
        QTest::mouseRelease(&table, Qt::LeftButton, Qt::NoModifier, QPoint(700, 40));
        QCOMPARE(Show(table.Periods()), Show(Day({P(8 * H, 10 * H, 2), P(22 * H, 24 * H, 1)})));

        // Other buttons do nothing; a table too narrow for its cells ignores the mouse.
        Click(&table, cell(30), 40, Qt::RightButton);
        QCOMPARE(Show(table.Periods()), Show(Day({P(8 * H, 10 * H, 2), P(22 * H, 24 * H, 1)})));
        CRecordTable narrow;
        narrow.resize(50, 70);
        Click(&narrow, 20, 40);
        QTest::mouseMove(&narrow, QPoint(40, 40));
        QCOMPARE(narrow.Periods(), RecordDay{});

        // A seventh period is refused with the message, the day unchanged.
        RecordDay six{};
        for (int i = 0; i < 6; ++i)
            six[i] = P(i * 2 * H, i * 2 * H + H, 1);
        table.SetPeriods(six);
        BoxAnswerer boxes;
        Click(&table, cell(40), 40);
        QCOMPARE(table.Periods(), six);
        QCOMPARE(boxes.texts,
                 QStringList({QStringLiteral("RecordPlan.The Period amount shall not be more than 6!")}));
    }

    // Each type paints its own row in its own colour; painting changes no period, not even one
    // shorter than a pixel.
    void tablePainting()
    {
        CRecordTable table;
        table.resize(490, 100); // rows of 20 pixels at y 30, 50 and 70
        table.SetShowScale(true);
        const RecordDay day = Day(
            {P(0, 6 * H, 4), P(6 * H, 12 * H, 2), P(12 * H, 18 * H, 1), P(20 * H + 900, 20 * H + 930, 7)});
        table.SetPeriods(day);
        const QImage image = table.grab().toImage();
        QCOMPARE(table.Periods(), day);
        const QColor green = QColor(0x3e, 0xcf, 0x5a), yellow = QColor(0xf0, 0xb4, 0x29),
                     red = QColor(0xe5, 0x48, 0x4d);
        const auto near = [&](int x, int y, const QColor& c) {
            return Distance(image.pixelColor(x, y), c) < 90;
        };
        QVERIFY(near(60, 45, green));   // 02:30, regular row
        QVERIFY(!near(60, 65, yellow)); // no motion then
        QVERIFY(near(195, 65, yellow)); // 09:15, motion row
        QVERIFY(near(315, 85, red));    // 15:15, alarm row
        QVERIFY(!near(315, 45, green));
        QVERIFY(near(5, 45, green) && near(5, 65, yellow) && near(5, 85, red)); // the legend
        QVERIFY(near(415, 85, red)); // the 30 seconds at 20:15, one pixel wide (x 415)
        // The hour scale lies above the rows, in the top band.
        QVERIFY(DistinctColours(image, QRect(0, 0, 490, 30)) > 1);
    }

    // The period dialog from the week: Tuesday with Friday ticked takes the typed sections merged;
    // the other days stay; Cancel and a section beginning after its end change nothing.
    void periodDialog()
    {
        CRecordTimeWidget week;
        week.DayTable(2)->SetPeriods(Day({P(9 * H, 24 * H, 4)}));
        week.DayTable(0)->SetPeriods(Day({P(1 * H, 2 * H, 1)}));
        const auto edit = [&](std::function<void(QWidget*)> fn) {
            WhenWindow([] { return qobject_cast<CTimeSect*>(QApplication::activeModalWidget()); }, fn);
            week.EditDay(2);
        };
        edit([](QWidget* dialog) {
            // The stored 24:00:00 shows as 23:59:59; the day's box is checked and cannot be unchecked.
            QCOMPARE(dialog->findChild<QTimeEdit*>("m_edend1")->time(), QTime(23, 59, 59));
            QVERIFY(dialog->findChild<QCheckBox*>("ckb11")->isChecked());
            QVERIFY(!dialog->findChild<QCheckBox*>("ckb12")->isChecked());
            QVERIFY(!dialog->findChild<QCheckBox*>("m_cktue")->isEnabled());
            dialog->findChild<QTimeEdit*>("m_edbeg2")->setTime(QTime(5, 0));
            dialog->findChild<QTimeEdit*>("m_edend2")->setTime(QTime(10, 0));
            dialog->findChild<QCheckBox*>("ckb22")->setChecked(true);
            dialog->findChild<QCheckBox*>("ckb23")->setChecked(true);
            dialog->findChild<QCheckBox*>("m_ckfr")->click();
            dialog->findChild<QPushButton*>("btnOk")->click();
        });
        const QString merged = Show(Day({P(9 * H, 24 * H, 4), P(5 * H, 10 * H, 3)}));
        QCOMPARE(Show(week.DayTable(2)->Periods()), merged);
        QCOMPARE(Show(week.DayTable(5)->Periods()), merged);
        QCOMPARE(Show(week.DayTable(0)->Periods()), Show(Day({P(1 * H, 2 * H, 1)})));
        QCOMPARE(week.DayTable(3)->Periods(), RecordDay{});

        edit([](QWidget* dialog) {
            dialog->findChild<QCheckBox*>("ckb13")->setChecked(true);
            dialog->findChild<QPushButton*>("btnCancel")->click();
        });
        QCOMPARE(Show(week.DayTable(2)->Periods()), merged);

        BoxAnswerer boxes;
        bool stayedOpen = false;
        edit([&](QWidget* dialog) {
            dialog->findChild<QTimeEdit*>("m_edbeg3")->setTime(QTime(15, 0));
            dialog->findChild<QTimeEdit*>("m_edend3")->setTime(QTime(14, 0));
            dialog->findChild<QPushButton*>("btnOk")->click();
            stayedOpen = QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 3000) && dialog->isVisible();
            dialog->findChild<QPushButton*>("btnCancel")->click();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(boxes.texts,
                 QStringList({QStringLiteral("RecordPlan.The begin time should smaller than the end time")}));
        QCOMPARE(Show(week.DayTable(2)->Periods()), merged);
    }

    // Clicking a record-type box chooses what the mouse draws; the checked box stays checked.
    void recordTypeBoxes()
    {
        CRecordTimeWidget week;
        auto* regular = week.findChild<QCheckBox*>("ckbRegular");
        auto* md = week.findChild<QCheckBox*>("ckbMD");
        auto* alarm = week.findChild<QCheckBox*>("ckbAlarm");
        QVERIFY(regular->isChecked());
        QCOMPARE(week.DayTable(4)->RecordType(), kRegularMask);
        alarm->click();
        QVERIFY(alarm->isChecked() && !regular->isChecked() && !md->isChecked());
        QCOMPARE(week.DayTable(4)->RecordType(), kAlarmMask);
        alarm->click();
        QVERIFY(alarm->isChecked());
        QCOMPARE(week.DayTable(0)->RecordType(), kAlarmMask);
        md->click();
        QCOMPARE(week.DayTable(6)->RecordType(), kMotionMask);
    }

    // backup.xml through the channel list: unknown devices go, other types are shown but not
    // written, deletions keep the order, additions come last.
    void channelRoundTrip()
    {
        m_skin->Tree().Write(
            QStringLiteral("Organization/backup.xml"),
            "<?xml version=\"1.0\"?><BackupManager><Maininfo Name=\"main\" PacketTime=\"20\" "
            "Cover=\"1\" Reservetime=\"5\" Linkpackettime=\"1\"><Disk Diskid=\"3\"/></Maininfo>"
            "<ChannelS>"
            "<Channel DevID=\"10\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/>"
            "<Channel DevID=\"99\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/>"
            "<Channel DevID=\"11\" ChannelNo=\"0\" Name=\"Port0\" channeltype=\"3\"/>"
            "<Channel DevID=\"10\" ChannelNo=\"2\" Name=\"Odd\" channeltype=\"7\"/>"
            "<Channel DevID=\"10\" ChannelNo=\"3\" Name=\"Channel3\" channeltype=\"2\"/>"
            "</ChannelS></BackupManager>");
        CDataManager::GetInstance()->LoadRecordPlans();
        CChannelWidget list;
        QStringList labels;
        for (CChannelItem* tile : list.Tiles())
            labels << tile->text();
        QCOMPARE(labels, QStringList({"Gate:1", "Lobby:1", "Gate:3", "Gate:4"}));
        QCOMPARE(list.Tiles().first()->size(), QSize(150, 122));

        BoxAnswerer boxes;
        list.AddChannel(11, 0); // listed already, as a port
        list.AddChannel(55, 1); // no such device
        QCOMPARE(list.Tiles().size(), 4);
        QCOMPARE(boxes.texts, QStringList({QStringLiteral("RecordPlan.This Channel has added!")}));

        list.AddChannel(10, 1);
        list.Tiles()[1]->findChild<QPushButton*>("btnDelete")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(list.Tiles().size(), 4);
        QSignalSpy saved(&list, &CChannelWidget::sig_save);
        list.SaveChannels();
        QCOMPARE(saved.count(), 1);
        const QString path = m_skin->Tree().Path(QStringLiteral("Organization/backup.xml"));
        QCOMPARE(SavedChannels(path), QStringList({"10:0:Channel0:2", "10:3:Channel3:2", "10:1:Channel1:2"}));
        // The process's own settings are carried through.
        CDataManager::GetInstance()->LoadRecordPlans();
        QCOMPARE(CDataManager::GetInstance()->GetBackupStore().nPacketTime, 20);
        QVERIFY(CDataManager::GetInstance()->GetBackupStore().DiskExists(3));
    }

    // Only channel items dragged from the login device tree are taken.
    void channelDrops_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a channel of the login tree") << "2" << 2 << true;
        QTest::newRow("a channel of another tree") << "0" << 2 << false;
        QTest::newRow("a device") << "2" << 1 << false;
        QTest::newRow("a group") << "2" << 0 << false;
    }
    void channelDrops()
    {
        QFETCH(QString, tag);
        QFETCH(int, kind);
        QFETCH(bool, taken);
        CChannelWidget list;
        list.resize(600, 400);
        QWidget source;
        QTreeWidgetItem item;
        item.setData(0, ItemRoleKind, kind);
        item.setData(0, ItemRoleDevice, 10);
        item.setData(0, ItemRoleId, 1);
        auto* data = new MyMimeData;
        data->setText(tag);
        data->SetItem(&item);
        data->SetSource(&source);
        data->SetNode(DeviceTreeBuilder::NodeOf(&item));
        QDragEnterEvent enter(QPoint(100, 100), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &enter);
        QCOMPARE(enter.isAccepted(), taken);
        QDropEvent drop(QPointF(100, 100), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &drop);
        QCOMPARE(list.Entries().size(), size_t(taken ? 1 : 0));
        if (taken)
            QCOMPARE(list.Tiles().first()->text(), QStringLiteral("Gate:2"));
        delete data;
    }

    // After a save the page asks about the restart: OK asks for it (type 4), Cancel does not; the
    // operation-log entry is posted either way.
    void restartQuestion_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void restartQuestion()
    {
        QFETCH(bool, ok);
        CRecordPlanWidget page;
        QSignalSpy progress(&page, &CRecordPlanWidget::sig_SendBackUpProgressInfo);
        Inner_Msg_t old;
        while (CAppContext::GetInstance()->PopGuiMessage(&old) == 0) {
        }
        BoxAnswerer boxes({ok});
        // The channel view's Save.
        page.findChild<QWidget*>("page")
            ->findChild<QPushButton*>("btnSave", Qt::FindDirectChildrenOnly)
            ->click();
        QCOMPARE(
            boxes.texts,
            QStringList({QStringLiteral("RecordPlan.Restart the backup progress to use the configure?")}));
        QCOMPARE(boxes.cancelShown, QList<bool>({true}));
        QCOMPARE(progress.count(), ok ? 1 : 0);
        if (ok)
            QCOMPARE(progress.first().first().toInt(), 4);
        Inner_Msg_t log;
        QCOMPARE(CAppContext::GetInstance()->PopGuiMessage(&log), 0);
        QCOMPARE(log.id, 5);
        QCOMPARE(log.kind, 2);
        QCOMPARE(int(log.param[1]), 10);
        QVERIFY(qAbs(qint64(log.param[7]) - QDateTime::currentSecsSinceEpoch()) < 60);
        QCOMPARE(QString::fromUtf8(log.text1), QStringLiteral("RecordPlan.Edit backup configure!"));
    }

    // Run by backup state: 0 starts with timed recording, 2 pauses, 3 and 4 (stopped for lack of
    // space) resume; the button shows the state, not Qt's toggle.
    void runButton()
    {
        CRecordPlanWidget page;
        auto* run = page.findChild<QPushButton*>("btnRun");
        auto* label = page.findChild<QLabel*>("labRun");
        QSignalSpy start(&page, &CRecordPlanWidget::sig_StartBackUpProcess);
        QSignalSpy pause(&page, &CRecordPlanWidget::sig_SendBackUpPause);
        QSignalSpy resume(&page, &CRecordPlanWidget::sig_SendBackUpStart);
        connect(&page, &CRecordPlanWidget::sig_StartBackUpProcess, this, [] { SetBackupState(2); });

        SetBackupState(0);
        page.slot_ChangeBackUpBtn();
        QVERIFY(!run->isChecked());
        QCOMPARE(label->text(), QStringLiteral("RecordPlan.Stop"));
        run->click();
        QCOMPARE(start.count(), 1);
        QCOMPARE(start.first().first().toBool(), true);
        QVERIFY(run->isChecked());
        QCOMPARE(label->text(), QStringLiteral("RecordPlan.Running"));

        run->click(); // state 2: pause; the process has not answered yet
        QCOMPARE(pause.count(), 1);
        QVERIFY(run->isChecked());
        SetBackupState(3);
        page.slot_ChangeBackUpBtn();
        QVERIFY(!run->isChecked());
        run->click();
        QCOMPARE(resume.count(), 1);
        QVERIFY(!run->isChecked());
        QCOMPARE(start.count() + pause.count(), 2);

        SetBackupState(1); // no such state: nothing
        run->click();
        QCOMPARE(start.count() + pause.count() + resume.count(), 3);

        // Stopped for lack of space: said so; Run asks the helper to record again.
        SetBackupState(4);
        page.slot_ChangeBackUpBtn();
        QVERIFY(!run->isChecked());
        QCOMPARE(label->text(), QStringLiteral("RecordPlan.Stopped: disk full"));
        run->click();
        QCOMPARE(resume.count(), 2);
        QVERIFY(!run->isChecked());
    }

    // Run with picks not saved: while its save question is open the switch shows the state (off: nothing
    // runs yet), whichever the answer; it shows on only once the run has started, and stays off where
    // no run answers.
    void runSwitchShowsTheRunNotTheClick_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("runStarts");
        QTest::newRow("saved, run starts") << true << true;
        QTest::newRow("cancelled, run starts") << false << true;
        QTest::newRow("cancelled, no run") << false << false;
    }
    void runSwitchShowsTheRunNotTheClick()
    {
        QFETCH(bool, save);
        QFETCH(bool, runStarts);
        CRecordPlanWidget page;
        auto* run = page.findChild<QPushButton*>("btnRun");
        QSignalSpy start(&page, &CRecordPlanWidget::sig_StartBackUpProcess);
        if (runStarts)
            connect(&page, &CRecordPlanWidget::sig_StartBackUpProcess, this, [] { SetBackupState(2); });
        SetBackupState(0);
        page.slot_ChangeBackUpBtn();
        page.ChannelWidget()->AddChannel(10, 2);
        QVERIFY(page.HasUnsavedChanges());
        QList<bool> onDuringQuestion;
        BoxAnswerer boxes({save}, [&](CInformation*) { onDuringQuestion << run->isChecked(); });
        run->click();
        QCOMPARE(onDuringQuestion, QList<bool>{false});
        QCOMPARE(start.count(), 1);
        QCOMPARE(run->isChecked(), runStarts);
        QCOMPARE(page.HasUnsavedChanges(), !save);
        SetBackupState(0);
    }

    // A run that records nothing says why, as the helper answered; Run has it read the plan and the
    // settings again (they may be mended by now) and neither starts, pauses nor resumes.
    void stoppedStateSaysWhy_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("no channel") << 5 << "RecordPlan.Stopped: no channel to record";
        QTest::newRow("empty weekly plan") << 6 << "RecordPlan.Stopped: the weekly plan is empty";
        QTest::newRow("no folder") << 7 << "RecordPlan.Stopped: no writable recording folder";
    }
    void stoppedStateSaysWhy()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        CRecordPlanWidget page;
        auto* run = page.findChild<QPushButton*>("btnRun");
        auto* label = page.findChild<QLabel*>("labRun");
        QSignalSpy progress(&page, &CRecordPlanWidget::sig_SendBackUpProgressInfo);
        QSignalSpy start(&page, &CRecordPlanWidget::sig_StartBackUpProcess);
        QSignalSpy pause(&page, &CRecordPlanWidget::sig_SendBackUpPause);
        QSignalSpy resume(&page, &CRecordPlanWidget::sig_SendBackUpStart);
        SetBackupState(state);
        page.slot_ChangeBackUpBtn();
        QCOMPARE(label->text(), text);
        QVERIFY(!run->isChecked());
        run->click();
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first().first().toInt(), 4);
        QCOMPARE(start.count() + pause.count() + resume.count(), 0);
        QVERIFY(!run->isChecked());
        QCOMPARE(label->text(), text);
        SetBackupState(0);
    }

    // Unsaved means unlike what is saved: edits that come back to it leave nothing to ask about.
    // Rows: the edits on the stored list Gate:1, Lobby:1 (a: add Gate:3, a0/a1: add Gate:1/Lobby:1,
    // d<n>: delete the tile at n, w: draw on the week and erase it again, W: draw on the week).
    void unsavedMeansUnlikeTheSaved_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("added then deleted") << "a d2" << false;
        QTest::newRow("last deleted then added back") << "d1 a1" << false;
        QTest::newRow("first deleted then added back") << "d0 a0" << true; // written in a new order
        QTest::newRow("added") << "a" << true;
        QTest::newRow("deleted") << "d0" << true;
        QTest::newRow("week drawn then erased") << "w" << false;
        QTest::newRow("week drawn") << "W" << true;
    }
    void unsavedMeansUnlikeTheSaved()
    {
        QFETCH(QString, edits);
        QFETCH(bool, unsaved);
        m_skin->Tree().Write(QStringLiteral("Organization/backup.xml"),
                             "<?xml version=\"1.0\"?><BackupManager><ChannelS>"
                             "<Channel DevID=\"10\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/>"
                             "<Channel DevID=\"11\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/>"
                             "</ChannelS></BackupManager>");
        CDataManager::GetInstance()->LoadRecordPlans();
        CRecordPlanWidget page;
        CChannelWidget* list = page.ChannelWidget();
        QCOMPARE(list->Tiles().size(), 2);
        QVERIFY(!page.HasUnsavedChanges());
        for (const QString& edit : edits.split(' ', Qt::SkipEmptyParts)) {
            if (edit == QLatin1String("a")) {
                list->AddChannel(10, 2);
            } else if (edit == QLatin1String("a0")) {
                list->AddChannel(10, 0);
            } else if (edit == QLatin1String("a1")) {
                list->AddChannel(11, 0);
            } else if (edit.startsWith('d')) {
                list->Tiles()[edit.mid(1).toInt()]->findChild<QPushButton*>("btnDelete")->click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                CRecordTable* monday = page.TimeWidget()->DayTable(1);
                const RecordDay before = monday->Periods();
                monday->SetPeriods(Day({P(9 * H, 10 * H, kRegularMask)}));
                if (edit == QLatin1String("w"))
                    monday->SetPeriods(before);
            }
        }
        QCOMPARE(page.HasUnsavedChanges(), unsaved);
        QCOMPARE(list->HasUnsavedChanges(), edits.contains('a') || edits.contains('d') ? unsaved : false);
    }

private:
    std::unique_ptr<SkinFixture> m_skin;
};

QTEST_MAIN(TstRecordPlanPage)
#include "tst_recordplan_page.moc"
