// The DeviceList file: what the export writes (attribute order, numbers, enciphered passwords), what
// the import reads back, and the files it refuses whole.
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <tinyxml2.h>

#include "CDataManager.h"
#include "DeviceListFile.h"
#include "FieldText.h"
#include "TextCipher.h"
#include "XmlStoreFile.h"

namespace {

// Fills only the fields the file tests read. The family and type are both set to 1, the same
// values kInRange writes, so a device built here passes the import's range checks unless a test
// overrides them.
DEVICE_INFO Device(const char* address, int port, const char* user, const char* password, int model = 0)
{
    DEVICE_INFO d;
    CopyUtf8Field(d.szDevIP, address);
    CopyUtf8Field(d.szUserName, user);
    CopyUtf8Field(d.szPassWord, password);
    d.dwPort = port;
    d.Model = model;
    d.devcFac = 1;
    d.devcType = 1;
    return d;
}

// Builds the DeviceList in memory and prints it to text. leftOut is passed through, so a caller
// can collect the names of the devices whose password the export could not write.
QByteArray Print(const std::vector<DEVICE_INFO>& devices, QStringList* leftOut = nullptr)
{
    tinyxml2::XMLDocument doc;
    BuildDeviceList(&doc, devices, leftOut);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return QByteArray(printer.CStr());
}

// The result is always returned, even when ParseDeviceList gives an unexpected code. A mismatch
// only warns, and the caller's later size and field comparisons are what fail the test.
std::vector<DEVICE_INFO> Parse(const QByteArray& text, int expected = kStoreOk)
{
    std::vector<DEVICE_INFO> out;
    const int result = ParseDeviceList(text, &out);
    if (result != expected)
        qWarning("ParseDeviceList gave %d, expected %d", result, expected);
    return out;
}

// Wraps one Device element in a complete document with its declaration. The caller's attribute
// text goes straight before "/>", so it needs no trailing blank.
QByteArray OneDevice(const QByteArray& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><DeviceList><Device " + attributes + "/></DeviceList>";
}

// The numbers of an IP device in range, for rows whose test is about something else.
const QByteArray kInRange = "Model=\"0\" devcFac=\"1\" devcType=\"1\" dwPort=\"80\" ";

} // namespace

class TstDeviceListFile : public QObject {
    Q_OBJECT
private slots:
    // One device with awkward values: port -1, a model other than 0, markup characters in the
    // name, and blanks inside and at the end of the password. nDevID and nOrgID are set only to
    // show that they are not written.
    void writesAttributesInOrderWithUnsignedPortAndCipheredPassword()
    {
        DEVICE_INFO d = Device("10.0.0.5", -1, "admin", "se cret ", 3);
        CopyUtf8Field(d.szDevName, "Gate <1> & \"2\"");
        CopyUtf8Field(d.szMac, "AB:CD");
        d.devcFac = 12;
        d.devcType = 4;
        d.nDevID = 77;
        d.nOrgID = 5;
        const QByteArray text = Print({d});
        // The printed text must open with the declaration and name utf-8 as its encoding.
        QVERIFY2(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), text.constData());

