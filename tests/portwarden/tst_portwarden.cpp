// libPortwarden: a device reached by its id through a mapped local port, and the error codes the
// plug-in translates.

#include "DevsimProcess.h"
#include "Linkwright.h"
#include "Portwarden.h"

#include <QtTest>

class TestPortwarden : public QObject {
    Q_OBJECT
    DevsimProcess m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(
                     DevsimProcess::singleDevice(QStringLiteral("cam"), QStringLiteral("serial=CAMP2P77\n"))),
                 qPrintable(m_sim.error()));
        PORTW_SetDiscoveryPort(m_sim.discoveryPort());
    }

    void cleanupTestCase() { LW_Cleanup(); }

    void mappedPortReachesTheDevice()
    {
        char best[32] = {};
        int bestPort = 0;
        QCOMPARE(PORTW_DNP_GetBestSrv("127.0.0.1", 8888, best, &bestPort), PORTW_OK);
        QCOMPARE(QByteArray(best), QByteArray("127.0.0.1"));
        QCOMPARE(bestPort, 8888);
        const int server = PORTW_DNP_CreateDevNetPortServer(best, uint16_t(bestPort), "acct", "pw", 1);
        QVERIFY(server > 0);
        QCOMPARE(PORTW_DNP_CheckSrvConnState(server), PORTW_STATE_CONNECTED);

        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(server, "CAMP2P77", 1, &local, 20000), PORTW_OK);
        QVERIFY(local > 0 && local != m_sim.port(QStringLiteral("cam")));
        LW_DEVICE_INFO info{};
        int out = 0;
        const int h = LW_Login("127.0.0.1", local, "admin", "admin", &info, 0, &out, 3000, 1);
        QVERIFY(h > 0);
        QCOMPARE(info.deviceType, LW_DEVTYPE_IPC);
        QCOMPARE(LW_Logout(h), 1);

        QCOMPARE(PORTW_DNP_DelPort(server, local), PORTW_OK);
        QCOMPARE(LW_Login("127.0.0.1", local, "admin", "admin", &info, 0, &out, 1000, 1), 0);
        QCOMPARE(PORTW_DNP_DelPort(server, local), PORTW_ERR_PARAM);

        char text[5120];
        int n = 0;
        QCOMPARE(PORTW_DNP_GetLogData(1024, &n, text, 100), PORTW_OK);
        QVERIFY(n > 0 && n < 1024);
        QVERIFY(QByteArray(text).contains("CAMP2P77"));
    }

    void oneMappedPortCarriesSeveralConnections()
    {
        const int server = PORTW_DNP_CreateDevNetPortServer("127.0.0.1", 8888, "acct", "pw", 1);
        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(server, "CAMP2P77", 1, &local, 20000), PORTW_OK);
        // Each login is a connection of its own through the relay, accepted while the others are open.
        LW_DEVICE_INFO info{};
        int out = 0;
        int logins[3];
        for (int& h : logins) {
            h = LW_Login("127.0.0.1", local, "admin", "admin", &info, 0, &out, 3000, 1);
            QVERIFY(h > 0);
        }
        for (int h : logins) {
            LW_DEVICE_INFO again{};
            int got = 0;
            QCOMPARE(LW_GetConfig(h, 17, 0, &again, sizeof again, &got, 3000), 1);
            QCOMPARE(again.deviceType, LW_DEVTYPE_IPC);
        }
        for (int h : logins)
            QCOMPARE(LW_Logout(h), 1);
        QCOMPARE(PORTW_DNP_DelPort(server, local), PORTW_OK);
    }

    void errorCodes_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<int>("code");
        QTest::newRow("relay refuses the account") << QByteArray("PWERR-63101") << PORTW_ERR_AUTH;
        QTest::newRow("device refuses") << QByteArray("PWERR-63102") << PORTW_ERR_DEVICE_REFUSED;
        QTest::newRow("unknown id") << QByteArray("NOSUCHDEVICE") << PORTW_ERR_DEVICE_OFFLINE;
        QTest::newRow("empty id") << QByteArray("") << PORTW_ERR_PARAM;
        QTest::newRow("id too long") << QByteArray(64, 'x') << PORTW_ERR_PARAM;
    }

    void errorCodes()
    {
        QFETCH(QByteArray, id);
        QFETCH(int, code);
        const int server = PORTW_DNP_CreateDevNetPortServer("127.0.0.1", 8888, "acct", "pw", 1);
        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(server, id.constData(), 1, &local, 300), code);
        QCOMPARE(local, uint16_t(0));
    }

    void unreachableServers()
    {
        char best[32];
        int port = 0;
        QCOMPARE(PORTW_DNP_GetBestSrv("192.0.2.1", 8888, best, &port), PORTW_ERR_NO_SERVER);
        QCOMPARE(PORTW_DNP_CreateDevNetPortServer("192.0.2.1", 8888, "a", "p", 1), 0);
        QCOMPARE(PORTW_DNP_CheckSrvConnState(987654), PORTW_STATE_NONE);
        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(987654, "CAMP2P77", 1, &local, 100), PORTW_ERR_HANDLE);
    }
};

QTEST_GUILESS_MAIN(TestPortwarden)
#include "tst_portwarden.moc"
