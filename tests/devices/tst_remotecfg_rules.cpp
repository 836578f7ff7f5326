// The remote-configuration page's rules without widgets: the 44-byte login record of command 0, the
// table of awaited requests (an answer that overtakes the poster, late and foreign answers), and the
// configuration library's checks of the network settings the operator types.
#include <QtTest>
#include <cstring>
#include <thread>

#include "DeviceRecords.h"
#include "RemoteCfgRules.h"
#include "SetwrightRecords.h"

class TstRemoteCfgRules : public QObject {
    Q_OBJECT

private slots:
    // Every field at its offset, little-endian; the talk and IP channel counts and the reserved words
    // stay 0, and nothing is written past byte 44.
    void loginRecordLayout()
    {
        DEVICE_INFO dev;
        dev.nTotalChannel = 0x01020304;
        dev.nAlarmInChannel = 5;
        dev.nAlarmOutChannel = 6;
        dev.nVideoChannel = 7;
        dev.nDigitChannel = 8;
        dev.nTalkChannel = 99;
        dev.nIPChannel = 98;
        dev.devcType = 4;
        dev.bLoginFlag = 0xAB;
        dev.nLoginFlag = -2;
        unsigned char out[kLoginRecordBytes + 8];
        std::memset(out, 0xEE, sizeof out);
        WriteLoginRecord(dev, out);
        const unsigned char expected[kLoginRecordBytes] = {
            4, 3, 2, 1, 5, 0, 0, 0, 6, 0, 0,    0, 7, 0, 0,    0,    8,    0,    0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0xAB, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), int(kLoginRecordBytes)),
                 QByteArray(reinterpret_cast<const char*>(expected), int(kLoginRecordBytes)));
        for (size_t i = kLoginRecordBytes; i < sizeof out; ++i)
            QCOMPARE(out[i], 0xEE);
        // The library reads the same bytes through its own record.
        SETWRIGHT_LOGIN_RECORD seen;
        std::memcpy(&seen, out, sizeof seen);
        QCOMPARE(seen.nDigitalChannel, 8);
        QCOMPARE(seen.nDevType, 4);
        QCOMPARE(seen.byLoginFlag, 0xAB);
        QCOMPARE(seen.nLoginFlag, -2);
    }

    void awaitedRequests()
    {
        RemoteCfgRequests table;
        int result = 0;
        // Registered before the answer: the answer is kept and handed out once.
        table.BeginPost();
        table.Posted(7);
        QVERIFY(!table.Take(7, &result));
        QVERIFY(table.Answer(7, -1));
        QVERIFY(table.Take(7, &result));
        QCOMPARE(result, -1);
        QVERIFY(!table.Take(7, &result));
        // An answer of another request (a late one, or another page's) is not taken.
        table.BeginPost();
        table.Posted(8);
        QVERIFY(!table.Answer(3, 0));
        QVERIFY(!table.Take(3, &result));
        QVERIFY(!table.Take(8, &result));
        // A request given up ignores its answer when it comes after all.
        table.Forget(8);
        QVERIFY(!table.Answer(8, 0));
        QVERIFY(!table.Take(8, &result));
    }

    // The answer arrives on another thread before the poster learnt the number: it is not lost.
    void answerThatOvertakesThePoster()
    {
        RemoteCfgRequests table;
        table.BeginPost();
        bool kept = false;
        std::thread pump([&] { kept = table.Answer(12, 0); });
        pump.join();
        QVERIFY(kept);
        table.Posted(12);
        int result = -9;
        QVERIFY(table.Take(12, &result));
        QCOMPARE(result, 0);
        // Kept only while a post runs: the early answers of other numbers are dropped with it.
        table.BeginPost();
        QVERIFY(table.Answer(40, 0));
        table.Posted(41);
        QVERIFY(!table.Take(40, &result));
        QVERIFY(table.Answer(41, 0));
        QVERIFY(table.Take(41, &result));
    }

    void networkFormChecks_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("fault"); // empty: taken
        const QString ip = QStringLiteral("The IP address is not valid.");
        const QString mask = QStringLiteral("The subnet mask is not valid.");
        const QString gateway = QStringLiteral("The gateway is not valid.");
        const QString port = QStringLiteral("The port must be a number from 1 to 65535.");
        QTest::newRow("taken") << "192.168.1.20"
                               << "255.255.255.0"
                               << "192.168.1.1"
                               << "8000"
                               << "";
        QTest::newRow("bounds") << "0.0.0.0"
                                << "255.255.255.255"
                                << "10.0.0.1"
                                << "65535"
                                << "";
        QTest::newRow("octet above 255") << "192.168.1.256"
                                         << "255.255.255.0"
                                         << "192.168.1.1"
                                         << "80" << ip;
        QTest::newRow("three octets") << "192.168.1"
                                      << "255.255.255.0"
                                      << "192.168.1.1"
                                      << "80" << ip;
        QTest::newRow("empty octet") << "192..1.2"
                                     << "255.255.255.0"
                                     << "192.168.1.1"
                                     << "80" << ip;
        QTest::newRow("sign") << "+1.2.3.4"
                              << "255.255.255.0"
                              << "192.168.1.1"
                              << "80" << ip;
        QTest::newRow("blank") << " 1.2.3.4"
                               << "255.255.255.0"
                               << "192.168.1.1"
                               << "80" << ip;
        QTest::newRow("address first") << "x"
                                       << "y"
                                       << "z"
                                       << "0" << ip;
        QTest::newRow("bad mask") << "1.2.3.4"
                                  << "255.255.255.1000"
                                  << "192.168.1.1"
                                  << "80" << mask;
        QTest::newRow("bad gateway") << "1.2.3.4"
                                     << "255.0.0.0"
                                     << ""
                                     << "80" << gateway;
        QTest::newRow("port 0") << "1.2.3.4"
                                << "255.0.0.0"
                                << "1.2.3.1"
                                << "0" << port;
        QTest::newRow("port 65536") << "1.2.3.4"
                                    << "255.0.0.0"
                                    << "1.2.3.1"
                                    << "65536" << port;
        QTest::newRow("port sign") << "1.2.3.4"
                                   << "255.0.0.0"
                                   << "1.2.3.1"
                                   << "+80" << port;
        QTest::newRow("port empty") << "1.2.3.4"
                                    << "255.0.0.0"
                                    << "1.2.3.1"
                                    << "" << port;
    }
    // The first fault in field order; a refused form leaves the record as it was, a taken one changes
    // the address, mask, gateway and port and nothing else.
    void networkFormChecks()
    {
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(QString, gateway);
        QFETCH(QString, port);
        QFETCH(QString, fault);
        SETWRIGHT_NET_SETTINGS net;
        std::memset(&net, 0x5A, sizeof net);
        std::strcpy(net.szMac, "00:11:22:33:44:55");
        const SETWRIGHT_NET_SETTINGS before = net;
        const char* key = setwright::TakeForm({ip, mask, gateway, port}, &net);
        if (!fault.isEmpty()) {
            QVERIFY(key);
            QCOMPARE(QString::fromUtf8(key).section(QLatin1Char('.'), 1), fault);
            QCOMPARE(std::memcmp(&net, &before, sizeof net), 0);
            return;
        }
        QVERIFY2(!key, key);
        const setwright::NetForm back = setwright::FormOf(net);
        QCOMPARE(back.ip, ip);
        QCOMPARE(back.mask, mask);
        QCOMPARE(back.gateway, gateway);
        QCOMPARE(back.port, port);
        QCOMPARE(std::memcmp(net.szMac, before.szMac, sizeof net.szMac), 0);
        QCOMPARE(std::memcmp(&net.nWord96, &before.nWord96,
                             sizeof net - offsetof(SETWRIGHT_NET_SETTINGS, nWord96)),
                 0);
    }

    // A device's text without its terminator is read up to the field's end, never beyond.
    void unterminatedDeviceText()
    {
        SETWRIGHT_NET_SETTINGS net;
        std::memset(&net, '7', sizeof net);
        QCOMPARE(setwright::FormOf(net).ip, QString(20, QLatin1Char('7')));
    }
};

QTEST_GUILESS_MAIN(TstRemoteCfgRules)
#include "tst_remotecfg_rules.moc"
