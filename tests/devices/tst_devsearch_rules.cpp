// The search dialogs' rules without widgets: the network settings checks and what they write, the
// group list of the login information, the count of a search's answers, the rows of the stored
// results, the bulk add and the login record of a network change.
#include <QtTest>
#include <cstring>

#include "CAppContext.h"
#include "CDataManager.h"
#include "DeviceAddRules.h"
#include "DeviceSearchRules.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "LoginInfoRules.h"
#include "NetSettingsRules.h"
#include "ScratchData.h"

namespace {

const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="3" OrgID="0" OrgName="North" OrgType="1">
            <Org ID="7" OrgID="3" OrgName="Gate" OrgType="1"/>
        </Org>
        <Org ID="5" OrgID="0" OrgName="South" OrgType="1"/>
    </Org>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" DevName="Known" bIp="0" Adress="10.0.0.1" Port="8000" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="2" OrgID="0"/>
</DeviceInfo>
)";

// Builds a search result with the address doubling as the device name and the user name set to
// admin.
SEARCH_DEVICE_INFO Result(const char* address, int port, int fac, int type, const char* mac)
{
    SEARCH_DEVICE_INFO r;
    // Zeroing keeps every text field terminated and every field left unset at 0.
    std::memset(&r, 0, sizeof r);
    CopyUtf8Field(r.szDevIP, address);
    CopyUtf8Field(r.szDevName, address);
    CopyUtf8Field(r.szMac, mac);
    CopyUtf8Field(r.szUserName, "admin");
    r.nPort = port;
    r.devcFac = fac;
    r.devcType = type;
    return r;
}

// Refuses the devices of one address, keeps the others.
class RecordingFrame : public IMainFrame {
public:
    RecordingFrame() : m_port(this) {}
    int AddDevice(DEVICE_INFO device) override
    {
        // A refused address returns -1 and records nothing, so only the accepted adds reach added.
        if (FieldEquals(device.szDevIP, refused.constData()))
            return -1;
        added.push_back(device);
        return 0;
    }
    // These tests only add devices, so every other edit just fails.
    int ModifyDevice(DEVICE_INFO) override { return -1; }
    void DelDevice(DEVICE_INFO) override {}
    int AddGroupOrg(ORG_INFO*) override { return -1; }
    int EditGroupOrg(ORG_INFO) override { return -1; }
    int DelGroupOrg(ORG_INFO) override { return -1; }
    void ShowRemoteConfigure(int) override {}

    QByteArray refused;
    // Devices in the order AddDevice accepted them.
    std::vector<DEVICE_INFO> added;

private:
    LogicPort<IMainFrame>::Registration m_port;
};

// Drains the application's GUI message queue: PopGuiMessage returns 0 while it hands over a
// message, and each message taken is gone whether or not it is kept. Only log notices that are
// operations with a time set are kept, as their texts in queue order.
QStringList OperationLogTexts()
{
    QStringList texts;
    Inner_Msg_t msg;
    while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0) {
        const LogRecordNotice n = LogRecordNotice::Unpack(msg);
        if (msg.id == MSG_GUI_LOG && n.IsOperation() && n.time > 0)
            texts << n.text;
    }
    return texts;
}

} // namespace

