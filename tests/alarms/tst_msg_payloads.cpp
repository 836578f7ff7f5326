// The typed payloads read the fields where the logic modules write them, and keep what the fields
// hold: a buffer address whole, a text field without its zero, a text cut at a character boundary.
#include <QtTest>
#include <cstring>

#include "MsgPayloads.h"

class TstMsgPayloads : public QObject {
    Q_OBJECT

private slots:
    // Notification 11 as the LAN search writes it: param[0] the devices found, param[1] the family.
    void searchResultReadsCountAndFamily()
    {
        Inner_Msg_t msg{};
        msg.id = MSG_GUI_SEARCH_RESULT;
        msg.result = -1;
        msg.param[0] = 12;
        msg.param[1] = 3;
        const SearchResultNotice n = SearchResultNotice::Unpack(msg);
        QCOMPARE(n.result, -1);
        QCOMPARE(n.count, 12);
        QCOMPARE(n.family, 3);
        const Inner_Msg_t back = n.Pack();
        QCOMPARE(back.param[0], intptr_t(12));
        QCOMPARE(back.param[1], intptr_t(3));
        QCOMPARE(back.kind, int(MSG_KIND_NOTIFY));
    }

    // A configuration answer hands back the request's buffer by its whole address.
    void configAnswerKeepsTheBufferAddress()
    {
        static char buffer[64];
        DeviceConfigRequest request;
        request.devId = 4;
        request.channel = 2;
        request.command = 41;
        request.value = 9;
        request.buffer = buffer;
        Inner_Msg_t posted = request.Pack(MSG_CFG_GET);
        posted.seq = 77;
        Inner_Msg_t answer = posted;
        answer.kind = MSG_KIND_RESPONSE;
        answer.result = -2;
        const DeviceConfigAnswer a = DeviceConfigAnswer::Unpack(posted, answer);
        QCOMPARE(a.id, int(MSG_CFG_GET));
        QCOMPARE(a.seq, 77);
        QCOMPARE(a.command, 41);
        QCOMPARE(a.buffer, static_cast<void*>(buffer));
        QCOMPARE(a.result, -2);
        const DeviceConfigRequest read = DeviceConfigRequest::Unpack(posted);
        QCOMPARE(read.devId, 4);
        QCOMPARE(read.channel, 2);
        QCOMPARE(read.value, 9);
        QCOMPARE(DeviceConfigRequest::Unpack(request.Pack(MSG_CFG_SET)).value, 0); // a set carries none
    }

    // Log records: a description filling text1 without a zero is read within the field; a long text
    // is cut to the field at a character boundary.
    void logRecordTexts()
    {
        Inner_Msg_t msg{};
        msg.id = MSG_GUI_LOG;
        msg.param[0] = 5;
        msg.param[1] = 10;
        msg.param[6] = 8;
        msg.param[7] = 1'773'100'800;
        std::memset(msg.text1, 'a', sizeof msg.text1);
        msg.text2[0] = 'z';
        const LogRecordNotice r = LogRecordNotice::Unpack(msg);
        QVERIFY(r.IsOperation());
        QCOMPARE(r.text, QString(256, 'a'));
        QCOMPARE(r.channel, 5);
        QCOMPARE(r.devId, 8);
        QCOMPARE(r.time, int64_t(1'773'100'800));

        LogRecordNotice longText;
        longText.type = 3;
        for (int i = 0; i < 200; ++i)
            longText.text += QChar(0x00e9); // two bytes each in UTF-8
        const Inner_Msg_t packed = longText.Pack();
        QCOMPARE(int(std::strlen(packed.text1)), 254);
        QCOMPARE(LogRecordNotice::Unpack(packed).text, longText.text.left(127));
        QVERIFY(!LogRecordNotice::Unpack(packed).IsOperation());
    }

    // The answers to 274 and 275 carry the records their request held, by value.
    void netSettingsComeFromTheRequest()
    {
        NetSettingsRequest request;
        std::strcpy(request.login.szAddress, "10.1.2.3");
        std::strcpy(request.net.szIP, "10.9.9.9");
        Inner_Msg_t posted = request.Pack();
        Inner_Msg_t answer{};
        answer.id = posted.id;
        answer.result = 1;
        const NetSettingsAnswer a = NetSettingsAnswer::Unpack(posted, answer);
        QCOMPARE(a.result, 1);
        QCOMPARE(QByteArray(a.login.szAddress), QByteArray("10.1.2.3"));
        QCOMPARE(QByteArray(a.net.szIP), QByteArray("10.9.9.9"));

        LanNetSettingsRequest lan;
        std::strcpy(lan.login.szAddress, "10.1.2.4");
        std::strcpy(lan.net.szMac, "00:11:22:33:44:55");
        const LanNetSettingsAnswer b = LanNetSettingsAnswer::Unpack(lan.Pack(), answer);
        QCOMPARE(QByteArray(b.net.szMac), QByteArray("00:11:22:33:44:55"));
        QCOMPARE(QByteArray(b.login.szAddress), QByteArray("10.1.2.4"));
    }

    // Playback answers name the play from their request; only close, pause and seek name a window.
    void playControlWindow_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("window");
        QTest::newRow("open") << int(MSG_PB_OPEN) << -1;
        QTest::newRow("close") << int(MSG_PB_CLOSE) << 6;
        QTest::newRow("pause") << int(MSG_PB_PAUSE) << 6;
        QTest::newRow("seek") << int(MSG_PB_SEEK) << 6;
    }
    void playControlWindow()
    {
        QFETCH(int, id);
        QFETCH(int, window);
        Inner_Msg_t request{};
        request.id = id;
        request.param[0] = 31;
        request.param[1] = 2;
        request.param[8] = 6;
        Inner_Msg_t answer = request;
        answer.result = 0;
        const PlayControlAnswer a = PlayControlAnswer::Unpack(request, answer);
        QCOMPARE(a.playNo, 31);
        QCOMPARE(a.mode, 2);
        QCOMPARE(a.window, window);
    }
};

QTEST_GUILESS_MAIN(TstMsgPayloads)
#include "tst_msg_payloads.moc"
