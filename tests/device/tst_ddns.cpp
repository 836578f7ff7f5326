// The DDNS lookup: settings from User/Config.ini beside the program folder, lookups of devsim's devices
// through libFarlook.so, host-name resolution kept until a connection fails, the error texts, and the
// login's reading of an answer.
#include <QtTest>

#include <cstring>

#include "DdnsServerInfo.h"
#include "DevsimProcess.h"
#include "ScratchTree.h"

namespace {

const char* const kSerial = "ZV-DDNS-0002";

} // namespace

class TestDdns : public QObject {
    Q_OBJECT

    void WriteSettings(const QByteArray& ddnsGroup)
    {
        m_tree.Write(QStringLiteral("User/Config.ini"), "[DDNS]\n" + ddnsGroup);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(DevsimProcess::singleDevice(
                     QStringLiteral("dvr"), QStringLiteral("type=dvr\nanalog=1\nserial=%1\n").arg(kSerial))),
                 qPrintable(m_sim.error()));
    }

    void lookupOfADevsimDevice()
    {
        WriteSettings("ServerIP=127.0.0.1\nServerPort=" + QByteArray::number(m_sim.ddnsPort()) +
                      "\nLoginName=user\nLoginPwd=secret\n");
        DdnsServerInfo info;
        QVERIFY(info.LoadSettings());
        QVERIFY(!info.bHostName);
        QCOMPARE(info.nPort, m_sim.ddnsPort());
        QCOMPARE(QByteArray(info.szLoginName), QByteArray("user"));
        QCOMPARE(QByteArray(info.szPassword), QByteArray("secret"));

        unsigned char answer[DdnsServerInfo::kAnswerBytes];
        int error = -7;
        QVERIFY(info.QueryDevice(kSerial, answer, &error));
        QCOMPARE(error, -7); // untouched on success
        const DdnsDeviceAddress found = ReadDdnsAnswer(answer);
        QCOMPARE(found.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(found.port, m_sim.port(QStringLiteral("dvr")));
        QCOMPARE(info.szResolved[0], '\0'); // a numeric address is never resolved

        // An unknown id: false, the answer untouched, and the reason the user reads.
        std::memset(answer, 0xEE, sizeof answer);
        QVERIFY(!info.QueryDevice("UNKNOWN-ID", answer, &error));
        QCOMPARE(error, 8);
        QCOMPARE(answer[64], 0xEE);
        QString text;
        GetDdnsErrorText(error, &text);
        QCOMPARE(text, QStringLiteral("DDNS The Device of This ID Is Not Existed"));
    }

    void hostNameIsResolvedOnceUntilAConnectionFails()
    {
        WriteSettings("ServerIP=localhost\nServerPort=" + QByteArray::number(m_sim.ddnsPort()) + "\n");
        DdnsServerInfo info;
        QVERIFY(info.LoadSettings());
        QVERIFY(info.bHostName);
        unsigned char answer[DdnsServerInfo::kAnswerBytes];
        int error = 0;
        QVERIFY(info.QueryDevice(kSerial, answer, &error));
        QCOMPARE(QByteArray(info.szResolved), QByteArray("127.0.0.1"));

        // The resolved address is what later lookups use, until a connection fails.
        std::strcpy(info.szServer, "no-such-host.invalid");
        QVERIFY(info.QueryDevice(kSerial, answer, &error));
        info.nPort = 1; // nothing listens there
        QVERIFY(!info.QueryDevice(kSerial, answer, &error));
        QCOMPARE(error, 3);
        QCOMPARE(info.szResolved[0], '\0');
        // The next lookup resolves the name again.
        std::strcpy(info.szServer, "localhost");
        info.nPort = m_sim.ddnsPort();
        QVERIFY(info.QueryDevice(kSerial, answer, &error));
        QCOMPARE(QByteArray(info.szResolved), QByteArray("127.0.0.1"));
    }

    void settingsAreReadWithinTheirFields()
    {
        // Missing port: 0; texts longer than their fields are cut at a character boundary.
        const QByteArray longName = QString(40, QChar(0xE9)).toUtf8(); // 80 bytes of two-byte characters
        WriteSettings("ServerIP=" + QByteArray(300, 'h') + "\nLoginName=" + longName +
                      "\nLoginPwd=" + QByteArray(64, 'p') + "\n");
        DdnsServerInfo info;
        QVERIFY(info.LoadSettings());
        QCOMPARE(info.nPort, 0);
        QCOMPARE(std::strlen(info.szServer), size_t(255));
        QCOMPARE(std::strlen(info.szLoginName), size_t(62));
        QCOMPARE(QString::fromUtf8(info.szLoginName), QString(31, QChar(0xE9)));
        QCOMPARE(std::strlen(info.szPassword), size_t(63));
        QVERIFY(info.bHostName);

        // Without the empty settings an empty server gives "cannot connect".
        DdnsServerInfo empty;
        int error = 0;
        unsigned char answer[DdnsServerInfo::kAnswerBytes];
        QVERIFY(!empty.QueryDevice(kSerial, answer, &error));
        QCOMPARE(error, 3);

        // A damaged file (a serialised value whose lengths would make the settings reader ask for
        // gigabytes) is not read.
        WriteSettings("ServerIP=@Variant(\\0\\0\\0\\tem\\0\\0\\x4\\0x)\n");
        DdnsServerInfo damaged;
        QVERIFY(!damaged.LoadSettings());

        QDir(m_tree.Path(QStringLiteral("User"))).removeRecursively();
        DdnsServerInfo noFolder;
        QVERIFY(!noFolder.LoadSettings());
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("DDNS Interal Error");
        QTest::newRow("3") << 3 << QStringLiteral("DDNS Cannot Connect to The DDNS Server");
        QTest::newRow("9") << 9 << QStringLiteral("DDNS Query By ID Timeout");
        QTest::newRow("10") << 10 << QStringLiteral("Tip.DDNS UnKnown Error");
        QTest::newRow("-1") << -1 << QStringLiteral("Tip.DDNS UnKnown Error");
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QString out = QStringLiteral("old");
        GetDdnsErrorText(code, &out);
        QCOMPARE(out, text);
    }

    void answerReading()
    {
        unsigned char answer[DdnsServerInfo::kAnswerBytes] = {};
        auto put = [&](int offset, int32_t v) { std::memcpy(answer + offset, &v, sizeof v); };
        std::memset(answer + 64, 'A', 132 - 64); // an address without its zero
        put(132, 8000);
        QCOMPARE(ReadDdnsAnswer(answer).address, QString(68, QLatin1Char('A')));
        QCOMPARE(ReadDdnsAnswer(answer).port, 8000); // the three ports 0: the one port
        put(140, 80);
        QCOMPARE(ReadDdnsAnswer(answer).port, 0); // otherwise the media port, even when 0
        put(144, 37777);
        QCOMPARE(ReadDdnsAnswer(answer).port, 37777);
        QCOMPARE(ReadDdnsAnswer(nullptr).port, 0);
    }

    void theProgramsRecord()
    {
        DdnsServerInfo* record = DdnsServerInfo::GetInstance();
        QVERIFY(record);
        QCOMPARE(DdnsServerInfo::GetInstance(), record);
    }

private:
    ScratchTree m_tree;
    DevsimProcess m_sim;
};

QTEST_MAIN(TestDdns)
#include "tst_ddns.moc"