class TestDevSearchRules : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts from a fresh scratch folder holding kDataXml and a data manager loaded
        // from it.
        m_scratch = std::make_unique<ScratchTree>();
        QVERIFY(LoadScratchData(*m_scratch, kDataXml));
        OperationLogTexts(); // drop what earlier tests left
    }
    void cleanup()
    {
        // The data manager singleton goes first so the next init loads a new one; the scratch
        // folder is removed after it.
        CDataManager::DestroyInstance();
        m_scratch.reset();
    }

    // Each row gives the field the check reports and the text key of its message, or kNoField and
    // an empty key when the input passes.
    void netSettingsChecks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("key");
        using NR = NetSettingsRules::Field;
        const QString ip = "192.168.1.20", mask = "255.255.255.0", gw = "192.168.1.1";
        // With everything empty, the address is reported, and it is still reported when only the
        // port is empty as well, so the address is checked before the other fields.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "" << int(NR::kAddressField) << "Device.IP name can not be empty!";
        QTest::newRow("address and port empty")
            << "" << mask << gw << "" << int(NR::kAddressField) << "Device.IP name can not be empty!";
        QTest::newRow("mask empty") << ip << "" << gw << "80" << int(NR::kMaskField)
                                    << "Device.SubMask name can not be empty!";
        QTest::newRow("gateway empty")
            << ip << mask << ""
            << "80" << int(NR::kGatewayField) << "Device.GateWay name can not be empty!";
        QTest::newRow("port empty") << ip << mask << gw << "" << int(NR::kPortField)
                                    << "Device.Port can not be empty!";
        // A single blank is not empty, so it passes the emptiness check and fails as an invalid
        // address.
        QTest::newRow("blank address") << " " << mask << gw << "80" << int(NR::kAddressField)
                                       << "Device.Please input a valid IP address!";
        QTest::newRow("octet above 255") << "10.0.0.300" << mask << gw << "80" << int(NR::kAddressField)
                                         << "Device.Please input a valid IP address!";
        QTest::newRow("three parts") << "10.0.0" << mask << gw << "80" << int(NR::kAddressField)
                                     << "Device.Please input a valid IP address!";
        QTest::newRow("empty part") << "10..0.1" << mask << gw << "80" << int(NR::kAddressField)
                                    << "Device.Please input a valid IP address!";
        QTest::newRow("mask octet above 255") << ip << "255.255.256.0" << gw << "80" << int(NR::kMaskField)
                                              << "Device.Please input a valid subnet mask!";
        QTest::newRow("gateway letters")
            << ip << mask << "a.b.c.d"
            << "80" << int(NR::kGatewayField) << "Device.Please input a valid gateway!";
        QTest::newRow("port with letter") << ip << mask << gw << "8000x" << int(NR::kPortField)
                                          << "Device.Please input a port from 1 to 65535!";
        // Ports outside 1 to 65535 are refused: 0, 65536 and -1 here.
        QTest::newRow("port 0") << ip << mask << gw << "0" << int(NR::kPortField)
                                << "Device.Please input a port from 1 to 65535!";
        QTest::newRow("port 65536") << ip << mask << gw << "65536" << int(NR::kPortField)
                                    << "Device.Please input a port from 1 to 65535!";
        QTest::newRow("negative port") << ip << mask << gw << "-1" << int(NR::kPortField)
                                       << "Device.Please input a port from 1 to 65535!";
        QTest::newRow("valid, port 1") << ip << mask << gw << "1" << int(NR::kNoField) << "";
        QTest::newRow("valid, port 65535") << "0.0.0.0"
                                           << "255.255.255.255" << gw << "65535" << int(NR::kNoField) << "";
    }
    void netSettingsChecks()
    {
        QFETCH(QString, address);
        QFETCH(QString, mask);
        QFETCH(QString, gateway);
        QFETCH(QString, port);
        QFETCH(int, field);
        QFETCH(QString, key);
        const NetSettingsRules::Input in{address, mask, gateway, port};
        const NetSettingsRules::Problem problem = NetSettingsRules::Check(in);
        QCOMPARE(int(problem.field), field);
        QCOMPARE(QString::fromLatin1(problem.key), key);

        VG_CONFIG_NET_COMMON block;
        // The block is filled with 0xAB first; Apply reports success just when Check found no
        // problem.
        std::memset(&block, 0xAB, sizeof block);
        QCOMPARE(NetSettingsRules::Apply(in, &block), field == NetSettingsRules::kNoField);
    }

    // Ok writes the address, mask, gateway and port; every other byte goes back as the device sent it.
    void applyKeepsTheOtherBytes()
    {
        VG_CONFIG_NET_COMMON block;
        std::memset(&block, 0xAB, sizeof block);
        // The copy keeps the untouched bytes for comparison after Apply.
        const VG_CONFIG_NET_COMMON before = block;
        QVERIFY(NetSettingsRules::Apply({"10.1.2.3", "255.255.0.0", "10.1.0.254", "8080"}, &block));
        const uint8_t ip[4] = {10, 1, 2, 3}, mask[4] = {255, 255, 0, 0}, gw[4] = {10, 1, 0, 254};
        QCOMPARE(std::memcmp(block.byIPv4, ip, 4), 0);
        QCOMPARE(std::memcmp(block.byMask, mask, 4), 0);
        QCOMPARE(std::memcmp(block.byGateway, gw, 4), 0);
        QCOMPARE(block.nPort, 8080);
        const auto* a = reinterpret_cast<const uint8_t*>(&block);
        const auto* b = reinterpret_cast<const uint8_t*>(&before);
        for (size_t i = 0; i < sizeof block; ++i) {
            // The test expects the address, mask and gateway at offsets 64 to 75 and the port at
            // 80 to 83; every other byte must still be 0xAB.
            const bool edited = (i >= 64 && i < 76) || (i >= 80 && i < 84);
            if (!edited)
                QVERIFY2(a[i] == b[i], qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        }
    }

    void groupListIsDepthFirst()
    {
        QStringList names;
        QList<int> ids;
        // Starting at group 0, each group is followed by its subgroups before its siblings: Root
        // 0, North 3, Gate 7 under North, then South 5.
        for (const LoginInfoRules::GroupItem& g : LoginInfoRules::GroupItems(0)) {
            names << g.name;
            ids << g.id;
        }
        QCOMPARE(ids, (QList<int>{0, 3, 7, 5}));
        QCOMPARE(names, (QStringList{"Root", "North", "Gate", "South"}));
        // A group ID that is not in the tree yields no items.
        QVERIFY(LoginInfoRules::GroupItems(99).empty());
    }

    // One rule for the two dialogs that store a device's user name: the LAN search's login
    // information refuses what Add Device refuses, and its bulk add stores what Add Device stores.
    void userNameCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << QString();
        // A tab and the ideographic space U+3000 count as blanks, so this name is refused like an
        // all-blank one.
        QTest::newRow("tab and ideographic space") << (QStringLiteral("\t") + QChar(0x3000)) << QString();
        QTest::newRow("name") << QStringLiteral("admin") << QStringLiteral("admin");
        // The stored name has its outer blanks removed and each inner run of blanks reduced to
        // one, so " ad  min " becomes "ad min".
        QTest::newRow("outer and inner blanks") << QStringLiteral(" ad  min ") << QStringLiteral("ad min");
    }
    void userNameCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const bool refused = stored.isEmpty();
        DeviceAddRules::FormInput form;
        form.name = QStringLiteral("Gate");
        form.address = QStringLiteral("10.0.0.9");
        form.port = QStringLiteral("8000");
        form.userName = typed;
        // The Add Device form reports the user-name hint exactly when the login information check
        // refuses the name.
        QCOMPARE(DeviceAddRules::Check(form, false).hint == DeviceAddRules::kHintUserName, refused);
        const char* hint = LoginInfoRules::CheckUserName(typed);
        QCOMPARE(QString::fromLatin1(hint),
                 refused ? QStringLiteral("Device.Please input a user name!") : QString());

        CDataManager::GetInstance()->AddSearchResult(Result("10.0.0.9", 8000, 0, 4, "mac-9"));
        RecordingFrame frame;
        // One ticked row at table row 0, stored under family 0; a refused name adds no row and
        // leaves the frame's list empty.
        const auto added = DeviceSearchRules::AddTicked({{0, "10.0.0.9"}}, typed, QString(), 0, &frame);
        QCOMPARE(added.rows.size(), refused ? size_t(0) : size_t(1));
        if (refused)
            return;
        DEVICE_INFO record;
        // The Add Device record is filled from the same form so both paths can be compared on the
        // stored name.
        DeviceAddRules::FillRecord(&record, form, false);
        QCOMPARE(FieldString(frame.added.at(0).szUserName), stored.toStdString());
        QCOMPARE(FieldString(record.szUserName), stored.toStdString());
    }

    // The search ends when the announced answers have come, failed ones and unknown families too.
    void searchProgress()
    {
        // show is the family the notice should show, or -1 for none, and finished tells whether
        // the search ends with that notice.
        struct Step {
            SearchResultNotice notice;
            int show;
            bool finished;
        };
        // Second case: 2 answers are announced, the family 0 answer shows 0, and the failed answer
        // (first value -1) ends the search. Third: one announced answer from family 17 ends it
        // without showing anything. Fourth: families 16 and 0 are each shown.
        const std::vector<std::vector<Step>> cases = {
            {{{0, 0, -1}, -1, true}},                                                 // none announced
            {{{0, 2, -1}, -1, false}, {{0, 3, 0}, 0, false}, {{-1, 0, 5}, -1, true}}, // one failed
            {{{0, 1, -1}, -1, false}, {{0, 2, 17}, -1, true}},                        // family 17
            {{{0, 2, -1}, -1, false}, {{0, 1, 16}, 16, false}, {{0, 1, 0}, 0, true}}, // 16 is shown
        };
        for (size_t c = 0; c < cases.size(); ++c) {
            DeviceSearchRules::SearchProgress progress;
            // Each case begins with a fresh progress that is started before its notices.
            progress.Start();
            for (size_t s = 0; s < cases[c].size(); ++s) {
                // -2 matches no expected value, so a step where OnNotice leaves show unwritten
                // fails.
                int show = -2;
                const bool finished = progress.OnNotice(cases[c][s].notice, &show);
                const QByteArray where = QByteArray::number(int(c)) + "/" + QByteArray::number(int(s));
                QVERIFY2(show == cases[c][s].show, where.constData());
                QVERIFY2(finished == cases[c][s].finished, where.constData());
            }
        }
    }

    // Rows of a family: not in the device list, not yet in the table, a device found twice once.
    void resultRows()
    {
        CDataManager* mgr = CDataManager::GetInstance();
        MODEL_INFO quen;
        CopyUtf8Field(quen.szInfo, "Quen");
        // Family 0 gets a model entry named Quen; family 11 has none, and its rows fall back to
        // the key Device.Quen.
        mgr->SetModelInfo(0, quen);
        mgr->AddSearchResult(Result("10.0.0.1", 8000, 0, 2, "mac-known")); // in the device list
        mgr->AddSearchResult(Result("10.0.0.9", 8000, 0, 4, "mac-9"));
        mgr->AddSearchResult(Result("10.0.0.10", 37777, 0, 9, "mac-10"));
        // The same address as the listed device, but on port 9000, so it is not the listed device.
        mgr->AddSearchResult(Result("10.0.0.1", 9000, 11, 2, "mac-other-port")); // another port: listed
        // Same address, port and MAC as the family 0 result, so it counts as the same device found
        // twice.
        mgr->AddSearchResult(Result("10.0.0.9", 8000, 11, 4, "mac-9"));
        mgr->AddSearchResult(Result("10.0.0.12", 80, 11, 2, "mac-12"));

        QSet<QString> shown;
        // shown is shared across calls: each row returned is added to it, so later calls skip
        // those devices.
        const auto family0 = DeviceSearchRules::NewResultRows(0, &shown);
        QCOMPARE(int(family0.size()), 2);
        QCOMPARE(family0[0].address, QStringLiteral("10.0.0.9"));
        QCOMPARE(family0[0].modelKey, QStringLiteral("Quen"));
        QCOMPARE(QString::fromLatin1(family0[0].typeKey), QStringLiteral("Device.NVR"));
        QCOMPARE(family0[0].mac, QStringLiteral("mac-9"));
        QCOMPARE(family0[0].port, 8000);
        QCOMPARE(family0[1].address, QStringLiteral("10.0.0.10"));
        // Type 4 gives the NVR key, while type 9 is not a known type and gets the DVR key.
        QCOMPARE(QString::fromLatin1(family0[1].typeKey), QStringLiteral("Device.DVR")); // unknown type
        QCOMPARE(family0[1].port, 37777);

        const auto family11 = DeviceSearchRules::NewResultRows(11, &shown);
        QStringList addresses;
        for (const auto& row : family11)
            addresses << row.address;
        QCOMPARE(addresses, (QStringList{"10.0.0.1", "10.0.0.12"}));
        QCOMPARE(family11[1].modelKey, QStringLiteral("Device.Quen")); // no model entry for 11
        // Asking again with the same set returns nothing, since all of family 11 is already shown.
        QVERIFY(DeviceSearchRules::NewResultRows(11, &shown).empty());
    }

    // The bulk add stores from the last ticked row up, with the typed credentials and group, skips
    // rows no longer stored and devices the store refuses, and logs each stored one.
    void bulkAdd()
    {
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->AddSearchResult(Result("10.0.0.9", 8000, 0, 4, "mac-9"));
        mgr->AddSearchResult(Result("10.0.0.10", 8001, 0, 2, "mac-10"));
        mgr->AddSearchResult(Result("10.0.0.11", 8002, 0, 1, "mac-11"));
        RecordingFrame frame;
        frame.refused = "10.0.0.10";
        const std::vector<DeviceSearchRules::TickedRow> ticked = {
            {0, "10.0.0.9"}, {2, "10.0.0.10"}, {3, "10.0.0.99"}, {5, "10.0.0.11"}};
        // Any one of the ticked addresses still being stored is enough for true.
        QVERIFY(DeviceSearchRules::AnyStillStored(ticked));
        // 62 bytes, then a 3-byte character that does not fit the 64-byte field with its zero.
        const QString longName = QString(62, QLatin1Char('u')) + QChar(0x4E2D);
        // The password is stored as typed, outer and inner blanks included.
        const QString password = QStringLiteral("  pass  word ");
        const auto added = DeviceSearchRules::AddTicked(ticked, longName, password, 7, &frame);
        // Rows are walked from the last up: row 5 is stored, row 3 has no result, row 2 is refused
        // by the frame, and row 0 is stored, giving {5, 0}.
        QCOMPARE(added.rows, (std::vector<int>{5, 0}));
        QCOMPARE(int(frame.added.size()), 2);
        const DEVICE_INFO& first = frame.added[0];
        QCOMPARE(FieldString(first.szDevIP), std::string("10.0.0.11"));
        QCOMPARE(first.dwPort, 8002);
        QCOMPARE(first.devcType, 1);
        QCOMPARE(first.devcFac, 0);
        // Every added device connects by IP, takes the group passed in (7), and leaves the ID at
        // 0.
        QCOMPARE(first.Model, int(CONNECT_IP));
        QCOMPARE(FieldString(first.szMac), std::string("mac-11"));
        QCOMPARE(first.nOrgID, 7);
        QCOMPARE(first.nDevID, 0);
        // The name is cut to the 62 letters because the 3-byte character and its terminating zero
        // would not fit the field.
        QCOMPARE(FieldString(first.szUserName), std::string(62, 'u'));
        QCOMPARE(QString::fromStdString(FieldString(first.szPassWord)), password);
        QCOMPARE(FieldString(frame.added[1].szDevIP), std::string("10.0.0.9"));
        // One log text per stored device, in the order they were stored; the refused device gets
        // none.
        QCOMPARE(OperationLogTexts(),
                 (QStringList{"Device.Add device,Ip:10.0.0.11", "Device.Add device,Ip:10.0.0.9"}));

        mgr->ClearSearchResults();
        QVERIFY(!DeviceSearchRules::AnyStillStored(ticked));
        // Once the results are cleared, no ticked address is still stored, so the add stores
        // nothing.
        QVERIFY(DeviceSearchRules::AddTicked(ticked, "admin", "", 0, &frame).rows.empty());
    }

    // The notice after a bulk add says how many were added and why the others stay ticked.
    void addedNotice_data()
    {
        QTest::addColumn<int>("ticked");
        // taken is how many of the ticked rows one add takes, at most 499; stored is how many of
        // those went into the store.
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("text");
        const QString limit =
            QStringLiteral("Device.An add takes at most 499: click Add again for the 101 still ticked.");
        QTest::newRow("all added") << 3 << 3 << 3
                                   << "Device.These selected devices have been added successfully.";
        // 600 ticked with 499 taken leaves 600 − 499 = 101 still ticked, which the limit sentence
        // names.
        QTest::newRow("499 of 600: the add's limit")
            << 600 << 499 << 499 << "Device.Added 499 of 600 ticked devices. " + limit;
        // The refusal sentence counts taken minus stored: 499 − 497 = 2.
        QTest::newRow("limit and refusals") << 600 << 499 << 497
                                            << "Device.Added 497 of 600 ticked devices. " + limit +
                                                   " Device.2 were refused or are gone from the search.";
        // With nothing stored, only the refusal sentence follows the count: 2 − 0 = 2.
        QTest::newRow("none stored")
            << 2 << 2 << 0
            << "Device.Added 0 of 2 ticked devices. Device.2 were refused or are gone "
               "from the search.";
    }
    void addedNotice()
    {
        QFETCH(int, ticked);
        QFETCH(int, taken);
        QFETCH(int, stored);
        QFETCH(QString, text);
        QCOMPARE(DeviceSearchRules::AddedNotice(ticked, taken, stored), text);
    }

    void overNetLogin()
    {
        const SEARCH_DEVICE_INFO result = Result("192.168.1.64", 8000, 10, 2, "mac");
        // The login record takes the first argument as nValue4, leaves nValue0 at 0, and takes the
        // family from the result's devcFac (10) along with its address and port. The credentials
        // are copied as given, the blank in the password included.
        const LOGININFO login = DeviceSearchRules::OverNetLogin(4, result, "admin", "pa ss");
        QCOMPARE(login.nValue0, 0);
        QCOMPARE(login.nValue4, 4);
        QCOMPARE(login.nFamilyKey, 10);
        QCOMPARE(FieldString(login.szAddress), std::string("192.168.1.64"));
        QCOMPARE(login.nPort, 8000);
        QCOMPARE(FieldString(login.szUserName), std::string("admin"));
        QCOMPARE(FieldString(login.szPassWord), std::string("pa ss"));
    }

private:
    std::unique_ptr<ScratchTree> m_scratch;
};

QTEST_MAIN(TestDevSearchRules)
#include "tst_devsearch_rules.moc"
