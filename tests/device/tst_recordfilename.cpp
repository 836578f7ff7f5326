// Names of local recordings from device names: the documented form, and names that try to leave the
// record folder, carry control characters, damaged UTF-8 or too many bytes.
#include <QtTest>

#include "RecordFileName.h"

// Builds and reads back the names of local recordings. RecordFileName joins a two-digit number, a
// device name, the one-based channel and the time as yyyyMMdd_hhmmss. RecordNamePart turns a raw
// device name field into a part safe for a file name. RecordFileChannels finds every device name
// and zero-based channel index that a file name of the program's forms can be read as.
class TestRecordFileName : public QObject {
    Q_OBJECT

private slots:
    void fileName()
    {
        const QDateTime t(QDate(2024, 3, 5), QTime(8, 9, 10));
        // Channel index 2 is written as 3, and the leading number is padded to two digits.
        QCOMPARE(RecordFileName(0, "Gate", 64, 2, t, QStringLiteral(".avi")),
                 QStringLiteral("00_Gate_3_20240305_080910.avi"));
        // An empty device name leaves two underscores next to each other.
        QCOMPARE(RecordFileName(9, "", 64, 0, t, QStringLiteral(".h264")),
                 QStringLiteral("09__1_20240305_080910.h264"));
    }

    void namePart_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << QByteArray("Gate 1") << QStringLiteral("Gate 1");
        QTest::newRow("utf-8 kept") << QByteArray("Tür Süd") << QStringLiteral("Tür Süd");
        // Slashes, backslashes and colons each become '_', so the name cannot make a folder or a
        // drive.
        QTest::newRow("slashes") << QByteArray("a/b\\c") << QStringLiteral("a_b_c");
        QTest::newRow("colon") << QByteArray("10.0.0.5:8000") << QStringLiteral("10.0.0.5_8000");
        // A dot right after a kept dot becomes '_', so no ".." survives. With the '/' turned to
        // '_', "../" gives ".__".
        QTest::newRow("parent") << QByteArray("../../etc/passwd") << QStringLiteral(".__.__etc_passwd");
        // The third dot follows an '_', not a dot, so it is kept.
        QTest::newRow("only dots") << QByteArray("...") << QStringLiteral("._.");
        QTest::newRow("controls") << QByteArray("a\nb\tc\x7f"
                                                "d\x01")
                                  << QStringLiteral("a_b_c_d_");
        // U+0085 is encoded as two bytes, yet it becomes one '_', the same as the ASCII controls.
        QTest::newRow("C1 control") << QByteArray("x\xc2\x85y") << QStringLiteral("x_y");
        // Each byte that is not valid UTF-8 becomes U+FFFD.
        QTest::newRow("damaged utf-8") << QByteArray("ab\xff\xfe") << QStringLiteral("ab\uFFFD\uFFFD");
        // With one-byte characters the cut falls exactly at the 64-byte limit.
        QTest::newRow("cut at 64 bytes") << QByteArray(70, 'x') << QString(64, QLatin1Char('x'));
        // 21 three-byte characters are 63 bytes; the 22nd would pass 64.
        QTest::newRow("cut at a character")
            << QString(30, QChar(0x20AC)).toUtf8() << QString(21, QChar(0x20AC));
        QTest::newRow("four-byte characters") << QByteArray("\xF0\x9F\x93\xB7"
                                                            "cam")
                                              << QStringLiteral("\U0001F4F7cam");
    }
    void namePart()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, part);
        QCOMPARE(RecordNamePart(name.constData(), size_t(name.size())), part);
    }

    // The stored name field has no terminator: only its 64 bytes are read.
    void unterminatedField()
    {
        char field[64 + 8];
        std::memset(field, 'n', sizeof field);
        QCOMPARE(RecordNamePart(field, 64), QString(64, QLatin1Char('n')));
        // A null field gives an empty name instead of being read.
        QCOMPARE(RecordNamePart(nullptr, 64), QString());
    }

    // The channels a file name may name, read back from every form the program names recordings by;
    // a device name holding "_" and digits gives each reading.
    void channelsOfAName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("readings"); // "<name>:<channel index>"
        const QString t = QStringLiteral("20240305_080910");
        QTest::newRow("live recording") << "00_Gate_3_" + t + ".avi" << QStringList{"Gate:2"};
        QTest::newRow("kept download") << "02_Gate_3_" + t + "_4.h264" << QStringList{"Gate:2"};
        QTest::newRow("partial download") << "00_Gate_3_" + t + ".mp4.part-77" << QStringList{"Gate:2"};
        QTest::newRow("no extension") << "00_Gate_3_" + t << QStringList{"Gate:2"};
        QTest::newRow("playback window") << "Net_Gate_3_1_StartTime_" + t + ".avi" << QStringList{"Gate:2"};
        QTest::newRow("playback window by file")
            << "11_Net_Gate_3_1_StartTime_" + t + ".avi" << QStringList{"Gate:2"};
        // Both splits are returned, the shorter name first: "A" with channel number 1, or
        // "A_1_<time>" with channel number 2.
        QTest::newRow("name with the form inside")
            << "00_A_1_" + t + "_2_" + t + ".avi" << QStringList{"A:0", "A_1_" + t + ":1"};
        QTest::newRow("name of digits") << "00_7_3_" + t + ".avi" << QStringList{"7:2"};
        // A channel number of 0 would be index -1, so no reading is given.
        QTest::newRow("channel 0") << "00_Gate_0_" + t + ".avi" << QStringList{};
        // Without the leading two-digit number the name matches no form.
        QTest::newRow("no family") << "Gate_3_" + t + ".avi" << QStringList{};
        // The time needs all six digits of hhmmss.
        QTest::newRow("time cut") << "00_Gate_3_20240305_0809.avi" << QStringList{};
        QTest::newRow("any other") << QStringLiteral("clip.h264") << QStringList{};
    }
    void channelsOfAName()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, readings);
        QStringList read;
        for (const RecordNameChannel& r : RecordFileChannels(file))
            read << QStringLiteral("%1:%2").arg(r.name).arg(r.channel);
        QCOMPARE(read, readings);
    }
};

QTEST_GUILESS_MAIN(TestRecordFileName)
#include "tst_recordfilename.moc"