        tinyxml2::XMLDocument doc;
        QCOMPARE(doc.Parse(text.constData(), size_t(text.size())), tinyxml2::XML_SUCCESS);
        const tinyxml2::XMLElement* e = doc.FirstChildElement("DeviceList")->FirstChildElement("Device");
        // Exactly one Device element is written for one device.
        QVERIFY(e && !e->NextSiblingElement());
        QStringList names;
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
            names << QString::fromLatin1(a->Name());
        // The names are compared in the order written. szMac comes before szDevName, and nothing
        // carries the id or group set at 248 and 249.
        QCOMPARE(names, QStringList({"Model", "devcFac", "devcType", "szMac", "szDevName", "szDevIP",
                                     "dwPort", "szUserName", "szPassWord"}));
        // A port of -1 is written as an unsigned 32-bit number: 2^32 - 1 = 4294967295.
        QCOMPARE(QByteArray(e->Attribute("dwPort")), QByteArray("4294967295"));
        QCOMPARE(QByteArray(e->Attribute("Model")), QByteArray("3"));
        // The printer escapes <, & and the quotes, and the parser unescapes them, so the attribute
        // reads back as the raw name.
        QCOMPARE(QByteArray(e->Attribute("szDevName")), QByteArray("Gate <1> & \"2\""));
        // The password is the cipher of password + user name, upper-case hex, not the plain text.
        const QByteArray hex(e->Attribute("szPassWord"));
        // The plain text must not show through. "cret" is a fragment of the password.
        QVERIFY(!hex.contains("cret"));
        QByteArray expected;
        // Enciphering the same password with the same user again gives the same hex. This shows
        // the cipher text depends only on these two inputs.
        QVERIFY(EncryptToHex("se cret ", "admin", &expected));
        QCOMPARE(hex, expected);
        QByteArray plain;
        // Deciphering with the user name gives the password back, blanks included.
        QVERIFY(DecryptFromHex(hex, "admin", &plain));
        QCOMPARE(plain, QByteArray("se cret "));
    }

    // The rows cover blanks inside the password, an empty user, an empty password, and user and
    // password text with two-byte UTF-8 characters.
    void roundTripKeepsConnectionDataAndDropsGroup_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("both") << QByteArray("admin") << QByteArray(" two  blanks ");
        QTest::newRow("empty user") << QByteArray() << QByteArray("pw");
        QTest::newRow("empty password") << QByteArray("admin") << QByteArray();
        QTest::newRow("utf-8") << QByteArray("b\xc3\xa9la") << QByteArray("p\xc3\xa4ss");
    }
    void roundTripKeepsConnectionDataAndDropsGroup()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        DEVICE_INFO d = Device("cam.example.org", 37777, user.constData(), password.constData(), 1);
        CopyUtf8Field(d.szDevName, "Hall");
        CopyUtf8Field(d.szMac, "SN-1");
        d.devcFac = 2;
        d.devcType = 2;
        d.nOrgID = 9;
        d.lLoginHandle = 3;
        d.nLoginState = 11;
        // The folder and the list written into it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xml"));
        QString error;
        QStringList leftOut;
        // A second device is written as well, to show that the file keeps the devices' order.
        QVERIFY2(WriteDeviceList(path, {d, Device("10.0.0.6", 80, "u", "p")}, &leftOut, &error),
                 qPrintable(error));
        // Both passwords are short enough for the cipher, so no device is left out.
        QVERIFY(leftOut.isEmpty());
        std::vector<DEVICE_INFO> back;
        QCOMPARE(ReadDeviceList(path, &back), kStoreOk);
        QCOMPARE(back.size(), size_t(2));
        const DEVICE_INFO& r = back[0];
        QCOMPARE(QByteArray(r.szDevIP), QByteArray("cam.example.org"));
        QCOMPARE(QByteArray(r.szDevName), QByteArray("Hall"));
        QCOMPARE(QByteArray(r.szMac), QByteArray("SN-1"));
        QCOMPARE(QByteArray(r.szUserName), user);
        QCOMPARE(QByteArray(r.szPassWord), password);
        QCOMPARE(r.dwPort, 37777);
        QCOMPARE(r.Model, 1);
        QCOMPARE(r.devcFac, 2);
        QCOMPARE(r.devcType, 2);
        // Group, login handle and login state are not carried by the file, so they read back as 0.
        QCOMPARE(r.nOrgID, 0);
        QCOMPARE(r.lLoginHandle, 0);
        QCOMPARE(r.nLoginState, 0);
        // The second device follows the first, as it was given.
        QCOMPARE(QByteArray(back[1].szDevIP), QByteArray("10.0.0.6"));
    }

    // A 60-byte user and a 60-byte password together are too much for the cipher. The device is
    // still written, without a password, and its name is reported in leftOut.
    void passwordTooLongForTheCipherIsLeftOutAndNamed()
    {
        const QByteArray user(60, 'u');
        const QByteArray password(60, 'p');
        DEVICE_INFO d = Device("10.0.0.7", 80, user.constData(), password.constData());
        CopyUtf8Field(d.szDevName, "Long");
        QStringList leftOut;
        const std::vector<DEVICE_INFO> back = Parse(Print({d}, &leftOut));
        QCOMPARE(leftOut, QStringList{"Long"});
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(QByteArray(back[0].szPassWord), QByteArray());
        // Only the password is dropped; the user name comes back whole.
        QCOMPARE(QByteArray(back[0].szUserName), user);
    }

    // Shows how the reader treats numbers. Leading blanks and a plus sign are accepted, text after
    // the digits is ignored, and a value with no digits reads as 0. For the models shown, a
    // missing port or 4294967295 both read as -1.
    void readsMissingAndLenientValues_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("no texts") << QByteArray("Model=\"0\" dwPort=\"80\"") << 0 << 80 << QByteArray();
        QTest::newRow("no digits") << QByteArray("Model=\"x\" dwPort=\"80\"") << 0 << 80 << QByteArray();
        QTest::newRow("blanks, sign, trailing text")
            << QByteArray("Model=\"  +1z\" dwPort=\"+81junk\" szDevIP=\"a\"") << 1 << 81 << QByteArray("a");
        // A cloud-id device has no port: missing, or -1 written unsigned.
        QTest::newRow("no port") << QByteArray("Model=\"3\"") << 3 << -1 << QByteArray();
        // 4294967295 is -1 written unsigned, as the export writes it, so it reads back as -1.
        QTest::newRow("unsigned port")
            << QByteArray("Model=\"9\" dwPort=\"4294967295\"") << 9 << -1 << QByteArray();
        // Attribute order in the file does not matter to the reader.
        QTest::newRow("any order") << QByteArray("szDevIP=\"b\" dwPort=\"1\" Model=\"2\"") << 2 << 1
                                   << QByteArray("b");
    }
    void readsMissingAndLenientValues()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(int, model);
        QFETCH(int, port);
        QFETCH(QByteArray, address);
        // A family of 1 and a type of 4 are appended so that every row is in range. The type is
        // then checked to show that attributes after the row's own text are still read.
        const std::vector<DEVICE_INFO> back = Parse(OneDevice(attributes + " devcFac=\"1\" devcType=\"4\""));
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(back[0].Model, model);
        QCOMPARE(back[0].dwPort, port);
        QCOMPARE(QByteArray(back[0].szDevIP), address);
        QCOMPARE(back[0].devcType, 4);
    }

    // A hostile list: each row with a number outside its range is refused and named by its place, its
    // device, the attribute and the value as written; the rows around it are read.
    void rowsOutOfRangeAreRefusedByName_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value");
        // 99999999999 keeps 1215752191 in its low 32 bits, a port that would look valid to an int.
        QTest::newRow("port past 32 bits")
            << QByteArray("Model=\"0\" devcFac=\"1\" devcType=\"1\" dwPort=\"99999999999\"") << "dwPort"
            << "99999999999";
        // 65536 is one past the highest port; 65535 is accepted (see "domain NVR, last port").
        QTest::newRow("port past 65535")
            << QByteArray("Model=\"1\" devcFac=\"1\" devcType=\"1\" dwPort=\"65536\"") << "dwPort"
            << "65536";
        // A model 0 device with no port at all is refused, and the value it is named with is
        // empty.
        QTest::newRow("IP device without a port")
            << QByteArray("Model=\"0\" devcFac=\"1\" devcType=\"1\"") << "dwPort"
            << "";
        // Port 0 is refused for model 0, though the "serial HVR" row shows a model 2 device stored
        // with port 0 reads back whole.
        QTest::newRow("port 0") << QByteArray("Model=\"0\" devcFac=\"1\" devcType=\"1\" dwPort=\"0\"")
                                << "dwPort"
                                << "0";
        QTest::newRow("family -7") << QByteArray("Model=\"0\" devcFac=\"-7\" devcType=\"1\" dwPort=\"80\"")
                                   << "devcFac"
                                   << "-7";
        // The largest int is still refused as a family; family 9 is accepted elsewhere.
        QTest::newRow("family int max")
            << QByteArray("Model=\"0\" devcFac=\"2147483647\" devcType=\"1\" dwPort=\"80\"") << "devcFac"
            << "2147483647";
        QTest::newRow("type -1") << QByteArray("Model=\"0\" devcFac=\"1\" devcType=\"-1\" dwPort=\"80\"")
                                 << "devcType"
                                 << "-1";
        // A missing type is refused and named with an empty value.
        QTest::newRow("no type") << QByteArray("Model=\"0\" devcFac=\"1\" dwPort=\"80\"") << "devcType"
                                 << "";
        // Model 99 and model 6 are refused, while model 9 is accepted (see "P2P_V6 camera
        // series").
        QTest::newRow("method 99") << QByteArray("Model=\"99\" devcFac=\"1\" devcType=\"1\" dwPort=\"80\"")
                                   << "Model"
                                   << "99";
        QTest::newRow("method 6") << QByteArray("Model=\"6\" devcFac=\"1\" devcType=\"1\" dwPort=\"80\"")
                                  << "Model"
                                  << "6";
        // With every attribute missing, the refusal names Model, so Model is checked before the
        // type and the port.
        QTest::newRow("no attributes") << QByteArray() << "Model"
                                       << "";
    }
    // The bad row sits between two good ones. The file as a whole still gives kStoreOk, the good
    // rows are kept in order, and the one refusal names its 1-based place among the Device
    // elements.
    void rowsOutOfRangeAreRefusedByName()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        // The bad row's name is written with &amp;, so the refusal's device text must be the
        // unescaped "Bad & gate".
        const QByteArray text = "<DeviceList><Device " + kInRange + "szDevIP=\"10.0.0.1\"/><Device " +
                                attributes + " szDevName=\"Bad &amp; gate\" szDevIP=\"10.0.0.2\"/><Device " +
                                kInRange + "szDevIP=\"10.0.0.3\"/></DeviceList>";
        std::vector<DEVICE_INFO> out;
        std::vector<DeviceListRefusal> refused;
        QCOMPARE(ParseDeviceList(text, &out, &refused), kStoreOk);
        QCOMPARE(out.size(), size_t(2));
        QCOMPARE(QByteArray(out[0].szDevIP), QByteArray("10.0.0.1"));
        QCOMPARE(QByteArray(out[1].szDevIP), QByteArray("10.0.0.3"));
        QCOMPARE(refused.size(), size_t(1));
        QCOMPARE(refused[0].row, 2);
        QCOMPARE(refused[0].device, QStringLiteral("Bad & gate"));
        QCOMPARE(refused[0].attribute, attribute);
        QCOMPARE(refused[0].value, value);
    }

    // What the export writes for every kind of device the program stores reads back whole.
    void everyStoredKindIsInRange_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("type");
        // The rows cover the edges the checks allow: port 0 for a serial device, -1 for a cloud
        // id, 65535, and families from 0 to 9.
        QTest::newRow("IP DVR") << 0 << 37777 << 0 << 1;
        QTest::newRow("domain NVR, last port") << 1 << 65535 << 9 << 4;
        QTest::newRow("serial HVR") << 2 << 0 << 1 << 5;
        QTest::newRow("cloud id without port") << 3 << -1 << 0 << 2;
        QTest::newRow("P2P_V6 camera series") << 9 << 8000 << 3 << 3;
        // Kinds a login answer writes beside those the dialog offers.
        QTest::newRow("IVR") << 0 << 80 << 1 << 7;
        QTest::newRow("MVR") << 0 << 80 << 1 << 8;
    }
    // Each row is printed and parsed in memory. No refusal is allowed, and the port and type must
    // come back as written.
    void everyStoredKindIsInRange()
    {
        QFETCH(int, model);
        QFETCH(int, port);
        QFETCH(int, family);
        QFETCH(int, type);
        DEVICE_INFO d = Device("10.0.0.9", port, "admin", "pw", model);
        d.devcFac = family;
        d.devcType = type;
        std::vector<DEVICE_INFO> back;
        std::vector<DeviceListRefusal> refused;
        QCOMPARE(ParseDeviceList(Print({d}), &back, &refused), kStoreOk);
        QVERIFY(refused.empty());
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(back[0].dwPort, port);
        QCOMPARE(back[0].devcType, type);
    }

    // Each row damages a genuine cipher text for user "admin", except the last two rows, which are
    // not built from it.
    void damagedPasswordsReadEmpty_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QByteArray good;
        QVERIFY(EncryptToHex("pw", "admin", &good));
        // Lower-case hex is refused, so the reader accepts only the upper-case form the export
        // writes.
        QTest::newRow("lower case") << good.toLower();
        QTest::newRow("odd length") << good.left(good.size() - 1);
        // Dropping two hex digits removes one byte, leaving a cipher text that is not a whole
        // number of blocks.
        QTest::newRow("not a whole block") << good.left(good.size() - 2);
        // 208 hex digits are more than the reader takes for a password.
        QTest::newRow("too long") << QByteArray(208, 'A');
        QTest::newRow("not hex") << QByteArray("ZZZZZZZZZZZZZZZZ");
        // The deciphered text is shorter than the user name it should end with.
        QByteArray shortText;
        QVERIFY(EncryptToHex("", "ab", &shortText));
        QTest::newRow("shorter than the user") << shortText;
    }
    // A password that cannot be deciphered reads as empty, but the device and its address are
    // still kept.
    void damagedPasswordsReadEmpty()
    {
        QFETCH(QByteArray, hex);
        const std::vector<DEVICE_INFO> back = Parse(
            OneDevice(kInRange + "szDevIP=\"10.0.0.1\" szUserName=\"admin\" szPassWord=\"" + hex + "\""));
        QCOMPARE(back.size(), size_t(1));
        QCOMPARE(QByteArray(back[0].szPassWord), QByteArray());
        QCOMPARE(QByteArray(back[0].szDevIP), QByteArray("10.0.0.1"));
    }

    void longTextsAreCutAtACharacterBoundary()
    {
        // 40 two-byte characters: 80 bytes for a 64-byte field.
        const QByteArray name = QString(40, QChar(0x00e9)).toUtf8();
        // 400 bytes of address are more than the field holds; only the first 255 are kept.
        const QByteArray address(400, 'a');
        const std::vector<DEVICE_INFO> back =
            Parse(OneDevice(kInRange + "szDevName=\"" + name + "\" szDevIP=\"" + address + "\""));
        QCOMPARE(back.size(), size_t(1));
        // 62 bytes is 31 whole two-byte characters. One more byte would end in the middle of the
        // 32nd character, so the cut falls back to 62.
        QCOMPARE(QByteArray(back[0].szDevName), name.left(62));
        QCOMPARE(QByteArray(back[0].szDevIP), address.left(255));
    }

    // Only Device elements are read. A Group carrying a szDevIP, and an unknown element, are
    // passed over without ending the list.
    void otherChildrenAreSkipped()
    {
        const std::vector<DEVICE_INFO> back =
            Parse("<DeviceList><Group szDevIP=\"x\"/><Device " + kInRange +
                  "szDevIP=\"1\"/><Other/><Device " + kInRange + "szDevIP=\"2\"/></DeviceList>");
        QCOMPARE(back.size(), size_t(2));
        QCOMPARE(QByteArray(back[1].szDevIP), QByteArray("2"));
    }

    // Each row is a file refused whole, paired with the code it gives. The last row has
    // kMaxDeviceListDevices + 1 Device elements, because the loop runs i from 0 to the limit
    // inclusive.
    void refusedFilesLeaveTheListAlone_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("empty") << QByteArray() << kStoreFileError;
        QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>") << kStoreFileError;
        QTest::newRow("cut short") << QByteArray("<DeviceList><Device szDevIP=\"1\"/>") << kStoreFileError;
        // A closing tag that matches no opening tag makes the document malformed, even though a
        // DeviceList follows it.
        QTest::newRow("stray closing tag") << QByteArray("<DeviceList/></x><DeviceList/>") << kStoreFileError;
        // Well-formed XML with another root element gives kStoreNoRoot rather than a file error.
        QTest::newRow("another root") << QByteArray("<Devices><Device/></Devices>") << kStoreNoRoot;
        // The length 4 is given so that the leading NUL byte is part of the text.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe<", 4) << kStoreFileError;
        QByteArray many = "<DeviceList>";
        for (int i = 0; i <= kMaxDeviceListDevices; ++i)
            many += "<Device/>";
        many += "</DeviceList>";
        QTest::newRow("too many devices") << many << kDeviceListTooLarge;
    }
    // out holds one entry before the parse. Every refused file must leave that entry as it was,
    // neither cleared nor appended to.
    void refusedFilesLeaveTheListAlone()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        std::vector<DEVICE_INFO> out(1);
        CopyUtf8Field(out[0].szDevIP, "kept");
        QCOMPARE(ParseDeviceList(text, &out), result);
        QCOMPARE(out.size(), size_t(1));
        QCOMPARE(QByteArray(out[0].szDevIP), QByteArray("kept"));
    }

    // A successful parse replaces out instead of appending to it: the one entry there goes, and an
    // empty list leaves out empty.
    void emptyListIsReadAsNoDevices()
    {
        std::vector<DEVICE_INFO> out(1);
        QCOMPARE(ParseDeviceList("<DeviceList/>", &out), kStoreOk);
        QVERIFY(out.empty());
    }

    void writingToAnUnwritablePlaceFailsWithAReason()
    {
        QTemporaryDir dir;
        QString error;
        // Missing parent folders are not created, so the write fails and error says why.
        QVERIFY(
            !WriteDeviceList(dir.filePath(QStringLiteral("missing/folder/list.xml")), {}, nullptr, &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        // An empty path fails as well.
        QVERIFY(!WriteDeviceList(QString(), {}, nullptr, &error));
        std::vector<DEVICE_INFO> out;
        // Reading a file that does not exist gives kStoreFileError.
        QCOMPARE(ReadDeviceList(dir.filePath(QStringLiteral("none.xml")), &out), kStoreFileError);
    }
};

// Only file and XML code runs here, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TstDeviceListFile)
#include "tst_devicelistfile.moc"
