// The device list page over a scratch data folder: its rows, texts and counters, the tick boxes and
// sorting, deleting (ticked rows and a row's button), the operation log, the notices that keep it in
// step, a device list that cannot be written (a full disk), the row buttons' requests, and the export
// and import of DeviceList files.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <tinyxml2.h>

#include "BoxAnswerer.h"
#include "CCheckBoxHeaderView.h"
#include "CDevicesWidget.h"
#include "CFileLineEdit.h"
#include "CIconButton.h"
#include "CPortTable.h"
#include "DataNotifier.h"
#include "DeviceListFile.h"
#include "DevicesFixture.h"
#include "FileChooser.h"
#include "Inner_Msg_ID.h"
#include "ModalDriver.h"
#include "ProgramDir.h"
#include "SafeFile.h"
#include "TextCipher.h"
#include "UnwrittenFiles.h"
#include "UserRights.h"

namespace {

using Col = CDevicesWidget::Column;

QString Cell(const CDevicesWidget& page, int row, int column)
{
    const QTableWidgetItem* item = page.ui.tableAll->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// Reads the cells top to bottom in the table's present order, which after a sort is not the order
// in which the devices were stored.
QStringList Column(const CDevicesWidget& page, int column)
{
    QStringList out;
    for (int row = 0; row < page.ui.tableAll->rowCount(); ++row)
        out << Cell(page, row, column);
    return out;
}

int RowOf(const CDevicesWidget& page, int devId)
{
    return page.FindDeviceRow(devId);
}

// Ticks the number column's item. The header's box follows these ticks (see
// tickBoxesDriveTheHeaderAndBack).
void Tick(CDevicesWidget& page, int row, bool on)
{
    page.ui.tableAll->item(row, Col::kColNumber)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// The tests below read 0 when no row is ticked, 1 when only some are, and 2 when all are.
int HeaderState(const CDevicesWidget& page)
{
    return static_cast<CCheckBoxHeaderView*>(page.ui.tableAll->horizontalHeader())->checkState();
}

// The point is taken from the section's position in the viewport, so the click lands on that
// section whatever the header's scroll.
void ClickHeader(CDevicesWidget& page, int section)
{
    QHeaderView* header = page.ui.tableAll->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2 + 8,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The stored record's fields, read under the device lock.
DEVICE_INFO Stored(int devId)
{
    return LogicTestData::Snapshot(devId);
}

// A missing or unreadable file gives an empty array, so a contains() check on it is simply false.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file the device store saves to. The tests read it to see what has reached the disk.
QString DataXmlPath()
{
    return CDataManager::GetInstance()->strDataPath + QStringLiteral("/data.xml");
}

// A DeviceList of n IP devices with distinct addresses, written into dir: its path.
QString WriteLargeList(const QTemporaryDir& dir, int n)
{
    // Each device i gets the address 10.7.(i / 250).(i % 250 + 1). For example, i = 251 gives
    // 10.7.1.2. The last part runs from 1 to 250 and is never 0.
    std::vector<DEVICE_INFO> devices(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        DEVICE_INFO& d = devices[static_cast<size_t>(i)];
        CopyUtf8Field(d.szDevIP, QByteArray("10.7.%1.%2")
                                     .replace("%1", QByteArray::number(i / 250))
                                     .replace("%2", QByteArray::number(i % 250 + 1))
                                     .constData());
        CopyUtf8Field(d.szUserName, "admin");
        CopyUtf8Field(d.szPassWord, "pw");
        // Port 37777, family 1 and type 4 keep every row inside the reader's ranges.
        d.dwPort = 37777;
        d.devcFac = 1;
        d.devcType = 4;
    }
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    QString error;
    // A failed write only warns. The import of the missing file then fails in the test that uses
    // it.
    if (!WriteDeviceList(path, devices, nullptr, &error))
        qWarning("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

} // namespace

class TstDevicesPage : public QObject {
    Q_OBJECT
private slots:
    // One row per stored device. It covers each kind of text a cell takes: a registered family
    // name, a group, an unnamed device, an unknown family and type, and three login states.
    void rowsShowWhatIsStored()
    {
        DevicesFixture data;
        MODEL_INFO family;
        // Registers a name for family 1. The named device, whose family the Spec leaves as it is,
        // then shows it in its model cell.
        std::strcpy(family.szInfo, "Device.Family One");
        CDataManager::GetInstance()->SetModelInfo(1, family);
        const int hall = DevicesFixture::AddGroup("Hall");
        DevicesFixture::Spec named;
        named.name = "Front door";
        named.address = "10.0.0.5";
        // A port of -1 is shown as it stands.
        named.port = -1;
        named.group = hall;
        named.mac = "AA:BB";
        named.type = 2;
        const int a = DevicesFixture::AddDevice(named);
        DevicesFixture::Spec unnamed;
        unnamed.address = "cam.example.org";
        unnamed.family = 99;
        unnamed.type = 6;
        const int b = DevicesFixture::AddDevice(unnamed);
        const int c = DevicesFixture::AddDevice("10.0.0.7");
        const int d = DevicesFixture::AddDevice("10.0.0.8");
        DevicesFixture::SetLogin(a, 5, 11); // online
        DevicesFixture::SetLogin(b, 0, 1);  // network error
        DevicesFixture::SetLogin(c, 0, 11); // online state without a login handle
        DevicesFixture::SetLogin(d, 0, 0);

        CDevicesWidget page;
        QCOMPARE(page.ui.tableAll->rowCount(), 4);
        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("4"));
        // Only a is online. c has the online state but no login handle, so it is not counted.
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("1"));
        QCOMPARE(page.ui.tabwidget->count(), 1);

        const int ra = RowOf(page, a), rb = RowOf(page, b), rc = RowOf(page, c);
        QVERIFY(ra >= 0 && rb >= 0 && rc >= 0);
        QCOMPARE(Cell(page, ra, Col::kColName), QStringLiteral("Front door"));
        QCOMPARE(Cell(page, ra, Col::kColAddress), QStringLiteral("10.0.0.5"));
        QCOMPARE(Cell(page, ra, Col::kColModel), QStringLiteral("Device.Family One"));
        QCOMPARE(Cell(page, ra, Col::kColType), QStringLiteral("Device.IPC"));
        QCOMPARE(Cell(page, ra, Col::kColPort), QStringLiteral("-1"));
        QCOMPARE(Cell(page, ra, Col::kColMac), QStringLiteral("AA:BB"));
        QCOMPARE(Cell(page, ra, Col::kColGroup), QStringLiteral("Hall"));
        // Besides its name, the group cell carries the group's id in Qt::UserRole.
        QCOMPARE(page.ui.tableAll->item(ra, Col::kColGroup)->data(Qt::UserRole).toInt(), hall);
        QCOMPARE(Cell(page, ra, Col::kColState), QStringLiteral("Device.Online"));
        QVERIFY(page.RowButton(ra, "btnConfig")->isEnabled());
        QVERIFY(page.RowButton(ra, "btnLogin")->isChecked());
        QCOMPARE(page.RowButton(ra, "btnLogin")->toolTip(), QStringLiteral("Device.LogOut"));
        // Rows start unticked.
        QCOMPARE(page.ui.tableAll->item(ra, Col::kColNumber)->checkState(), Qt::Unchecked);

        // No name: the address; an unknown family; an unknown type.
        QCOMPARE(Cell(page, rb, Col::kColName), QStringLiteral("cam.example.org"));
        QCOMPARE(Cell(page, rb, Col::kColModel), QStringLiteral("Device.Quen"));
        QCOMPARE(Cell(page, rb, Col::kColType), QStringLiteral("Device.DVR"));
        QCOMPARE(Cell(page, rb, Col::kColGroup), QStringLiteral("Root"));
        QCOMPARE(Cell(page, rb, Col::kColState), QStringLiteral("Device.Offline(Network errors)"));

        // Online state without a login handle is offline, its Config button disabled.
        QCOMPARE(Cell(page, rc, Col::kColState), QStringLiteral("Device.Offline"));
        QVERIFY(!page.RowButton(rc, "btnConfig")->isEnabled());
        QVERIFY(!page.RowButton(rc, "btnLogin")->isChecked());
        QCOMPARE(page.RowButton(rc, "btnLogin")->toolTip(), QStringLiteral("Device.Login"));
        // The two state icons differ.
        QVERIFY(page.ui.tableAll->item(ra, Col::kColState)->icon().pixmap(16).toImage() !=
                page.ui.tableAll->item(rc, Col::kColState)->icon().pixmap(16).toImage());
    }

    void emptyListShowsZeroCounters()
    {
        DevicesFixture data;
        CDevicesWidget page;
        QCOMPARE(page.ui.tableAll->rowCount(), 0);
        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("0"));
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("0"));
        // With no rows the header's box reads 0.
        QCOMPARE(HeaderState(page), 0);
    }

    // A record that names a group the store does not hold. Updating its row keeps the row with an
    // empty group cell, but a full refresh leaves the device out and counts it no longer.
    void deviceWithoutGroupIsLeftOutButKeepsItsRowOnUpdate()
    {
        DevicesFixture data;
        const int id = DevicesFixture::AddDevice("10.0.0.9");
        CDevicesWidget page;
        QCOMPARE(page.ui.tableAll->rowCount(), 1);
        // The record names a group the store does not hold.
        CDataManager* mgr = CDataManager::GetInstance();
        {
            // The group id is changed on the stored record directly, under the manager's lock, so
            // the page gets no notice of it.
            DeviceRef device(mgr->GetDevice(id));
            mgr->Lock();
            device->nOrgID = 999;
            mgr->Unlock();
        }
        // The update is called by hand; nothing else tells the page.
        page.slot_UpdateDevice(id);
        QCOMPARE(page.ui.tableAll->rowCount(), 1);
        QCOMPARE(Cell(page, 0, Col::kColGroup), QString());
        page.RefreshDeviceTable();
        QCOMPARE(page.ui.tableAll->rowCount(), 0);
        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("0"));
    }

