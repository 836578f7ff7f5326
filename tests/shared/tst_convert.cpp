// Time and character conversions: UTF-8 decoding and encoding (including sequences cut by the
// terminator), UTF-8 to and from the double-byte ANSI code page, and local-time fields.
#include <QtTest>
#include <cstring>

#include "CharConvert.h"
#include "TimeConvert.h"

class TstConvert : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("value");
        QTest::newRow("ascii") << QByteArray("A") << 1 << 0x41;
        QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << 2 << 0xE9;
        QTest::newRow("three bytes") << QByteArray("\xE4\xB8\xAD") << 3 << 0x4E2D;
        QTest::newRow("four bytes kept in 16 bits") << QByteArray("\xF0\x9F\x98\x80") << 4 << 0xF600;
        QTest::newRow("lone continuation") << QByteArray("\x80") << 8 << -1;
        QTest::newRow("0xFE") << QByteArray("\xFE") << 8 << -1;
        QTest::newRow("cut after lead") << QByteArray("\xE4") << 8 << -1;
        QTest::newRow("cut after one continuation") << QByteArray("\xE4\xB8") << 8 << -1;
        QTest::newRow("six-byte lead cut") << QByteArray("\xFC\x80\x80") << 8 << -1;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, length);
        QFETCH(int, value);
        // A guard byte after the terminator must never be read into the value.
        QByteArray buffer = bytes;
        buffer.append('\0');
        buffer.append('\xBF');
        uint16_t out = 0xAAAA;
        QCOMPARE(Utf8DecodeChar(&out, reinterpret_cast<const unsigned char*>(buffer.constData())), length);
        QCOMPARE(int(out), value < 0 ? 0xAAAA : value);
        QCOMPARE(Utf8DecodeChar(&out, nullptr), -1);
    }

    void encode()
    {
        unsigned char out[3];
        QCOMPARE(Utf8EncodeChar(out, 0), -1);
        QCOMPARE(Utf8EncodeChar(out, 0x41), 1);
        QCOMPARE(Utf8EncodeChar(out, 0xE9), 2);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 2), QByteArray("\xC3\xA9"));
        QCOMPARE(Utf8EncodeChar(out, 0x4E2D), 3);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 3), QByteArray("\xE4\xB8\xAD"));
    }

    void ansiRoundTrip()
    {
        char out[32];
        std::memset(out, 'x', sizeof out);
        QCOMPARE(Utf8ToAnsi("a中文b", out), size_t(6));
        QCOMPARE(QByteArray(out), QByteArray("a\xD6\xD0\xCE\xC4"
                                             "b"));
        QCOMPARE(AnsiToUtf8(out), QStringLiteral("a中文b"));

        // Bytes that start no sequence are skipped; a cut sequence at the end is dropped.
        QCOMPARE(Utf8ToAnsi("a\x80z\xE4", out), size_t(2));
        QCOMPARE(QByteArray(out), QByteArray("az"));
        // A lead byte cut off by the terminator ends the text.
        QCOMPARE(AnsiToUtf8("ok\xD6"), QStringLiteral("ok"));
        // The output never overruns the buffer and is always terminated.
        char small[4];
        QCOMPARE(Utf8ToAnsi("中文字", small), size_t(2));
        QCOMPARE(QByteArray(small), QByteArray("\xD6\xD0"));
        QCOMPARE(AnsiToUtf8(nullptr), QString());

        unsigned char two[2];
        int count = 0;
        WideCharToAnsi(0x4E2D, two, &count);
        QCOMPARE(count, 2);
        uint16_t unit = 0;
        QCOMPARE(AnsiCharToWide(two, &unit), 1);
        QCOMPARE(int(unit), 0x4E2D);
        WideCharToAnsi(0x263A, two, &count); // no ANSI form
        QCOMPARE(count, 1);
        QCOMPARE(two[0], static_cast<unsigned char>('?'));
    }

    void timeFields()
    {
        const int fields[6] = {2024, 2, 29, 13, 45, 7};
        const int64_t t = FieldsToTime(fields);
        QVERIFY(t != kInvalidTime);
        int back[6] = {};
        TimeToFields(back, t);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(back), sizeof back),
                 QByteArray(reinterpret_cast<const char*>(fields), sizeof fields));

        const int impossible[6] = {2023, 2, 29, 0, 0, 0};
        QCOMPARE(FieldsToTime(impossible), kInvalidTime);
        const int badHour[6] = {2023, 1, 1, 24, 0, 0};
        QCOMPARE(FieldsToTime(badHour), kInvalidTime);

        // Only the low 32 bits of a time value count, read unsigned.
        int a[6], b[6];
        TimeToFields(a, 0x100000000LL + 1000);
        TimeToFields(b, 1000);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(a), sizeof a),
                 QByteArray(reinterpret_cast<char*>(b), sizeof b));
    }
};

QTEST_GUILESS_MAIN(TstConvert)
#include "tst_convert.moc"
