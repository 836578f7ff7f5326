// data.xml and its store: the file layout (attribute sets and order, unsigned numbers, no root
// element), the reading rules, the first-run document, the element operations, damaged files, and
// the saver's timing, stepped by hand.
#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include "CInitLanguage.h"
#include "DataTestUtil.h"
#include "ScratchTree.h"
#include "XMLDeviceInfo.h"

using Strings = std::vector<std::string>;

namespace {

std::vector<int> OrgIdsInFile(const tinyxml2::XMLElement* parent)
{
    std::vector<int> ids;
    for (auto* e = parent ? parent->FirstChildElement("Org") : nullptr; e; e = e->NextSiblingElement("Org"))
        ids.push_back(e->IntAttribute("ID"));
    return ids;
}

} // namespace

class TstDataXml : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;
    QString path;

    void WriteDataXml(const QByteArray& bytes)
    {
        tree->Write(QStringLiteral("Organization/data.xml"), bytes);
    }

private slots:
    void init()
    {
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
        path = tree->Path(QStringLiteral("Organization/data.xml"));
    }
    void cleanup() { delete tree; }

    // A device, a group and a placed channel go to the file with exactly the element and attribute
    // layout, in writing order, and come back field by field; -1 ids print as 4294967295.
    void roundTrip()
    {
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), int(XMLDeviceInfo::kFileError)); // no file yet: an empty document
        ORG_INFO group;
        group.nParentID = -1;
        std::strcpy(group.szOrgName, "Lobby & \"Gate\" <1>");
        group.nOrgType = 1;
        const int groupId = store.AddOrg(&group);
        QCOMPARE(groupId, 1);

        DEVICE_INFO dev = MakeDevice("cam.example.net", -1, -1, CONNECT_DOMAIN, "AA:BB");
        std::strcpy(dev.szDevName, "Hof Süd");
        dev.nDigitChannel = 2;
        dev.nAlarmInChannel = 3;
        dev.devcFac = 7;
        dev.devcType = 4;
        dev.nDevID = -1;       // a kept id
        dev.lLoginHandle = 99; // not stored
        QCOMPARE(store.AddDevice(&dev), -1);
        DEVICE_INFO second = MakeDevice("10.1.1.1", 8000);
        QCOMPARE(store.AddDevice(&second), 2);
        QCOMPARE(store.AddVideo(VIDEO_CHANNEL{-1, groupId, 3}, nullptr, false), 0);
        QCOMPARE(store.Save(), 0);

        ParsedXml xml(path);
        QCOMPARE(xml.doc.ErrorID(), tinyxml2::XML_SUCCESS);
        QVERIFY(xml.doc.FirstChild()->ToDeclaration());
        QVERIFY(QByteArray(xml.doc.FirstChild()->Value()).contains("encoding=\"UTF-8\""));
        QCOMPARE(xml.Top("GlobalID")->Attribute("ID"), "3");
        const tinyxml2::XMLElement* device = xml.Top("DeviceInfo")->FirstChildElement("Device");
        QCOMPARE(AttributeNames(device),
                 (Strings{"ID", "bIp", "MAC", "DevName", "Adress", "Port", "UserName", "PassWord",
                          "TotalChannel", "DigitChannel", "AlarmChannel", "DevFac", "DevType", "OrgID"}));
        QCOMPARE(device->Attribute("ID"), "4294967295");
        QCOMPARE(device->Attribute("Port"), "4294967295");
        QCOMPARE(device->Attribute("OrgID"), "4294967295");
        QCOMPARE(device->Attribute("bIp"), "1");
        QCOMPARE(device->Attribute("DevName"), "Hof Süd");
        const tinyxml2::XMLElement* org = xml.Top("OrgInfo")->FirstChildElement("Org");
        QCOMPARE(AttributeNames(org), (Strings{"ID", "OrgID", "OrgName", "OrgType"}));
        QCOMPARE(org->Attribute("OrgID"), "4294967295");
        QCOMPARE(org->Attribute("OrgName"), "Lobby & \"Gate\" <1>");
        const tinyxml2::XMLElement* video = xml.Top("VideoChannelInfo")->FirstChildElement("Video");
        QCOMPARE(AttributeNames(video), (Strings{"ID", "ChannelNo", "OrgID"}));
        QCOMPARE(video->Attribute("ID"), "4294967295");

        XMLDeviceInfo back;
        QCOMPARE(back.Load(path), 0);
        DEVICE_INFO read;
        QCOMPARE(back.GetFirstDevice(&read), 0);
        QCOMPARE(read.nDevID, -1);
        QCOMPARE(read.dwPort, -1);
        QCOMPARE(read.nOrgID, -1);
        QCOMPARE(read.Model, int(CONNECT_DOMAIN));
        QCOMPARE(read.szDevIP, "cam.example.net");
        QCOMPARE(read.szDevName, "Hof Süd");
        QCOMPARE(read.szMac, "AA:BB");
        QCOMPARE(read.szUserName, "admin");
        QCOMPARE(read.szPassWord, "secret");
        QCOMPARE(read.nTotalChannel, 4);
        QCOMPARE(read.nDigitChannel, 2);
        QCOMPARE(read.nAlarmInChannel, 3);
        QCOMPARE(read.devcFac, 7);
        QCOMPARE(read.devcType, 4);
        QCOMPARE(read.lLoginHandle, 0);
        QCOMPARE(back.GetNextDevice(&read), 0);
        QCOMPARE(read.nDevID, 2);
        QCOMPARE(back.GetNextDevice(&read), -1);
        ORG_INFO readOrg;
        QCOMPARE(back.GetFirstOrg(&readOrg), 0);
        QCOMPARE(readOrg.nParentID, -1);
        QCOMPARE(readOrg.szOrgName, "Lobby & \"Gate\" <1>");
        QCOMPARE(readOrg.nOrgType, 1);
        VIDEO_CHANNEL readVideo;
        QCOMPARE(back.GetFirstVideo(&readVideo), 0);
        QVERIFY(readVideo == (VIDEO_CHANNEL{-1, groupId, 3}));
        int next = 0;
        QCOMPARE(back.ReadGlobalId(&next), 0);
        QCOMPARE(next, 3);
    }

    // A rewrite keeps the attributes' places; the writer bounds texts that fill their whole field.
    void rewriteKeepsOrder()
    {
        WriteDataXml(
            R"(<DeviceInfo><Device OrgID="0" ID="4" Port="1" bIp="0" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0"/></DeviceInfo>)");
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        DEVICE_INFO dev = MakeDevice("10.0.0.9", 81);
        std::memset(dev.szDevName, 'n', sizeof dev.szDevName); // no terminating zero
        QVERIFY(store.ModifyDevice(4, dev));
        QVERIFY(!store.ModifyDevice(5, dev));
        ParsedXml xml(path);
        const auto* device = xml.Top("DeviceInfo")->FirstChildElement("Device");
        const Strings names = AttributeNames(device);
        QCOMPARE(names.front(), std::string("OrgID"));
        QCOMPARE(names.size(), size_t(14));
        QCOMPARE(std::strlen(device->Attribute("DevName")), size_t(64));
        QCOMPARE(device->Attribute("Adress"), "10.0.0.9");
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("org");
        QTest::addColumn<QByteArray>("name");
        const QByteArray counts =
            R"(TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0")";
        QTest::newRow("texts may be absent")
            << R"(<Device ID="1" bIp="0" Port="80" OrgID="2" )" + counts + "/>" << 0 << 80 << 2
            << QByteArray();
        QTest::newRow("missing Port fails but fills the rest")
            << R"(<Device ID="1" bIp="0" DevName="x" OrgID="2" )" + counts + "/>" << -401 << 0 << 2
            << QByteArray("x");
        QTest::newRow("numbers read like atol")
            << R"(<Device ID="1" bIp="0" Port=" 81abc" OrgID="-3" )" + counts + "/>" << 0 << 81 << -3
            << QByteArray();
        QTest::newRow("no digits read as 0")
            << R"(<Device ID="1" bIp="0" Port="port" OrgID="" )" + counts + "/>" << 0 << 0 << 0
            << QByteArray();
        QTest::newRow("unsigned 32-bit reads back negative")
            << R"(<Device ID="1" bIp="0" Port="4294967295" OrgID="4294967294" )" + counts + "/>" << 0 << -1
            << -2 << QByteArray();
        // 31 two-byte characters and one more: 64 bytes do not fit 63, and the cut may not split one.
        QTest::newRow("long text cut at a character boundary")
            << "<Device ID=\"1\" bIp=\"0\" Port=\"1\" OrgID=\"0\" DevName=\"" +
                   QString(32, QChar(0xE9)).toUtf8() + "\" " + counts + "/>"
            << 0 << 1 << 0 << QString(31, QChar(0xE9)).toUtf8();
    }
    void readingRules()
    {
        QFETCH(QByteArray, device);
        QFETCH(int, result);
        QFETCH(int, port);
        QFETCH(int, org);
        QFETCH(QByteArray, name);
        tinyxml2::XMLDocument doc;
        QCOMPARE(doc.Parse(device.constData()), tinyxml2::XML_SUCCESS);
        DEVICE_INFO read;
        QCOMPARE(XMLDeviceInfo::ReadDevice(doc.FirstChildElement(), &read), result);
        QCOMPARE(read.dwPort, port);
        QCOMPARE(read.nOrgID, org);
        QCOMPARE(QByteArray(read.szDevName), name);

        // The walk still yields a record whose read failed.
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText("<DeviceInfo>" + device + "</DeviceInfo>"), 0);
        QCOMPARE(store.GetFirstDevice(&read), 0);
    }

    // Top-level elements in any order and no root; an Org without OrgType reads as type 0.
    void anyTopLevelOrder()
    {
        XMLDeviceInfo store;
        QCOMPARE(
            store.LoadText(R"(<VideoChannelInfo><Video ID="1" ChannelNo="2" OrgID="0"/></VideoChannelInfo>
<DeviceInfo><Device ID="1" bIp="0" Port="1" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0" OrgID="0"/></DeviceInfo>
<GlobalID ID="9"/>
<OrgInfo><Org ID="0" OrgID="0" OrgName="R"/></OrgInfo>)"),
            0);
        ORG_INFO org;
        org.nOrgType = 5;
        QCOMPARE(store.GetFirstOrg(&org), 0);
        QCOMPARE(org.nOrgType, 0);
        DEVICE_INFO dev;
        QCOMPARE(store.GetFirstDevice(&dev), 0);
        VIDEO_CHANNEL video;
        QCOMPARE(store.GetFirstVideo(&video), 0);
        QCOMPARE(video.nChannel, 2);
        int next = 0;
        QCOMPARE(store.ReadGlobalId(&next), 0);
        QCOMPARE(next, 9);
    }

    // A GlobalID behind the ids in the file does not hand out a used id.
    void idCounterPassesUsedIds()
    {
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText(kSampleDataXml), 0);
        int next = 0;
        QCOMPARE(store.ReadGlobalId(&next), 0);
        QCOMPARE(next, 20);
        QCOMPARE(store.LoadText(R"(<GlobalID ID="3"/><OrgInfo><Org ID="8" OrgID="0"/></OrgInfo>)"), 0);
        QCOMPARE(store.ReadGlobalId(&next), 0);
        DEVICE_INFO dev = MakeDevice("1.2.3.4", 1);
        QCOMPARE(store.AddDevice(&dev), 9);
        QCOMPARE(store.LoadText(R"(<GlobalID ID="-4"/>)"), 0);
        QCOMPARE(store.ReadGlobalId(&next), 0);
        DEVICE_INFO fresh = MakeDevice("1.2.3.5", 1);
        QCOMPARE(store.AddDevice(&fresh), 1); // never 0 or below
        QCOMPARE(store.LoadText("<OrgInfo/>"), 0);
        QCOMPARE(store.ReadGlobalId(&next), -1);
        QCOMPARE(store.LoadText("<GlobalID/>"), 0);
        QCOMPARE(store.ReadGlobalId(&next), -401);
    }

    void idsRunOut_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("idsLeft");
        const QByteArray root = R"(<OrgInfo><Org ID="0" OrgID="0"><Org ID="1" OrgID="0"/></Org></OrgInfo>)";
        QTest::newRow("a device holds the last id")
            << root +
                   R"(<GlobalID ID="2"/><DeviceInfo><Device ID="2147483646" bIp="0" Port="1" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0" OrgID="0"/></DeviceInfo>)"
            << 0;
        QTest::newRow("GlobalID at the top") << root + R"(<GlobalID ID="2147483647"/>)" << 0;
        QTest::newRow("GlobalID past the top")
            << root +
                   R"(<GlobalID ID="4294967295"/><DeviceInfo><Device ID="2147483647" bIp="0" Port="1" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0" OrgID="0"/></DeviceInfo>)"
            << 0;
        QTest::newRow("two ids left") << root + R"(<GlobalID ID="2147483645"/>)" << 2;
    }
    // The id counter never wraps: once the ids up to the top are given, an add is refused and adds
    // nothing, and the file keeps every id once.
    void idsRunOut()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, idsLeft);
        WriteDataXml(xml);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        int next = 0;
        store.ReadGlobalId(&next);
        std::vector<int> given;
        for (int i = 0; i < idsLeft; ++i) {
            ORG_INFO org;
            org.nParentID = 1;
            given.push_back(store.AddOrg(&org));
            QCOMPARE(given.back(), XMLDeviceInfo::kNoIdLeft - idsLeft + i);
        }
        ORG_INFO org;
        org.nParentID = 1;
        QCOMPARE(store.AddOrg(&org), -1);
        QCOMPARE(org.nOrgID, 0);
        DEVICE_INFO dev = MakeDevice("10.0.0.1", 80);
        QCOMPARE(store.AddDevice(&dev), 0);
        QCOMPARE(dev.nDevID, 0);
        QVERIFY(!store.IsAddressPortUsed("10.0.0.1", 80));
        QCOMPARE(store.Save(), 0);

        // Read back: every group once, the counter still at the top.
        XMLDeviceInfo back;
        QCOMPARE(back.Load(path), 0);
        std::vector<ORG_INFO> groups;
        back.GetChildOrgs(0, &groups, true);
        std::vector<int> ids;
        for (const ORG_INFO& g : groups)
            ids.push_back(g.nOrgID);
        given.insert(given.begin(), 1);
        QCOMPARE(ids, given);
        back.ReadGlobalId(&next);
        QCOMPARE(back.AddOrg(&org), -1);
    }

    // A kept id at the top stops the counter there instead of wrapping it.
    void keptIdAtTheTop()
    {
        XMLDeviceInfo store;
        DEVICE_INFO top = MakeDevice("10.0.0.1", 80);
        top.nDevID = XMLDeviceInfo::kNoIdLeft;
        QCOMPARE(store.AddDevice(&top), XMLDeviceInfo::kNoIdLeft);
        DEVICE_INFO fresh = MakeDevice("10.0.0.2", 80);
        QCOMPARE(store.AddDevice(&fresh), 0);
    }

    void firstRunDocument()
    {
        const QString folder = tree->Path(QStringLiteral("Organization"));
        QCOMPARE(XMLDeviceInfo::CreateDefaultXml(folder), 0);
        ParsedXml xml(path);
        QCOMPARE(xml.doc.ErrorID(), tinyxml2::XML_SUCCESS);
        QVERIFY(QByteArray(xml.doc.FirstChild()->Value()).contains("encoding=\"utf-8\""));
        QCOMPARE(xml.Top("GlobalID")->Attribute("ID"), "1");
        const auto* root = xml.Top("OrgInfo")->FirstChildElement("Org");
        QCOMPARE(AttributeNames(root), (Strings{"ID", "OrgName", "OrgID", "OrgType"}));
        QCOMPARE(root->Attribute("ID"), "0");
        QCOMPARE(root->Attribute("OrgName"), "DeviceGroud"); // no language file: the key itself
        QCOMPARE(root->Attribute("OrgType"), "0");
        QVERIFY(!root->NextSiblingElement());
        QVERIFY(xml.Top("DeviceInfo") && xml.Top("DeviceInfo")->NoChildren());
        QVERIFY(!xml.Top("VideoChannelInfo"));

        // A readable file is replaced; a damaged one is kept for repair.
        QCOMPARE(XMLDeviceInfo::CreateDefaultXml(folder), 0);
        WriteDataXml("<DeviceInfo><Device ID=");
        QCOMPARE(XMLDeviceInfo::CreateDefaultXml(folder), -102);
        QCOMPARE(ReadFile(path), QByteArray("<DeviceInfo><Device ID="));
        QCOMPARE(XMLDeviceInfo::CreateDefaultXml(QString()), -101);
    }

    // The first group keeps the name the first run gave it in the language of that day: a default
    // name of any language file reads in the language in use; a name the operator gave stays, and
    // the file keeps what it holds.
    void firstGroupNameFollowsTheLanguage_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English default")
            << QByteArray("Device Group") << QStringLiteral("\u8bbe\u5907\u5206\u7ec4");
        QTest::newRow("the key") << QByteArray("DeviceGroud") << QStringLiteral("\u8bbe\u5907\u5206\u7ec4");
        QTest::newRow("operator's name") << QByteArray("Head Office") << QStringLiteral("Head Office");
    }
    void firstGroupNameFollowsTheLanguage()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        tree->Write(QStringLiteral("Language/English.ini"),
                    "[Info]\nLanguage=English\n[String]\nDeviceGroud=Device Group\n");
        tree->Write(QStringLiteral("Language/Chinese.ini"),
                    "[Info]\nLanguage=Chinese\n[String]\nDeviceGroud="
                    "\xe8\xae\xbe\xe5\xa4\x87\xe5\x88\x86\xe7\xbb\x84\n");
        tree->Write(QStringLiteral("Organization/Config.ini"), "[System]\nLanguage=Chinese\n");
        CInitLanguage* language = CInitLanguage::GetInstance();
        auto release = qScopeGuard([] { CInitLanguage::Release(); });
        language->Init(tree->Bin());
        QVERIFY(language->SelectLanguage(tree->Path(QStringLiteral("Organization/Config.ini"))));
        const QByteArray xml = "<OrgInfo><Org ID=\"0\" OrgName=\"" + stored +
                               "\" OrgID=\"0\" OrgType=\"0\"/><Org ID=\"3\" OrgName=\"Device Group\" "
                               "OrgID=\"0\" OrgType=\"1\"/></OrgInfo>";
        WriteDataXml(xml);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        ORG_INFO org;
        QCOMPARE(store.GetFirstOrg(&org), 0);
        QCOMPARE(org.nOrgID, 0);
        QCOMPARE(QString::fromUtf8(org.szOrgName), shown);
        QCOMPARE(store.GetNextOrg(&org), 0);
        QCOMPARE(QString::fromUtf8(org.szOrgName), QStringLiteral("Device Group")); // not the first group
        QCOMPARE(ReadFile(path), xml);
    }

    // A data.xml that exists but cannot be parsed is never written over, neither by a save nor by
    // the saver at stop; a later successful load lifts the refusal.
    void damagedFileIsKept()
    {
        const QByteArray damaged = "<OrgInfo><Org ID=\"0\" OrgID=\"0\"></OrgInfo>";
        WriteDataXml(damaged);
        {
            XMLDeviceInfo store;
            QCOMPARE(store.Load(path), -102);
            DEVICE_INFO dev = MakeDevice("10.0.0.1", 80);
            store.AddDevice(&dev);
            QCOMPARE(store.Save(), -102);
            store.StartSaver();
            QCOMPARE(store.Stop(), -102);
        }
        QCOMPARE(ReadFile(path), damaged);
        QCOMPARE(QDir(tree->Path("Organization")).entryList(QDir::Files), QStringList{"data.xml"});

        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), -102);
        WriteDataXml("<DeviceInfo/>");
        QCOMPARE(store.Load(path), 0);
        DEVICE_INFO dev = MakeDevice("10.0.0.1", 80);
        store.AddDevice(&dev);
        QCOMPARE(store.Save(), 0);
        QCOMPARE(ParsedXml(path).DeviceValues("Adress"), Strings{"10.0.0.1"});
    }

    // The XML reader alone would accept these and drop or garble part of the file; a save would
    // then lose it. They count as damaged.
    void wholeFileOrNothing_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("result");
        QTest::newRow("stray closing tag drops the rest")
            << QByteArray("<OrgInfo/></DeviceInfo><DeviceInfo><Device ID=\"1\"/></DeviceInfo>") << -102;
        QTest::newRow("text between top-level elements")
            << QByteArray("<OrgInfo/>stray<DeviceInfo/>") << -102;
        QTest::newRow("text at the end") << QByteArray("<OrgInfo/>stray") << -102;
        QTest::newRow("only a closing tag") << QByteArray("</OrgInfo>") << -102;
        QTest::newRow("unclosed comment") << QByteArray("<OrgInfo/><!-- ") << -102;
        QTest::newRow("zero byte inside") << QByteArray("<OrgInfo/>\0<DeviceInfo/>", 24) << -102;
        QTest::newRow("an empty file holds nothing to keep") << QByteArray() << 0;
        QTest::newRow("comments and blanks are fine")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- devices -->\n<OrgInfo/>\n\n<DeviceInfo/>\n") << 0;
    }
    void wholeFileOrNothing()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, result);
        WriteDataXml(xml);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), result);
        DEVICE_INFO dev = MakeDevice("10.0.0.1", 80);
        store.AddDevice(&dev);
        QCOMPARE(store.Save(), result);
        if (result != 0)
            QCOMPARE(ReadFile(path), xml);
    }

    // A failed write leaves the old file whole and the change pending.
    void failedWriteKeepsOldFile()
    {
        WriteDataXml("<DeviceInfo/>");
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        QCOMPARE(store.Save(), 0);
        DEVICE_INFO dev = MakeDevice("10.0.0.1", 80);
        store.AddDevice(&dev);
        QFile::remove(path);
        QDir().mkdir(path); // a folder where the file should be: the rename cannot succeed
        QCOMPARE(store.Save(), -102);
        QVERIFY(store.IsChanged());
        QDir().rmdir(path);
        QCOMPARE(store.Save(), 0);
        QCOMPARE(ParsedXml(path).DeviceValues("Adress"), Strings{"10.0.0.1"});
        QVERIFY(!store.IsChanged());
    }

    void addOrgNesting()
    {
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText(kSampleDataXml), 0);
        int next = 0;
        store.ReadGlobalId(&next);
        ORG_INFO child;
        child.nParentID = 6;
        QCOMPARE(store.AddOrg(&child), 20);
        ORG_INFO orphan;
        orphan.nParentID = 99;
        QCOMPARE(store.AddOrg(&orphan), 21);
        QVERIFY(store.HasOrg(20) && store.HasOrg(21));
        std::vector<ORG_INFO> below;
        store.GetChildOrgs(6, &below, false);
        QCOMPARE(below.size(), size_t(2));
        QCOMPARE(below[1].nOrgID, 20);
        // The orphan went straight into OrgInfo, after the root.
        ORG_INFO top;
        QCOMPARE(store.GetFirstOrg(&top), 0);
        QCOMPARE(top.nOrgID, 0);
        QCOMPARE(store.GetNextOrg(&top), 0);
        QCOMPARE(top.nOrgID, 21);
        QCOMPARE(store.GetNextOrg(&top), -1);

        // Recursive order: each child followed by its own descendants.
        below.clear();
        store.GetChildOrgs(0, &below, true);
        std::vector<int> ids;
        for (const ORG_INFO& o : below)
            ids.push_back(o.nOrgID);
        QCOMPARE(ids, (std::vector<int>{5, 6, 8, 20, 7}));
    }

    // Groups nest only as deep as the file can be read again.
    void nestingIsBounded()
    {
        WriteDataXml(R"(<OrgInfo><Org ID="0" OrgID="0"/></OrgInfo>)");
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        int parent = 0;
        for (int level = 1; level < XMLDeviceInfo::kMaxOrgNesting; ++level) {
            ORG_INFO org;
            org.nParentID = parent;
            parent = store.AddOrg(&org);
            QVERIFY(parent > 0);
        }
        ORG_INFO tooDeep;
        tooDeep.nParentID = parent;
        QCOMPARE(store.AddOrg(&tooDeep), -1);
        QCOMPARE(store.Save(), 0);
        XMLDeviceInfo back;
        QCOMPARE(back.Load(path), 0);
        QVERIFY(back.HasOrg(parent));
    }

    void deleteRootKeepsItsElement()
    {
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText(kSampleDataXml), 0);
        QCOMPARE(store.DeleteOrg(0, false), 0);
        QVERIFY(store.HasOrg(0));
        QVERIFY(!store.HasOrg(5) && !store.HasOrg(6) && !store.HasOrg(7));
        DEVICE_INFO dev;
        QCOMPARE(store.GetFirstDevice(&dev), -1);

        QCOMPARE(store.LoadText(kSampleDataXml), 0);
        QCOMPARE(store.DeleteOrg(5, true), 0);
        QVERIFY(store.HasOrg(0) && store.HasOrg(7) && !store.HasOrg(5) && !store.HasOrg(6) &&
                !store.HasOrg(8));
        std::vector<int> left;
        for (int r = store.GetFirstDevice(&dev); r == 0; r = store.GetNextDevice(&dev))
            left.push_back(dev.nDevID);
        QCOMPARE(left, (std::vector<int>{10, 13, 15, 16}));
    }

    // A new parent moves the element; a move into its own subtree is refused.
    void modifyOrgMoves()
    {
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText(kSampleDataXml), 0);
        ORG_INFO org;
        org.nOrgID = 5;
        org.nParentID = 7;
        std::strcpy(org.szOrgName, "A moved");
        QVERIFY(store.ModifyOrg(org));
        std::vector<ORG_INFO> below;
        store.GetChildOrgs(7, &below, true);
        QCOMPARE(below.size(), size_t(3)); // 5 and its descendants 6 and 8
        org.nOrgID = 7;
        org.nParentID = 6; // 6 lies inside 7 now
        QVERIFY(!store.ModifyOrg(org));
        org.nOrgID = 42;
        QVERIFY(!store.ModifyOrg(org));
    }

    void videoPlacement_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<int>("neighbourDevice");
        QTest::addColumn<bool>("place");
        QTest::addColumn<std::vector<int>>("order");
        const QByteArray two =
            R"(<Video ID="1" ChannelNo="0" OrgID="0"/><Video ID="2" ChannelNo="0" OrgID="0"/>)";
        QTest::newRow("after the neighbour") << two << 1 << true << std::vector<int>{1, 9, 2};
        QTest::newRow("neighbour -1: first") << two << -1 << true << std::vector<int>{9, 1, 2};
        QTest::newRow("neighbour not found: first") << two << 5 << true << std::vector<int>{9, 1, 2};
        QTest::newRow("empty list: first") << QByteArray() << 5 << true << std::vector<int>{9};
        QTest::newRow("not placed: last") << two << 1 << false << std::vector<int>{1, 2, 9};
    }
    void videoPlacement()
    {
        QFETCH(QByteArray, existing);
        QFETCH(int, neighbourDevice);
        QFETCH(bool, place);
        QFETCH(std::vector<int>, order);
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText("<VideoChannelInfo>" + existing + "</VideoChannelInfo>"), 0);
        const VIDEO_CHANNEL neighbour{neighbourDevice, 0, 0};
        QCOMPARE(store.AddVideo(VIDEO_CHANNEL{9, 0, 0}, &neighbour, place), 0);
        std::vector<int> got;
        VIDEO_CHANNEL v;
        for (int r = store.GetFirstVideo(&v); r == 0; r = store.GetNextVideo(&v))
            got.push_back(v.nDevID);
        QCOMPARE(got, order);
        QVERIFY(store.HasVideo(9, 0, 0));
        QCOMPARE(store.DeleteVideo(9, 0, 0), 0);
        QCOMPARE(store.DeleteVideo(9, 0, 0), -1);
    }

    // The device and channel walks keep their own places, and deleting the element under a cursor
    // lets the walk go on with the next one.
    void walksAreIndependent()
    {
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText(kSampleDataXml), 0);
        DEVICE_INFO dev;
        VIDEO_CHANNEL video;
        QCOMPARE(store.GetFirstDevice(&dev), 0);
        QCOMPARE(store.GetFirstVideo(&video), 0);
        QCOMPARE(store.DeleteDevice(11), 0); // the device walk's next element
        QCOMPARE(store.GetNextDevice(&dev), 0);
        QCOMPARE(dev.nDevID, 12);
        QCOMPARE(store.GetNextVideo(&video), 0);
        QCOMPARE(video.nDevID, 11);
        QCOMPARE(store.DeleteVideo(99, 7, 1), 0); // the channel walk's next element
        QCOMPARE(store.GetNextVideo(&video), 0);
        QCOMPARE(video.nChannel, 2);
        QCOMPARE(store.GetNextVideo(&video), -1);
        QCOMPARE(store.GetNextDevice(&dev), 0);
        QCOMPARE(dev.nDevID, 13);
        QCOMPARE(store.DeleteDevice(11), -1);
    }

    void existenceTests()
    {
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText(R"(<DeviceInfo>
<Device ID="1" bIp="0" Adress="10.0.0.1" Port="80" MAC="M1" DevName="Gate" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0" OrgID="0"/>
<Device ID="2" bIp="0" Adress="10.0.0.2" MAC="M2" DevName="Broken"/>
</DeviceInfo>)"),
                 0);
        QVERIFY(store.IsAddressPortUsed("10.0.0.1", 80));
        QVERIFY(!store.IsAddressPortUsed("10.0.0.1", 81));
        QVERIFY(!store.IsAddressPortUsed("10.0.0.2", 0)); // unreadable elements are skipped
        QVERIFY(store.IsMacUsed("M1") && !store.IsMacUsed("m1") && !store.IsMacUsed("M2"));
        QVERIFY(store.IsDeviceNameUsed("Gate") && !store.IsDeviceNameUsed("gate"));
        QCOMPARE(store.DeleteOrgDevices(0), 0);
        QVERIFY(!store.IsAddressPortUsed("10.0.0.1", 80));
    }

    // Ten ordinary changes are written together by one save after 30 checks; a new device (with its
    // early-write request) at the next check; pending changes at stop.
    void saverTiming()
    {
        WriteDataXml(kSampleDataXml);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        const auto pacer = StartStepped(&store);
        QVERIFY(pacer);

        for (int i = 0; i < 10; ++i) {
            ORG_INFO org;
            org.nParentID = 0;
            store.AddOrg(&org);
        }
        QVERIFY(pacer->Step(XMLDeviceInfo::kChecksPerSave - 1));
        QCOMPARE(OrgIdsInFile(ParsedXml(path).Top("OrgInfo")->FirstChildElement("Org")).size(), size_t(2));
        QVERIFY(pacer->Step());
        QCOMPARE(OrgIdsInFile(ParsedXml(path).Top("OrgInfo")->FirstChildElement("Org")).size(), size_t(12));
        QVERIFY(!store.IsChanged());

        DEVICE_INFO dev = MakeDevice("10.9.9.9", 80);
        store.AddDevice(&dev);
        store.RequestSave();
        QVERIFY(pacer->Step());
        QCOMPARE(ParsedXml(path).DeviceValues("Adress").back(), std::string("10.9.9.9"));

        store.DeleteDevice(dev.nDevID);
        QCOMPARE(store.Stop(), 0);
        QVERIFY(!store.IsSaverRunning());
        QCOMPARE(ParsedXml(path).DeviceValues("Adress").size(), size_t(7));
    }

    // A device change is written at once; when that write fails, the change stays marked and the
    // saver writes it with its next batch.
    void modifyDeviceMarksChanged()
    {
        WriteDataXml(kSampleDataXml);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        const auto pacer = StartStepped(&store);
        QVERIFY(pacer);

        QFile::remove(path);
        QDir().mkdir(path);
        DEVICE_INFO dev = MakeDevice("10.0.0.77", 80);
        QVERIFY(store.ModifyDevice(10, dev));
        QVERIFY(store.IsChanged());
        QDir().rmdir(path);
        QVERIFY(pacer->Step(XMLDeviceInfo::kChecksPerSave));
        QCOMPARE(ParsedXml(path).DeviceValues("Adress").front(), std::string("10.0.0.77"));
        store.Stop();
    }

    // With the real clock a new device reaches the file at the saver's next check, also when it
    // arrives while the saver sleeps, not after the thirty checks of an ordinary change.
    void saverRealClockWritesAtTheNextCheck()
    {
        WriteDataXml(kSampleDataXml);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        const auto pacer = std::make_shared<CountingClockPacer>();
        store.SetPacer(pacer);
        store.StartSaver();
        for (const std::string address : {"10.8.8.8", "10.8.8.9"}) {
            QTRY_VERIFY_WITH_TIMEOUT(pacer->begun > pacer->ended, 10000); // the saver sleeps
            DEVICE_INFO dev = MakeDevice(address.c_str(), 80);
            store.AddDevice(&dev);
            store.RequestSave();
            // Within ten checks, long before a batch's thirty.
            QTRY_VERIFY_WITH_TIMEOUT(ParsedXml(path).DeviceValues("Adress").back() == address,
                                     10 * XMLDeviceInfo::kSaveCheckIntervalMs);
        }
        QCOMPARE(store.Stop(), 0);
    }

    // Stop wakes the saver out of its sleep instead of waiting it out: here the next check is an
    // hour away.
    void stopWakesTheSaver()
    {
        WriteDataXml(kSampleDataXml);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), 0);
        const auto pacer = std::make_shared<CountingClockPacer>(3600 * 1000);
        store.SetPacer(pacer);
        store.StartSaver();
        QTRY_VERIFY_WITH_TIMEOUT(pacer->begun > 0, 10000);
        DEVICE_INFO dev = MakeDevice("10.8.8.8", 80);
        store.AddDevice(&dev);
        int stopped = -1;
        QVERIFY(StopsInTime([&] { stopped = store.Stop(); }, *pacer));
        QCOMPARE(stopped, 0);
        QVERIFY(!store.IsSaverRunning());
        QCOMPARE(ParsedXml(path).DeviceValues("Adress").back(), std::string("10.8.8.8")); // written at stop
    }
};

QTEST_GUILESS_MAIN(TstDataXml)
#include "tst_dataxml.moc"