    void tickBoxesDriveTheHeaderAndBack()
    {
        DevicesFixture data;
        for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
            DevicesFixture::AddDevice(address);
        CDevicesWidget page;
        // The header click below needs the page laid out on screen, so it is sized and shown
        // first.
        page.resize(1200, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        Tick(page, 0, true);
        // One row ticked out of three gives 1.
        QCOMPARE(HeaderState(page), 1);
        Tick(page, 1, true);
        Tick(page, 2, true);
        QCOMPARE(HeaderState(page), 2);
        Tick(page, 1, false);
        QCOMPARE(HeaderState(page), 1);
        // A click on the header's box ticks every row, a second one unticks them.
        QHeaderView* header = page.ui.tableAll->horizontalHeader();
        // The box's rectangle is taken in the header viewport's coordinates, which is where the
        // click is sent.
        const QRect box = static_cast<CCheckBoxHeaderView*>(header)->checkBoxRect();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(HeaderState(page), 2);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(page.ui.tableAll->item(row, Col::kColNumber)->checkState(), Qt::Checked);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(HeaderState(page), 0);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(page.ui.tableAll->item(row, Col::kColNumber)->checkState(), Qt::Unchecked);
    }

    void onlyNameToStateColumnsSort()
    {
        DevicesFixture data;
        const int ten = DevicesFixture::AddDevice("10.0.0.10");
        DevicesFixture::AddDevice("10.0.0.9");
        DevicesFixture::AddDevice("2.1.1.1");
        CDevicesWidget page;
        page.resize(1200, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QStringList stored = Column(page, Col::kColAddress);
        ClickHeader(page, Col::kColOperation);
        QCOMPARE(Column(page, Col::kColAddress), stored);
        ClickHeader(page, Col::kColNumber);
        QCOMPARE(Column(page, Col::kColAddress), stored);
        ClickHeader(page, Col::kColAddress);
        const QStringList sorted = Column(page, Col::kColAddress);
        const QStringList ascending{"2.1.1.1", "10.0.0.9", "10.0.0.10"};
        const QStringList descending{"10.0.0.10", "10.0.0.9", "2.1.1.1"};
        // The test does not fix which direction the first click gives, so either order is
        // accepted. The second click must give the other one.
        QVERIFY2(sorted == ascending || sorted == descending, qPrintable(sorted.join(' ')));
        ClickHeader(page, Col::kColAddress);
        QCOMPARE(Column(page, Col::kColAddress), sorted == ascending ? descending : ascending);
        // Rows are found by id after sorting; the row numbers follow the new order.
        QCOMPARE(Cell(page, RowOf(page, ten), Col::kColAddress), QStringLiteral("10.0.0.10"));
        // The number column is read after a repaint; it must read 1, 2 and 3 in the new order.
        page.ui.tableAll->viewport()->repaint();
        QCOMPARE(Column(page, Col::kColNumber), QStringList({"1", "2", "3"}));
        // A row button still acts on its own row's device after the sort.
        EditsFrame frame;
        const int row = RowOf(page, ten);
        BoxAnswerer boxes({true});
        page.RowButton(row, "btndelete")->click();
        QCOMPARE(frame.deleted, QList<int>{ten});
    }

    // Deleting ticked rows asks nothing: with no answers set, boxes.texts stays empty. The devices
    // go from the bottom row up, so c is deleted before a, and the log lines follow that order.
    void tickedRowsAreDeletedBottomToTopWithoutAQuestion()
    {
        DevicesFixture data;
        const int a = DevicesFixture::AddDevice("10.0.0.1");
        const int b = DevicesFixture::AddDevice("10.0.0.2");
        const int c = DevicesFixture::AddDevice("10.0.0.3");
        EditsFrame frame;
        CDevicesWidget page;
        Tick(page, RowOf(page, a), true);
        Tick(page, RowOf(page, c), true);
        BoxAnswerer boxes;
        page.ui.btnDelete->click();
        QCOMPARE(frame.deleted, QList<int>({c, a}));
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(page.ui.tableAll->rowCount(), 1);
        // The one device left, b, is in row 0.
        QCOMPARE(page.FindDeviceRow(b), 0);
        QCOMPARE(DevicesFixture::DeviceCount(), 1);
        QCOMPARE(DevicesFixture::TakeOperationLogs(),
                 QStringList({"Device.Del device,Ip:10.0.0.3", "Device.Del device,Ip:10.0.0.1"}));
        // Nothing ticked: only the refresh.
        page.ui.btnDelete->click();
        // A second click, with no row ticked, deletes nothing more.
        QCOMPARE(frame.deleted.size(), 2);
    }

    // A row's delete button asks first and refreshes the table whatever the answer. The refresh
    // also picks up a device stored without a notice to the page.
    void rowDeleteAsksAndRefreshesEitherWay()
    {
        DevicesFixture data;
        const int a = DevicesFixture::AddDevice("10.0.0.1");
        EditsFrame frame;
        CDevicesWidget page;
        // A device stored behind the page's back shows up with the refresh that follows the question.
        DevicesFixture::AddDevice("10.0.0.2");
        {
            // Answers no. The question is shown with a Cancel button.
            BoxAnswerer boxes({false});
            page.RowButton(RowOf(page, a), "btndelete")->click();
            QCOMPARE(boxes.texts, QStringList{"Device.Are you sure to delete the device?"});
            QCOMPARE(boxes.cancelShown, QList<bool>{true});
        }
        QVERIFY(frame.deleted.isEmpty());
        QCOMPARE(page.ui.tableAll->rowCount(), 2);
        QVERIFY(DevicesFixture::TakeOperationLogs().isEmpty());
        {
            BoxAnswerer boxes({true});
            page.RowButton(RowOf(page, a), "btndelete")->click();
            QCOMPARE(boxes.texts.size(), 1);
        }
        // After a yes, only a is deleted and the refresh leaves the other device's row.
        QCOMPARE(frame.deleted, QList<int>{a});
        QCOMPARE(page.ui.tableAll->rowCount(), 1);
        QCOMPARE(RowOf(page, a), -1);
        QCOMPARE(DevicesFixture::TakeOperationLogs(), QStringList{"Device.Del device,Ip:10.0.0.1"});
    }

    // The log names the device by its model. Model 0 or a negative model gives Ip and the address;
    // 1 gives Domain; 2 gives Serial. Models 3 and 5 give CloudID with the mac text (CLOUD1, not
    // the address C1); model 7 with an empty mac falls back to the address, P2P7.
    void deleteLogNamesTheDevice_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("text");
        QTest::newRow("ip") << 0 << "10.0.0.1"
                            << "MAC1"
                            << "Device.Del device,Ip:10.0.0.1";
        QTest::newRow("negative") << -1 << "10.0.0.1"
                                  << ""
                                  << "Device.Del device,Ip:10.0.0.1";
        QTest::newRow("domain") << 1 << "cam.example.org"
                                << ""
                                << "Device.Del device,Domain:cam.example.org";
        QTest::newRow("serial") << 2 << "SN77"
                                << "SN77"
                                << "Device.Del device,Serial:SN77";
        QTest::newRow("cloud id") << 3 << "C1"
                                  << "CLOUD1"
                                  << "Device.Del device,CloudID:CLOUD1";
        QTest::newRow("p2p kind 5") << 5 << "P2P5"
                                    << "CLOUD5"
                                    << "Device.Del device,CloudID:CLOUD5";
        QTest::newRow("p2p kind 7 without serial text") << 7 << "P2P7"
                                                        << ""
                                                        << "Device.Del device,CloudID:P2P7";
    }
    // One device is stored per row of data; DeleteRow(0) deletes it, and exactly one log line and
    // one deletion are expected.
    void deleteLogNamesTheDevice()
    {
        QFETCH(int, model);
        QFETCH(QString, address);
        QFETCH(QString, mac);
        QFETCH(QString, text);
        DevicesFixture data;
        DevicesFixture::Spec s;
        // a and m stay alive until the device is added, so the pointers Spec keeps into them stay
        // valid.
        const QByteArray a = address.toUtf8(), m = mac.toUtf8();
        s.address = a.constData();
        s.mac = m.constData();
        s.model = model;
        QVERIFY(DevicesFixture::AddDevice(s) > 0);
        EditsFrame frame;
        CDevicesWidget page;
        page.DeleteRow(0);
        QCOMPARE(DevicesFixture::TakeOperationLogs(), QStringList{text});
        QCOMPARE(frame.deleted.size(), 1);
    }

    // Deleting a group removes every device in it from the table. The counters drop as well: the
    // online one goes to 0 because the only online device was in the group.
    void deletingAGroupRebuildsTheTable()
    {
        DevicesFixture data;
        EditsFrame frame;
        const int hall = DevicesFixture::AddGroup("Hall");
        const int inHall = DevicesFixture::AddDevice("10.0.0.1", hall);
        DevicesFixture::AddDevice("10.0.0.2", hall);
        const int root = DevicesFixture::AddDevice("10.0.0.3");
        DevicesFixture::SetLogin(inHall, 4, 11);
        CDevicesWidget page;
        QCOMPARE(page.ui.tableAll->rowCount(), 3);
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("1"));
        ORG_INFO org;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(hall, &org), 0);
        // DelGroupOrg gives 0 for a group the store holds.
        QCOMPARE(frame.DelGroupOrg(org), 0);
        QCOMPARE(page.ui.tableAll->rowCount(), 1);
        QCOMPARE(page.FindDeviceRow(root), 0);
        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("1"));
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("0"));
    }

    // A renamed group is shown in its device's row without a full refresh.
    void renamedGroupAndMovedDeviceShowTheirGroup()
    {
        DevicesFixture data;
        EditsFrame frame;
        const int hall = DevicesFixture::AddGroup("Hall");
        const int yard = DevicesFixture::AddGroup("Yard");
        const int id = DevicesFixture::AddDevice("10.0.0.1", hall);
        CDevicesWidget page;
        ORG_INFO org;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(hall, &org), 0);
        std::strcpy(org.szOrgName, "Lobby");
        QCOMPARE(frame.EditGroupOrg(org), 0);
        QCOMPARE(Cell(page, page.FindDeviceRow(id), Col::kColGroup), QStringLiteral("Lobby"));
        // The live-view tree's move: announced before the store writes the new group.
        CDataManager* mgr = CDataManager::GetInstance();
        // The move is announced before the store writes the new group, as the existing comment
        // says. QTRY waits for the row to show the group, since the change may reach the page
        // later.
        DataNotifier::Instance()->DeviceMoving(id, yard);
        DEVICE_INFO moved = Stored(id);
        moved.nOrgID = yard;
        QCOMPARE(mgr->ModifyDevice(id, &moved), 0);
        QTRY_COMPARE(Cell(page, page.FindDeviceRow(id), Col::kColGroup), QStringLiteral("Yard"));
        // The group cell's Qt::UserRole follows the move as well, not only its text.
        QCOMPARE(page.ui.tableAll->item(page.FindDeviceRow(id), Col::kColGroup)->data(Qt::UserRole).toInt(),
                 yard);
    }

    // A device added through the frame appears without a refresh. Its id comes from the name
    // cell's Qt::UserRole, and deleting it removes the row and resets the counter.
    void addedAndRemovedDevicesComeAndGo()
    {
        DevicesFixture data;
        EditsFrame frame;
        CDevicesWidget page;
        DEVICE_INFO d;
        std::strcpy(d.szDevIP, "10.0.0.4");
        d.dwPort = 80;
        QCOMPARE(frame.AddDevice(d), 0);
        QTRY_COMPARE(page.ui.tableAll->rowCount(), 1);
        const int id = page.ui.tableAll->item(0, Col::kColName)->data(Qt::UserRole).toInt();
        frame.DelDevice(Stored(id));
        QTRY_COMPARE(page.ui.tableAll->rowCount(), 0);
        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("0"));
    }

    // A device added and then renamed while the disk is full: the change is in use at once, the page
    // says (once) that the device list could not be written and why, and the saver writes the list
    // once there is room again, which the page tells as well.
    void deviceListThatCannotBeWrittenIsTold()
    {
        DevicesFixture data;
        // Starts the store's saver, which writes data.xml apart from the edits themselves.
        CDataManager::GetInstance()->GetDeviceStore().StartSaver();
        EditsFrame frame;
        CDevicesWidget page;
        page.show();
        // The absolute path is the form compared in the fault hook below.
        const QString dataXml = QFileInfo(DataXmlPath()).absoluteFilePath();
        // Every write to data.xml fails with ENOSPC; writes to any other path go on as usual (0).
        SetWriteFaultForTests([dataXml](const QString& path) { return path == dataXml ? ENOSPC : 0; });
        BoxAnswerer boxes;
        DEVICE_INFO d;
        std::strcpy(d.szDevIP, "10.0.0.9");
        std::strcpy(d.szDevName, "Added while full");
        d.dwPort = 80;
        QCOMPARE(frame.AddDevice(d), 0);
        QTRY_COMPARE(page.ui.tableAll->rowCount(), 1);
        // The message may come only after the saver has tried, so the test waits up to 30 seconds
        // for it.
        QVERIFY(QTest::qWaitFor([&] { return boxes.texts.size() == 1; }, 30000));
        // The reason is the system's text for ENOSPC, read in the local 8-bit encoding.
        const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
        QVERIFY2(boxes.texts.first().contains("could not be written to data.xml (" + reason + ")"),
                 qPrintable(boxes.texts.first()));

        const int id = page.ui.tableAll->item(0, Col::kColName)->data(Qt::UserRole).toInt();
        DEVICE_INFO renamed = Stored(id);
        std::strcpy(renamed.szDevName, "Renamed while full");
        QCOMPARE(frame.ModifyDevice(renamed), 0);
        QTRY_COMPARE(Cell(page, 0, Col::kColName), QStringLiteral("Renamed while full"));
        // Neither the added name nor the new one has reached the file yet.
        QVERIFY(!ReadFile(DataXmlPath()).contains("while full"));

        // Removing the hook lets the saver's next try succeed.
        SetWriteFaultForTests({});
        QVERIFY(
            QTest::qWaitFor([&] { return ReadFile(DataXmlPath()).contains("Renamed while full"); }, 30000));
        // The news that the list was written is found as a button whose tooltip holds the text.
        const auto writtenTold = [&] {
            for (const QPushButton* line : page.findChildren<QPushButton*>())
                if (line->toolTip().contains("The device list is written to data.xml."))
                    return true;
            return false;
        };
        QVERIFY(QTest::qWaitFor(writtenTold, 30000));
        QCOMPARE(boxes.texts.size(), 1); // one spell, one message
        // UnwrittenFiles is shared through Instance(); it is cleared so that later tests start
        // with no file outstanding.
        UnwrittenFiles::Instance()->Clear();
    }

    void loginNoticesChangeTheRow()
    {
        DevicesFixture data;
        const int id = DevicesFixture::AddDevice("10.0.0.1");
        const int other = DevicesFixture::AddDevice("10.0.0.2");
        CDevicesWidget page;
        const int row = page.FindDeviceRow(id);
        // The notice alone turns the row online: state text, Config enabled, the login button
        // checked with its Log Out tip, and the online counter.
        DataNotifier::Instance()->DeviceLoggedIn(id);
        QCOMPARE(Cell(page, row, Col::kColState), QStringLiteral("Device.Online"));
        QVERIFY(page.RowButton(row, "btnConfig")->isEnabled());
        QVERIFY(page.RowButton(row, "btnLogin")->isChecked());
        QCOMPARE(page.RowButton(row, "btnLogin")->toolTip(), QStringLiteral("Device.LogOut"));
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("1"));
        // A notice for a device without a row changes nothing.
        DataNotifier::Instance()->DeviceLoggedIn(999);
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("1"));
        DataNotifier::Instance()->DeviceLoggedOut(id, 0);
        QCOMPARE(Cell(page, row, Col::kColState), QStringLiteral("Device.Offline"));
        QVERIFY(!page.RowButton(row, "btnConfig")->isEnabled());
        QVERIFY(!page.RowButton(row, "btnLogin")->isChecked());
        QCOMPARE(page.RowButton(row, "btnLogin")->toolTip(), QStringLiteral("Device.Login"));
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("0"));
        // A changed record rewrites its row: a failed login's state, a new name.
        DevicesFixture::SetLogin(other, 0, 3);
        DEVICE_INFO renamed = Stored(other);
        std::strcpy(renamed.szDevName, "Renamed");
        QCOMPARE(CDataManager::GetInstance()->ModifyDevice(other, &renamed), 0);
        // Changing the record does not update the row until the notice arrives.
        DataNotifier::Instance()->DeviceChanged(other);
        const int otherRow = page.FindDeviceRow(other);
        QCOMPARE(Cell(page, otherRow, Col::kColState), QStringLiteral("Device.Offline(Wrong password)"));
        QCOMPARE(Cell(page, otherRow, Col::kColName), QStringLiteral("Renamed"));
    }

    // As a fleet logs in and out, each device's notice finds its row through the page's index: the
    // rows the page reads per notice do not grow with the fleet (a walk of the table per notice made
    // the login of a fleet cost the square of its size on the GUI thread).
    void fleetLoginNoticesDoNotWalkTheTable_data()
    {
        QTest::addColumn<int>("devices");
        QTest::newRow("1000 devices") << 1000;
        QTest::newRow("4000 devices") << 4000;
    }
    // Builds a fleet, sorts the table so that row order differs from id order, then sends one
    // login notice and one logout notice per device. The rows the page reads, counted by
    // RowVisitsForTests, must stay within one walk of the table.
    void fleetLoginNoticesDoNotWalkTheTable()
    {
        QFETCH(int, devices);
        DevicesFixture data;
        std::vector<DEVICE_INFO> fleet(static_cast<size_t>(devices));
        for (int i = 0; i < devices; ++i) {
            const QByteArray address =
                QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255).toLatin1();
            CopyUtf8Field(fleet[size_t(i)].szDevIP, address.constData());
            fleet[size_t(i)].dwPort = 8000;
            fleet[size_t(i)].devcFac = 1;
            fleet[size_t(i)].devcType = 1;
        }
        // AddDevices gives one id per device, and every id must be positive.
        const std::vector<int> ids = CDataManager::GetInstance()->AddDevices(fleet);
        QVERIFY(std::all_of(ids.begin(), ids.end(), [](int id) { return id > 0; }));
        CDevicesWidget page;
        page.resize(900, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.ui.tableAll->rowCount(), devices);
        // Sorted by address: the rows no longer stand in the order of the devices.
        page.ui.tableAll->sortByColumn(Col::kColAddress, Qt::DescendingOrder);

        // The visit counter is static and counts across tests, so only the difference over this
        // run is used.
        const long long visitsBefore = CDevicesWidget::RowVisitsForTests();
        QElapsedTimer clock;
        clock.start();
        for (const int id : ids) {
            // The device id doubles as a non-zero login handle.
            DevicesFixture::SetLogin(id, id, 2);
            DataNotifier::Instance()->DeviceLoggedIn(id);
        }
        const qint64 loginMs = clock.elapsed();
        QCOMPARE(page.ui.numOnlineCDevices->text(), QString::number(devices));
        clock.restart();
        for (const int id : ids) {
            DevicesFixture::SetLogin(id, 0, 0);
            DataNotifier::Instance()->DeviceLoggedOut(id, 0);
        }
        const qint64 logoutMs = clock.elapsed();
        const long long visits = CDevicesWidget::RowVisitsForTests() - visitsBefore;
        // The times are printed for a look, not compared to a limit.
        qInfo("%d devices: %d login notices %lld ms, %d logout notices %lld ms; %lld rows read", devices,
              devices, loginMs, devices, logoutMs, visits);
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("0"));
        // One walk at most (the index rebuilt after the sort), not one per notice.
        QVERIFY2(visits <= devices, qPrintable(QString::number(visits)));
        // The first, middle and last rows of the sorted table must still be found by the id they
        // carry.
        for (const int row : {0, devices / 2, devices - 1}) {
            QCOMPARE(Cell(page, row, Col::kColState), QStringLiteral("Device.Offline"));
            QCOMPARE(
                page.FindDeviceRow(page.ui.tableAll->item(row, Col::kColName)->data(Qt::UserRole).toInt()),
                row);
        }
    }

    // The login button only posts a request, with the device id in param[6], and leaves its
    // checked state until a notice comes. Clicking the online device posts a logout; clicking the
    // offline one posts a login and makes its row current.
    void loginButtonAsksAndWaitsForTheNotice()
    {
        DevicesFixture data;
        const int on = DevicesFixture::AddDevice("10.0.0.1");
        const int off = DevicesFixture::AddDevice("10.0.0.2");
        DevicesFixture::SetLogin(on, 9, 11);
        FakeRequestEntry requests;
        CDevicesWidget page;
        QPushButton* onButton = page.RowButton(page.FindDeviceRow(on), "btnLogin");
        onButton->click();
        QVERIFY(onButton->isChecked());
        QCOMPARE(requests.Posted(MSG_LOGOUT_DEVICE).size(), size_t(1));
        QCOMPARE(int(requests.Posted(MSG_LOGOUT_DEVICE)[0].param[6]), on);
        QVERIFY(requests.Posted(MSG_LOGIN_DEVICE).empty());
        QPushButton* offButton = page.RowButton(page.FindDeviceRow(off), "btnLogin");
        offButton->click();
        QVERIFY(!offButton->isChecked());
        QCOMPARE(requests.Posted(MSG_LOGIN_DEVICE).size(), size_t(1));
        QCOMPARE(int(requests.Posted(MSG_LOGIN_DEVICE)[0].param[6]), off);
        QCOMPARE(page.ui.tableAll->currentRow(), page.FindDeviceRow(off));
    }

    // Both devices are online, so their Config buttons are enabled. For the plain device, Config
    // opens the remote configuration. For the family-12 device it posts MSG_CFG_GET instead, with
    // the device id in param[6] and 0 in param[7].
    void configButtonOpensTheConfigurationOrAsksTheDevice()
    {
        DevicesFixture data;
        DevicesFixture::Spec own;
        own.address = "10.0.0.12";
        own.family = 12;
        const int special = DevicesFixture::AddDevice(own);
        const int plain = DevicesFixture::AddDevice("10.0.0.1");
        DevicesFixture::SetLogin(special, 3, 11);
        DevicesFixture::SetLogin(plain, 4, 11);
        EditsFrame frame;
        CDevicesWidget page;
        page.RowButton(page.FindDeviceRow(plain), "btnConfig")->click();
        QCOMPARE(frame.remoteConfigured, QList<int>{plain});
        page.RowButton(page.FindDeviceRow(special), "btnConfig")->click();
        QCOMPARE(frame.remoteConfigured, QList<int>{plain});
        const std::vector<Inner_Msg_t> asked = frame.requests.Posted(MSG_CFG_GET);
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(int(asked[0].param[6]), special);
        QCOMPARE(int(asked[0].param[7]), 0);
    }

    void withoutTheConfigRightNoConfigButtonsYetOnlineCounts()
    {
        DevicesFixture data;
        // Every right in the low 16 bits except the device configuration right.
        data.Context()->nUserRight = 0xFFFF & ~MenuRights::kDevicesCfg;
        const int id = DevicesFixture::AddDevice("10.0.0.1");
        DevicesFixture::SetLogin(id, 4, 11);
        CDevicesWidget page;
        // isVisible needs the page shown.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Without the right, Config is hidden but Modify stays, and the online counter still
        // counts the device.
        QVERIFY(!page.RowButton(0, "btnConfig")->isVisible());
        QVERIFY(page.RowButton(0, "btnModify")->isVisible());
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("1"));
    }

    // ---- Export and import ------------------------------------------------------------------------

    void exportThenImportIntoAnotherInstallationGivesTheDevicesBack()
    {
        // The export runs in one fixture and the import in a fresh one. The inner block ends the
        // first fixture before the second starts.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("devices.xml"));
        {
            DevicesFixture data;
            const int hall = DevicesFixture::AddGroup("Hall");
            DevicesFixture::Spec a;
            a.address = "10.0.0.1";
            a.name = "Gate";
            // Blanks at both ends of the password must survive the cipher and the file.
            a.password = " pass word ";
            a.group = hall;
            DevicesFixture::AddDevice(a);
            DevicesFixture::Spec b;
            b.address = "cam.example.org";
            b.model = 1;
            b.port = 8080;
            b.user = "";
            b.password = "x";
            DevicesFixture::AddDevice(b);
            CDevicesWidget page;
            BoxAnswerer boxes;
            QVERIFY(page.ExportDevices(file));
            QCOMPARE(boxes.texts, QStringList{"Device.Successfully exported device config filr!"});
            // A result as asked carries the information sign, not the warning.
            QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Information});
        }
        DevicesFixture data;
        EditsFrame frame;
        CDevicesWidget page;
        BoxAnswerer boxes;
        QCOMPARE(page.ImportDevices(file), 2);
        QCOMPARE(boxes.texts, QStringList{"Device.Successfully to import device config filr!"});
        QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Information});
        QCOMPARE(page.ui.tableAll->rowCount(), 2);
        // Groups are not carried by the file, so both devices land under Root.
        QCOMPARE(Column(page, Col::kColGroup), QStringList({"Root", "Root"}));
        QCOMPARE(Column(page, Col::kColName), QStringList({"Gate", "cam.example.org"}));
        // The gate's port, which its Spec did not set, reads 8000.
        QCOMPARE(Column(page, Col::kColPort), QStringList({"8000", "8080"}));
        const int gate = page.ui.tableAll->item(0, Col::kColName)->data(Qt::UserRole).toInt();
        const int cam = page.ui.tableAll->item(1, Col::kColName)->data(Qt::UserRole).toInt();
        QCOMPARE(QByteArray(Stored(gate).szPassWord), QByteArray(" pass word "));
        QCOMPARE(QByteArray(Stored(gate).szUserName), QByteArray("admin"));
        QCOMPARE(QByteArray(Stored(cam).szPassWord), QByteArray("x"));
        QCOMPARE(Stored(cam).Model, 1);
        // The add log uses the model as the delete log does: Ip for model 0, Domain for model 1.
        QCOMPARE(DevicesFixture::TakeOperationLogs(),
                 QStringList({"Device.Add device,Ip:10.0.0.1", "Device.Add device,Domain:cam.example.org"}));
        // The login module hears of each.
        QCOMPARE(frame.requests.Posted(MSG_DEVICE_ADDED).size(), size_t(2));

        // The same file again adds nothing and says so.
        boxes.texts.clear();
        // The same file again gives 0. The message counts the devices that were already in the
        // list.
        QCOMPARE(page.ImportDevices(file), 0);
        QCOMPARE(boxes.texts, QStringList{"Device.Failed to import device config filr!\n"
                                          "Device.2 device(s) are in the device list already."});
        QCOMPARE(DevicesFixture::DeviceCount(), 2);
        QVERIFY(DevicesFixture::TakeOperationLogs().isEmpty());
    }

    // A file refused whole changes nothing and the message says why.
    void importOfABadFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QString damaged =
            QStringLiteral("Device.The file is damaged: it is not one whole XML document.");
        QTest::newRow("empty file") << QByteArray() << damaged;
        QTest::newRow("no devices") << QByteArray("<?xml version=\"1.0\"?><DeviceList/>")
                                    << QStringLiteral("Device.The file holds no device.");
        QTest::newRow("another root") << QByteArray("<Devices><Device szDevIP=\"10.0.0.9\"/></Devices>")
                                      << QStringLiteral("Device.The file is not a device list.");
        // Well-formed devices first, then the file breaks off: none of them is added.
        QTest::newRow("damaged after good devices")
            << QByteArray(
                   "<DeviceList><Device szDevIP=\"10.0.0.8\" dwPort=\"80\"/><Device szDevIP=\"10.0.0.9\"")
            << damaged;
        QTest::newRow("not xml") << QByteArray("\x89PNG\r\n\x1a\n", 8) << damaged;
        // 20,000 nested elements go past tinyxml2's depth limit, and the reason names that limit.
        QByteArray deep = "<DeviceList>" + QByteArray("<a>").repeated(20000) +
                          QByteArray("</a>").repeated(20000) + "</DeviceList>";
        QTest::newRow("nested 20,000 deep")
            << deep
            << QStringLiteral("Device.The file's elements are nested deeper than %1 levels.")
                   .arg(TINYXML2_MAX_ELEMENT_DEPTH);
        QByteArray many = "<DeviceList>";
        // kMaxDeviceListDevices + 1 devices, because the loop runs to the limit inclusive. Device
        // i gets 10.1.(i / 250).(i % 250); for example, i = 251 gives 10.1.1.1.
        for (int i = 0; i <= kMaxDeviceListDevices; ++i)
            many += "<Device szDevIP=\"10.1." + QByteArray::number(i / 250) + "." +
                    QByteArray::number(i % 250) + "\"/>";
        many += "</DeviceList>";
        QTest::newRow("more devices than any installation holds")
            << many
            << QStringLiteral("Device.The file holds more than %1 devices.").arg(kMaxDeviceListDevices);
        // "<missing>" means no file is written, so the import meets a path that does not exist.
        QTest::newRow("missing file")
            << QByteArray("<missing>")
            << QStringLiteral("Device.The file cannot be read: the file does not exist");
    }
    // A refused file must leave data.xml byte for byte as it was. It also must not post
    // MSG_DEVICE_ADDED or log anything, and the one stored device keeps its row.
    void importOfABadFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        EditsFrame frame;
        CDevicesWidget page;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.xml"));
        if (content != "<missing>") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = ReadFile(DataXmlPath());
        BoxAnswerer boxes;
        QCOMPARE(page.ImportDevices(file), 0);
        QCOMPARE(boxes.texts, QStringList{"Device.Failed to import device config filr!\n" + reason});
        QCOMPARE(DevicesFixture::DeviceCount(), 1);
        QCOMPARE(ReadFile(DataXmlPath()), before);
        QVERIFY(frame.requests.Posted(MSG_DEVICE_ADDED).empty());
        QVERIFY(DevicesFixture::TakeOperationLogs().isEmpty());
        QCOMPARE(page.ui.tableAll->rowCount(), 1);
    }

    // A hostile list: each row with a number out of range is refused and named in the outcome, and
    // the rows around it are imported.
    void importRefusesRowsOutOfRangeByNameAndAddsTheRest()
    {
        DevicesFixture data;
        EditsFrame frame;
        CDevicesWidget page;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hostile.xml"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<DeviceList>"
                    "<Device Model=\"0\" devcFac=\"1\" devcType=\"1\" szDevIP=\"10.0.0.1\" dwPort=\"80\"/>"
                    "<Device Model=\"0\" devcFac=\"1\" devcType=\"1\" szDevName=\"Far\" szDevIP=\"10.0.0.2\" "
                    "dwPort=\"99999999999\"/>"
                    "<Device Model=\"0\" devcFac=\"-7\" devcType=\"1\" szDevIP=\"10.0.0.3\" dwPort=\"80\"/>"
                    "<Device Model=\"0\" devcFac=\"1\" devcType=\"-1\" szDevIP=\"10.0.0.4\" dwPort=\"80\"/>"
                    "<Device Model=\"99\" devcFac=\"1\" devcType=\"1\" szDevIP=\"10.0.0.5\" dwPort=\"80\"/>"
                    "<Device Model=\"0\" devcFac=\"2147483647\" devcType=\"1\" szDevIP=\"10.0.0.6\" "
                    "dwPort=\"80\"/>"
                    "<Device Model=\"0\" devcFac=\"1\" devcType=\"4\" szDevIP=\"10.0.0.7\" dwPort=\"8000\"/>"
                    "</DeviceList>");
        }
        BoxAnswerer boxes;
        // With refused rows, the outcome goes to the page rather than to a message box, so boxes
        // stays empty and the reader catches the text and the refused lines.
        ImportOutcomeReader outcome(&page);
        QCOMPARE(page.ImportDevices(file), 2);
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(outcome.seen);
        QCOMPARE(outcome.text, QStringLiteral("Device.Successfully to import device config filr!\n"
                                              "Device.Rows refused for a value out of range: 5"));
        QCOMPARE(outcome.refused,
                 QStringList({"Device.Row 2 (Far): dwPort is out of range: 99999999999",
                              "Device.Row 3 (10.0.0.3): devcFac is out of range: -7",
                              "Device.Row 4 (10.0.0.4): devcType is out of range: -1",
                              "Device.Row 5 (10.0.0.5): Model is out of range: 99",
                              "Device.Row 6 (10.0.0.6): devcFac is out of range: 2147483647"}));
        // Waits until the page's list of refused rows has gone before reading the table.
        QVERIFY(QTest::qWaitFor(
            [&] { return !page.findChild<QPlainTextEdit*>(QStringLiteral("listRefused")); }, 10000));
        QCOMPARE(Column(page, Col::kColAddress), QStringList({"10.0.0.1", "10.0.0.7"}));
        QCOMPARE(DevicesFixture::DeviceCount(), 2);
    }

    // A list of thousands is stored a batch per turn of the event loop under a progress dialog: the
    // window goes on (a timer ticks while the import runs), the bar moves, and every device arrives
    // in the table, the store and the login module.
    void largeImportKeepsTheEventLoopRunning()
    {
        // 1500 devices are enough for more than one batch.
        constexpr int kDevices = 1500;
        QTemporaryDir dir;
        const QString file = WriteLargeList(dir, kDevices);
        DevicesFixture data;
        EditsFrame frame;
        CDevicesWidget page;
        page.resize(900, 500);
        page.show();
        BoxAnswerer boxes;
        int ticks = 0;
        QSet<int> shownProgress;
        QTimer timer;
        // The timer fires every millisecond. Each tick during the import shows the event loop ran
        // between batches, and the bar's value at that tick is recorded.
        connect(&timer, &QTimer::timeout, [&] {
            if (!page.IsImporting())
                return;
            ++ticks;
            if (auto* bar = page.findChild<QProgressBar*>(QStringLiteral("barProgress")))
                shownProgress.insert(bar->value());
        });
        timer.start(1);
        QVERIFY(page.StartImport(file));
        QVERIFY(page.IsImporting());
        // A second import is refused while the first runs.
        QVERIFY(!page.StartImport(file)); // one import at a time
        // Waits up to two minutes for the import to end and its message to appear.
        QVERIFY(QTest::qWaitFor([&] { return !page.IsImporting() && !boxes.texts.isEmpty(); }, 120000));
        QCOMPARE(boxes.texts, QStringList{"Device.Successfully to import device config filr!"});
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        // Progress between the first batch and the last was shown.
        QVERIFY(std::any_of(shownProgress.begin(), shownProgress.end(),
                            [](int v) { return v > 0 && v < kDevices; }));
        // The frame saw more than one batch, so the import did not store everything in one turn.
        QVERIFY(frame.batches > 1);
        QCOMPARE(DevicesFixture::DeviceCount(), kDevices);
        QCOMPARE(page.ui.tableAll->rowCount(), kDevices);
        QCOMPARE(page.ui.numAllCDevices->text(), QString::number(kDevices));
        // Every device is announced once to the login module and logged once.
        QCOMPARE(frame.requests.Posted(MSG_DEVICE_ADDED).size(), size_t(kDevices));
        QCOMPARE(DevicesFixture::TakeOperationLogs().size(), kDevices);
        // The last row's buttons are there when it is asked for.
        QVERIFY(page.RowButton(kDevices - 1, "btnModify"));
        // Waits for the progress dialog to close, so no modal window is left open for the next
        // test.
        QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
    }

    // Cancel stops before the next batch: the devices stored so far stay, in the table and in
    // data.xml, and the outcome says how many of how many.
    void cancelledImportKeepsWhatWasStored()
    {
        constexpr int kDevices = 1500;
        QTemporaryDir dir;
        const QString file = WriteLargeList(dir, kDevices);
        DevicesFixture data;
        // One device is stored before the import, so the number imported is the count minus one.
        DevicesFixture::AddDevice("192.168.9.9");
        EditsFrame frame;
        CDevicesWidget page;
        BoxAnswerer boxes;
        QTimer clicker;
        // Clicks Cancel once the bar shows at least 100 devices, and only while the button is
        // enabled.
        connect(&clicker, &QTimer::timeout, [&] {
            auto* bar = page.findChild<QProgressBar*>(QStringLiteral("barProgress"));
            auto* dialog = bar ? bar->window() : nullptr;
            if (bar && bar->value() >= 100)
                if (auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"));
                    cancel && cancel->isEnabled())
                    cancel->click();
        });
        clicker.start(1);
        QVERIFY(page.StartImport(file));
        QVERIFY(QTest::qWaitFor([&] { return !page.IsImporting() && !boxes.texts.isEmpty(); }, 120000));
        const int added = DevicesFixture::DeviceCount() - 1;
        // At least the first 100 are kept, and fewer than all 1500 arrive.
        QVERIFY2(added >= 100 && added < kDevices, qPrintable(QString::number(added)));
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("Device.Import cancelled: %1 of %2 devices were imported.")
                                 .arg(added)
                                 .arg(kDevices)});
        QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Information});
        QCOMPARE(page.ui.tableAll->rowCount(), added + 1);
        QCOMPARE(frame.requests.Posted(MSG_DEVICE_ADDED).size(), size_t(added));
        // Saves at once, then counts the Device elements in data.xml: the devices imported plus
        // the one there before.
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        QCOMPARE(ReadFile(DataXmlPath()).count("<Device "), added + 1);
        // The progress dialog is gone once the import ends.
        QVERIFY(!page.findChild<QProgressBar*>(QStringLiteral("barProgress")));
    }

    // A failed export names its reason under the failure, with the warning sign: a folder that is
    // missing, a target that is no ordinary file; with no file chosen (the path field takes no typed
    // text) the hint alone says how to choose one.
    void failedExportIsReported_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reason"); // the line under the failure; "" any text naming the file
        // With no path, the message is only the hint on how to choose a file.
        QTest::newRow("no path") << QString()
                                 << "Device.No file is chosen: choose one with the button at the end of "
                                    "the path field.";
        // The reason's wording comes from the system; the test checks only that it names list.xml.
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/list.xml") << QString();
        // "." is the temporary folder itself, which is no ordinary file. Its path fills the
        // reason's %1.
        QTest::newRow("a folder") << QStringLiteral(".") << QString::fromLatin1(kNotAFileTargetKey);
    }
    void failedExportIsReported()
    {
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        CDevicesWidget page;
        QTemporaryDir dir;
        const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
        BoxAnswerer boxes;
        QVERIFY(!page.ExportDevices(path));
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Warning});
        if (relative.isEmpty()) {
            // Nothing was tried: the hint alone says what to do.
            QCOMPARE(boxes.texts[0], Translate(reason.toUtf8().constData()));
            return;
        }
        const QString failed = QStringLiteral("Device.Failed to export device config file!\n");
        QVERIFY2(boxes.texts[0].startsWith(failed), qPrintable(boxes.texts[0]));
        const QString line = boxes.texts[0].mid(failed.size());
        QString expected = Translate(reason.toUtf8().constData());
        // Only reasons with a %1 take the folder's path.
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(QDir::toNativeSeparators(dir.path()));
        if (reason.isEmpty())
            QVERIFY2(line.contains(QStringLiteral("list.xml")), qPrintable(line));
        else
            QCOMPARE(line, expected);
        QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Warning});
    }

    // A device list never goes over the program's own files: a path in the data folder or another
    // folder of the program (bin, Language, User ...), also one reached through ".." or through a link
    // that leads there, is refused with the reason, as is a target that is no ordinary file (a device,
    // a pipe); every file keeps its bytes. A folder the operator made in the tree takes the list.
    void exportIntoTheDataFolderIsRefused_data()
    {
        // In the tree; "link:" a link outside that leads there (a missing store too); "through:" a link
        // outside to that folder of the tree, followed by "../userinfo.xml"; "device:" a device file
        // made there (MakeDeviceFile). The refusal: "data" the data folder's, "folder:F" the program
        // folder F's, "file:P" that P in the tree ("file:device" that device) is no ordinary file.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        // Files in the data folder (Organization) are refused, whether they exist or not.
        QTest::newRow("the user store") << QStringLiteral("Organization/userinfo.xml") << "data";
        QTest::newRow("Config.ini") << QStringLiteral("Organization/Config.ini") << "data";
        QTest::newRow("a new file there") << QStringLiteral("Organization/devices.xml") << "data";
        // The ".." is resolved, so the path still lands in the data folder.
        QTest::newRow("through ..") << QStringLiteral("bin/../Organization/userinfo.xml") << "data";
        QTest::newRow("a link to the user store")
            << QStringLiteral("link:Organization/userinfo.xml") << "data";
        // A link whose target does not exist yet is still refused by where it leads.
        QTest::newRow("a link to a missing store")
            << QStringLiteral("link:Organization/devices.xml") << "data";
        QTest::newRow("a link into the folder, then ..")
            << QStringLiteral("through:Organization/maps") << "data";
        QTest::newRow("a language file") << QStringLiteral("Language/Chinese.ini") << "folder:Language";
        QTest::newRow("the program's library") << QStringLiteral("bin/libMP4.so") << "folder:bin";
        QTest::newRow("a link to the program") << QStringLiteral("link:bin/Zorvik") << "folder:bin";
        QTest::newRow("the DDNS settings") << QStringLiteral("User/Config.ini") << "folder:User";
        // "device:" makes a device file at out/null; the refusal names the path MakeDeviceFile
        // gives.
        QTest::newRow("a device") << QStringLiteral("device:out/null") << "file:device";
        QTest::newRow("a pipe") << QStringLiteral("out/fifo") << "file:out/fifo";
    }
    void exportIntoTheDataFolderIsRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        const ScratchTree& tree = data.Tree();
        // These contents are compared after the refusal to show that no file was touched.
        const QByteArray users = "<UserInfo><user name=\"admin\"/></UserInfo>\n";
        const QByteArray config = "[Login]\nFirst=false\n";
        const QByteArray program = "\x7f"
                                   "ELF";
        tree.Write(QStringLiteral("Organization/userinfo.xml"), users);
        tree.Write(QStringLiteral("Organization/Config.ini"), config);
        tree.MakeDir(QStringLiteral("Organization/maps"));
        // The fixture links the built language files beside bin; this tree gets its own, which the
        // test may write (the language in use is read already).
        QVERIFY(QFile::remove(tree.Path(QStringLiteral("Language"))));
        for (const char* file : {"bin/Zorvik", "bin/libMP4.so", "Language/Chinese.ini", "User/Config.ini"})
            tree.Write(QLatin1String(file), program);
        tree.MakeDir(QStringLiteral("out"));
        // Makes a named pipe, readable and writable by the owner only (0600).
        QCOMPARE(::mkfifo(QFile::encodeName(tree.Path(QStringLiteral("out/fifo"))).constData(), 0600), 0);
        QTemporaryDir outside;
        QString path = tree.Path(target);
        // The prefixes are stripped by length: "device:" is 7 characters, "link:" 5 and "through:"
        // 8.
        if (target.startsWith(QLatin1String("device:"))) {
            path = MakeDeviceFile(tree.Path(target.mid(7)));
        } else if (target.startsWith(QLatin1String("link:"))) {
            path = outside.filePath(QStringLiteral("list.xml"));
            QVERIFY(QFile::link(tree.Path(target.mid(5)), path));
        } else if (target.startsWith(QLatin1String("through:"))) {
            QVERIFY(QFile::link(tree.Path(target.mid(8)), outside.filePath(QStringLiteral("lnk"))));
            // lnk leads to Organization/maps, so the system resolves lnk/.. to Organization and
            // the path reaches the user store. Read as text, the same path would stay in the
            // outside folder.
            path = outside.filePath(QStringLiteral("lnk/../userinfo.xml"));
        }
        // The part after the colon: "folder:bin" gives "bin", and "data" gives an empty string.
        const QString named = refusal.section(QLatin1Char(':'), 1);
        const QString namedPath =
            QDir::toNativeSeparators(named == QLatin1String("device") ? path : tree.Path(named));
        const QString reason = refusal == QLatin1String("data") ? Translate(kDataFolderTargetKey)
                               : refusal.startsWith(QLatin1String("folder:"))
                                   ? Translate(kProgramFolderTargetKey).arg(namedPath)
                                   : Translate(kNotAFileTargetKey).arg(namedPath);
        CDevicesWidget page;
        BoxAnswerer boxes;
        QVERIFY(!page.ExportDevices(path));
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("Device.Failed to export device config file!\n") + reason});
        const auto bytes = [&](const char* name) {
            QFile f(tree.Path(QLatin1String(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(bytes("Organization/userinfo.xml"), users);
        QCOMPARE(bytes("Organization/Config.ini"), config);
        QVERIFY(!QFileInfo::exists(tree.Path(QStringLiteral("Organization/devices.xml"))));
        for (const char* file : {"bin/Zorvik", "bin/libMP4.so", "Language/Chinese.ini", "User/Config.ini"})
            QCOMPARE(bytes(file), program);
        struct stat pipe {};
        // lstat does not follow a link, so this shows the pipe itself is still a pipe and was not
        // replaced.
        QCOMPARE(::lstat(QFile::encodeName(tree.Path(QStringLiteral("out/fifo"))).constData(), &pipe), 0);
        QVERIFY(S_ISFIFO(pipe.st_mode));
        // Outside the program's folders the same page writes: elsewhere, or in a folder the operator
        // made in the tree.
        QVERIFY(page.ExportDevices(outside.filePath(QStringLiteral("elsewhere.xml"))));
        // A folder made in the tree belongs to no program folder, so the export writes there.
        tree.MakeDir(QStringLiteral("exports"));
        QVERIFY(page.ExportDevices(tree.Path(QStringLiteral("exports/list.xml"))));
    }

    // A device list chosen through links lands where the system puts it, not where the links' text
    // reads: here a link whose text names the data folder's user store by name, but leads out of it.
    void exportLandsWhereTheSystemPutsIt()
    {
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        const ScratchTree& tree = data.Tree();
        const QByteArray users = "<UserInfo><user name=\"admin\"/></UserInfo>\n";
        tree.Write(QStringLiteral("Organization/userinfo.xml"), users);
        QTemporaryDir outside;
        QVERIFY(QDir(outside.path()).mkpath(QStringLiteral("deep/dir")));
        QVERIFY(
            QFile::link(tree.Path(QStringLiteral("Organization")), outside.filePath(QStringLiteral("d"))));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("deep/dir")),
                            tree.Path(QStringLiteral("Organization/lnk2"))));
        QVERIFY(QFile::link(QStringLiteral("d/lnk2/../userinfo.xml"),
                            outside.filePath(QStringLiteral("list.xml"))));
        CDevicesWidget page;
        BoxAnswerer boxes;
        QVERIFY(page.ExportDevices(outside.filePath(QStringLiteral("list.xml"))));
        QFile store(tree.Path(QStringLiteral("Organization/userinfo.xml")));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), users);
        QFile written(outside.filePath(QStringLiteral("deep/userinfo.xml")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("<DeviceList>"));
    }

    // A device whose user and password are too long for the cipher is still exported, without its
    // password. The success message names it, and the icon is a warning.
    void exportNamesDevicesWhosePasswordCannotBeCarried()
    {
        DevicesFixture data;
        DevicesFixture::Spec s;
        s.name = "Long";
        const QByteArray user(60, 'u'), password(60, 'p');
        s.user = user.constData();
        s.password = password.constData();
        DevicesFixture::AddDevice(s);
        CDevicesWidget page;
        QTemporaryDir dir;
        BoxAnswerer boxes;
        QVERIFY(page.ExportDevices(dir.filePath(QStringLiteral("list.xml"))));
        QCOMPARE(boxes.texts, QStringList{"Device.Successfully exported device config filr!\n"
                                          "Device.Passwords too long to be exported: Long"});
        // Passwords left out are a warning.
        QCOMPARE(boxes.icons, QList<CInformation::Icon>{CInformation::Icon::Warning});
    }

    void dialogsRunTheFlowsAndCancelDoesNothing()
    {
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        EditsFrame frame;
        CDevicesWidget page;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("chosen.xml"));
        // Export: the path comes from the chooser behind the path field's button.
        SetFileChooser([&](QWidget*, const FileChooserRequest& request) {
            return request.kind == FileChooserRequest::SaveFile ? file : QString();
        });
        QString shown;
        // Runs on the modal dialog: picks the file through the path field's button, then backs up.
        WhenModal([&shown](QWidget* w) {
            shown = QString::fromLatin1(w->metaObject()->className());
            w->findChild<QPushButton*>(QStringLiteral("butFile"))->click();
            w->findChild<QPushButton*>(QStringLiteral("btnBackup"))->click();
        });
        {
            BoxAnswerer boxes;
            page.ui.btnBackup->click();
            QCOMPARE(boxes.texts, QStringList{"Device.Successfully exported device config filr!"});
        }
        // Restores the chooser before the next steps.
        SetFileChooser({});
        QCOMPARE(shown, QStringLiteral("CDeviceExport"));
        QVERIFY(QFile::exists(file));

        // Cancelled dialogs show nothing and change nothing.
        QFile::remove(file);
        // Cancelling the export dialog shows no message and writes no file.
        WhenModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
        {
            BoxAnswerer boxes;
            page.ui.btnBackup->click();
            QVERIFY(boxes.texts.isEmpty());
        }
        QVERIFY(!QFile::exists(file));
        // Cancelling the import dialog leaves the store with its one device.
        WhenModal([&shown](QWidget* w) {
            shown = QString::fromLatin1(w->metaObject()->className());
            w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        {
            BoxAnswerer boxes;
            page.ui.btnImport->click();
            QVERIFY(boxes.texts.isEmpty());
        }
        QCOMPARE(shown, QStringLiteral("CDeviceImport"));
        QCOMPARE(DevicesFixture::DeviceCount(), 1);
    }

    // Devices -> Import with no file chosen: the cancelled chooser says nothing and leaves the field
    // empty; Import then says how to choose a file (as the export does), nothing is read (no "cannot be
    // read" without a name) and the dialog stays open for the choice.
    void importWithoutAFileSaysHowToChooseOne()
    {
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        int asked = 0;
        SetFileChooser([&](QWidget*, const FileChooserRequest&) {
            ++asked;
            return QString(); // cancelled
        });
        // Restores the chooser however the test ends.
        const auto noChooser = qScopeGuard([] { SetFileChooser({}); });
        CDevicesWidget page;
        QStringList afterChooser;
        bool openAfterImport = false;
        BoxAnswerer boxes;
        WhenModal([&](QWidget* w) {
            auto* path = w->findChild<CFileLineEdit*>(QStringLiteral("lineLocalPath"));
            path->browseButton()->click();
            // Taken right after the cancelled chooser: no message yet.
            afterChooser = boxes.texts;
            QVERIFY(path->text().isEmpty());
            w->findChild<QPushButton*>(QStringLiteral("btnImport"))->click();
            // The dialog must still be shown after Import with no file chosen.
            openAfterImport = w->isVisible();
            w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        page.ui.btnImport->click();
        QCOMPARE(asked, 1);
        QCOMPARE(afterChooser, QStringList());
        QCOMPARE(boxes.texts, QStringList{Translate(
                                  TEXT_KEY("Device.No file is chosen: choose one with the button at the end "
                                           "of the path field."))});
        QVERIFY(openAfterImport);
        QVERIFY(!page.IsImporting());
        QVERIFY(!page.findChild<QProgressBar*>(QStringLiteral("barProgress")));
        QCOMPARE(DevicesFixture::DeviceCount(), 1);
    }

    // The export's chooser names an XML file: the proposed "device" taken as it stands is written as
    // "device.xml", which the import's chooser lists.
    void exportChooserNamesAnXmlFile()
    {
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        QTemporaryDir outside;
        SetFileChooser([&](QWidget*, const FileChooserRequest& r) {
            // Takes the proposed name as it stands: the start path's file name, "device", placed
            // in the outside folder.
            return outside.filePath(QFileInfo(r.startPath).fileName());
        });
        const auto noChooser = qScopeGuard([] { SetFileChooser({}); });
        CDevicesWidget page;
        QString field;
        WhenModal([&](QWidget* w) {
            w->findChild<QPushButton*>(QStringLiteral("butFile"))->click();
            field = w->findChild<QLineEdit*>(QStringLiteral("lineLocalPath"))->text();
            w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        page.ui.btnBackup->click();
        // The field ends in .xml although the chooser gave "device" without it.
        QCOMPARE(field, outside.filePath(QStringLiteral("device.xml")));
    }

    // Devices -> Backup as the operator meets it: the chooser opens where the operator can write (a
    // folder outside the program's, the name "device" proposed); Back up without a file says only how
    // to choose one, and a file the export refuses (the data folder's, the program folder's) says why;
    // after each the dialog stays open, and the next choice writes the list and closes it.
    void exportDialogStaysOpenAfterARefusal()
    {
        DevicesFixture data;
        DevicesFixture::AddDevice("10.0.0.1");
        const ScratchTree& tree = data.Tree();
        tree.MakeDir(QStringLiteral("bin"));
        QTemporaryDir outside;
        const QString written = outside.filePath(QStringLiteral("list.xml"));
        // The answers come in order: a file in the data folder, one in the program's bin folder,
        // then one outside. Each of the three choices is used once.
        QStringList answers{tree.Path(QStringLiteral("Organization/list.xml")),
                            tree.Path(QStringLiteral("bin/list.xml")), written};
        QList<FileChooserRequest> asked;
        SetFileChooser([&](QWidget*, const FileChooserRequest& r) {
            asked << r;
            return answers.takeFirst();
        });
        const auto noChooser = qScopeGuard([] { SetFileChooser({}); });
        CDevicesWidget page;
        QList<bool> openAfter; // the dialog still shown after each Back up
        WhenModal([&](QWidget* w) {
            auto* backup = w->findChild<QPushButton*>(QStringLiteral("btnBackup"));
            auto* file = w->findChild<QPushButton*>(QStringLiteral("butFile"));
            // The first Back up, with no file chosen yet, only shows the hint.
            backup->click();
            openAfter << w->isVisible();
            // At most three more tries, stopping once the dialog closes.
            for (int i = 0; i < 3 && w->isVisible(); ++i) {
                file->click();
                backup->click();
                openAfter << w->isVisible();
            }
            if (w->isVisible())
                w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        BoxAnswerer boxes;
        page.ui.btnBackup->click();
        const QString failed = Translate("Device.Failed to export device config file!") + QLatin1Char('\n');
        QCOMPARE(
            boxes.texts,
            (QStringList{Translate(TEXT_KEY("Device.No file is chosen: choose one with the button at the end "
                                            "of the path field.")),
                         failed + Translate(kDataFolderTargetKey),
                         failed + Translate(kProgramFolderTargetKey)
                                      .arg(QDir::toNativeSeparators(tree.Path(QStringLiteral("bin")))),
                         Translate("Device.Successfully exported device config filr!")}));
        // The dialog stays open after the hint and after both refusals, and closes after the
        // write.
        QCOMPARE(openAfter, (QList<bool>{true, true, true, false}));
        QVERIFY(QFile::exists(written));
        QVERIFY(!asked.isEmpty());
        // The chooser must start in an existing folder given by an absolute path, outside every
        // program folder, with the name "device" proposed.
        const QFileInfo start(asked.first().startPath);
        QVERIFY2(start.isAbsolute() && start.dir().exists() &&
                     ProgramFolderOf(start.absolutePath()).isEmpty(),
                 qPrintable(asked.first().startPath));
        QCOMPARE(start.fileName(), QStringLiteral("device"));
    }
};

// The pages are shown on screen, so the test needs a full GUI application.
QTEST_MAIN(TstDevicesPage)
#include "tst_devicespage.moc"
