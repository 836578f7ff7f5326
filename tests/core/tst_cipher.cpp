// The Blowfish block cipher against the published test vectors, its modes, and the stored-text
// format of EncryptString/DecryptString: padding, suffix, hexadecimal form and bounds.
#include <QtTest>
#include <cstring>

#include "BlowfishCipher.h"
#include "TextCipher.h"

namespace {

// Turns a hex literal into raw bytes, so keys, plaintexts and ciphertexts in the rows can be
// written as hex.
QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Views a byte array's storage as uint8_t for the cipher API. The pointer is valid only while that
// array lives, so every caller passes a named array.
const uint8_t* U8(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// Deciphers stored hex with the program's key and returns every plaintext byte, padding included.
QByteArray RawPlaintext(const char* hex)
{
    // The stored form is hexadecimal, so it is turned back into cipher bytes before deciphering.
    const QByteArray cipher = QByteArray::fromHex(hex);
    const uint8_t key[8] = {0x7a, 0x3c, 0x9e, 0x5f, 0xb1, 0x8d, 0x42, 0xe6};
    BlowfishCipher bf(key, 8);
    // The output buffer has the ciphertext's full length, so the zero padding stays in the result
    // and is not cut at the first zero byte.
    QByteArray plain(cipher.size(), '\0');
    // The checks in paddingAndHexLength on text, suffix and zero bytes pass only if ECB with this
    // key gives back what EncryptString enciphered.
    bf.Decrypt(U8(cipher), reinterpret_cast<uint8_t*>(plain.data()), size_t(cipher.size()), CIPHER_ECB);
    return plain;
}

} // namespace

// Each slot builds its own cipher, so no state passes from one test to the next.
class TstCipher : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a key, one 8-byte plaintext block and the cipher block expected for it.
    void blockVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // The algorithm author's published ECB vectors.
        QTest::newRow("zero") << Bytes("0000000000000000") << Bytes("0000000000000000")
                              << Bytes("4EF997456198DD78");
        QTest::newRow("ones") << Bytes("FFFFFFFFFFFFFFFF") << Bytes("FFFFFFFFFFFFFFFF")
                              << Bytes("51866FD5B85ECB8A");
        QTest::newRow("3000") << Bytes("3000000000000000") << Bytes("1000000000000001")
                              << Bytes("7D856F9A613063F2");
        QTest::newRow("1111") << Bytes("1111111111111111") << Bytes("1111111111111111")
                              << Bytes("2466DD878B963C9D");
        QTest::newRow("0123") << Bytes("0123456789ABCDEF") << Bytes("1111111111111111")
                              << Bytes("61F9C3802281B096");
        QTest::newRow("FEDC") << Bytes("FEDCBA9876543210") << Bytes("0123456789ABCDEF")
                              << Bytes("0ACEAB0FC6A0A28D");
        // Variable key length: one byte and 24 bytes of the same key stream.
        QTest::newRow("key1") << Bytes("F0") << Bytes("FEDCBA9876543210") << Bytes("F9AD597C49DB005E");
        QTest::newRow("key24") << Bytes("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677")
                               << Bytes("FEDCBA9876543210") << Bytes("05044B62FA52D080");
    }
    void blockVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // The key length comes from the array, so the one-byte and 24-byte rows exercise key setup
        // of other lengths than eight.
        BlowfishCipher bf(U8(key), int(key.size()));
        QByteArray data = plain;
        // Exactly one 8-byte block, enciphered in place.
        QVERIFY(bf.Encrypt(reinterpret_cast<uint8_t*>(data.data()), 8, CIPHER_ECB));
        // Compared as upper-case hex, so a failure prints readable bytes.
        QCOMPARE(data.toHex().toUpper(), cipher.toHex().toUpper());
        // Deciphering in place with the same key must give back the plaintext.
        QVERIFY(bf.Decrypt(reinterpret_cast<uint8_t*>(data.data()), 8, CIPHER_ECB));
        QCOMPARE(data, plain);
    }

    void modes()
    {
        const QByteArray key = Bytes("0123456789ABCDEF");
        // The starting chain for CBC and CFB; ECB does not use it.
        CipherBlock iv{0x01020304u, 0x05060708u};
        BlowfishCipher bf(U8(key), 8, iv);
        const QByteArray plain(16, 'x'); // two identical blocks

        QByteArray ecb(16, 0), cbc(16, 0), cfb(16, 0), back(16, 0);
        QVERIFY(bf.Encrypt(U8(plain), reinterpret_cast<uint8_t*>(ecb.data()), 16, CIPHER_ECB));
        QVERIFY(bf.Encrypt(U8(plain), reinterpret_cast<uint8_t*>(cbc.data()), 16, CIPHER_CBC));
        QVERIFY(bf.Encrypt(U8(plain), reinterpret_cast<uint8_t*>(cfb.data()), 16, CIPHER_CFB));
        // ECB enciphers each block alone, so two equal plaintext blocks give two equal cipher
        // blocks.
        QCOMPARE(ecb.left(8), ecb.mid(8));
        // CBC and CFB carry the previous block into the next, so equal plaintext blocks give
        // different cipher blocks.
        QVERIFY(cbc.left(8) != cbc.mid(8));
        QVERIFY(cfb.left(8) != cfb.mid(8));

        // Each call starts again from the construction chain, so a second call repeats the first.
        QByteArray cbc2(16, 0);
        // Its result is checked by comparing bytes rather than through the return value.
        bf.Encrypt(U8(plain), reinterpret_cast<uint8_t*>(cbc2.data()), 16, CIPHER_CBC);
        QCOMPARE(cbc2, cbc);

        // The same buffer back is fully overwritten (16 bytes) for each mode, so each comparison
        // checks only that mode's result.
        for (CipherMode mode : {CIPHER_ECB, CIPHER_CBC, CIPHER_CFB}) {
            const QByteArray& c = mode == CIPHER_ECB ? ecb : mode == CIPHER_CBC ? cbc : cfb;
            QVERIFY(bf.Decrypt(U8(c), reinterpret_cast<uint8_t*>(back.data()), 16, mode));
            QCOMPARE(back, plain);
        }
    }

    void lengthNotMultipleOfEightLeavesData()
    {
        const QByteArray key = Bytes("0123456789ABCDEF");
        BlowfishCipher bf(U8(key), 8);
        QByteArray data("abcdefghijk");
        const QByteArray before = data;
        // 11 is not a multiple of eight, so the call is refused.
        QVERIFY(!bf.Encrypt(reinterpret_cast<uint8_t*>(data.data()), 11, CIPHER_ECB));
        // Zero length is refused too.
        QVERIFY(!bf.Encrypt(reinterpret_cast<uint8_t*>(data.data()), 0, CIPHER_ECB));
        QCOMPARE(data, before);
    }

    void longKeyIsCutTo56Bytes()
    {
        QByteArray key(60, 'k');
        QByteArray cut = key.left(56);
        // The change comes after cut was taken, so only a's key differs, and only past its 56th
        // byte.
        key[58] = 'z'; // beyond the 56th byte: must not matter
        BlowfishCipher a(U8(key), int(key.size())), b(U8(cut), int(cut.size()));
        // The same block goes through both ciphers. Equal results show that bytes past 56 took no
        // part in the key setup.
        CipherBlock x{1, 2}, y{1, 2};
        a.EncryptBlock(x);
        b.EncryptBlock(y);
        QCOMPARE(x.left, y.left);
        QCOMPARE(x.right, y.right);
    }

    void paddingAndHexLength_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<int>("hexChars");
        // hexChars is twice the ciphertext length. Here "pass" and "abc" are 7 bytes; one zero
        // byte makes 8, which gives 16 hex characters.
        QTest::newRow("7 bytes: one block") << QByteArray("pass") << QByteArray("abc") << 16;
        QTest::newRow("8 bytes: a whole zero block more") << QByteArray("pass") << QByteArray("word") << 32;
        // 0 + 5 bytes plus 3 zero bytes make one block: 16 hex characters.
        QTest::newRow("empty text, suffix admin") << QByteArray("") << QByteArray("admin") << 16;
        // 10 + 6 = 16 bytes; at least one zero byte is needed, so a whole block of eight is added:
        // 24 bytes, 48 hex characters.
        QTest::newRow("16 bytes") << QByteArray("0123456789") << QByteArray("abcdef") << 48;
        // Six Cyrillic letters are 12 bytes in UTF-8; with "user" that is 16 bytes, so 24 with
        // padding and 48 hex characters.
        QTest::newRow("UTF-8 text, 16 bytes") << QByteArray("пароль") << QByteArray("user") << 48;
    }
    void paddingAndHexLength()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, suffix);
        QFETCH(int, hexChars);
        char out[256] = {};
        QVERIFY(EncryptString(text.constData(), out, suffix.constData()));
        const QByteArray hex(out);
        QCOMPARE(hex.size(), hexChars);
        // Only upper-case hex is written; badHexRefused shows that lower case is refused when
        // read.
        QCOMPARE(hex, hex.toUpper());
        for (char c : hex)
            QVERIFY((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));

        // The plaintext is text, suffix and 1..8 zero bytes.
        const QByteArray plain = RawPlaintext(out);
        const QByteArray expected = text + suffix;
        QCOMPARE(plain.left(expected.size()), expected);
        const QByteArray padding = plain.mid(expected.size());
        // There is always at least one zero byte, so the end of the text can be found even when
        // text and suffix fill whole blocks.
        QVERIFY(padding.size() >= 1 && padding.size() <= 8);
        QCOMPARE(padding, QByteArray(padding.size(), '\0'));

        char back[256] = {};
        // A round trip removes both the padding and the suffix.
        QVERIFY(DecryptString(out, back, suffix.constData()));
        QCOMPARE(QByteArray(back), text);
    }

    void suffixIsCountedNotCompared()
    {
        char out[256] = {};
        QVERIFY(EncryptString("secret", out, "alice"));
        char back[256] = {};
        // As many bytes are dropped as the suffix has, and they are not compared: "alice" and
        // "bobby" are both 5 bytes.
        QVERIFY(DecryptString(out, back, "bobby")); // same length, other name
        QCOMPARE(QByteArray(back), QByteArray("secret"));
        char shorter[256] = {};
        QVERIFY(DecryptString(out, shorter, "bob"));
        // "bob" drops only 3 of the 5 bytes of "alice", which leaves "al" on the text.
        QCOMPARE(QByteArray(shorter), QByteArray("secretal"));
        // The same password for two users gives two ciphertexts.
        char other[256] = {};
        QVERIFY(EncryptString("secret", other, "bobby"));
        // The suffix is enciphered with the text, so another suffix changes the ciphertext.
        QVERIFY(QByteArray(out) != QByteArray(other));
    }

    void badHexRefused_data()
    {
        QTest::addColumn<QByteArray>("hex");
        char valid[256] = {};
        // Each row is built from a real ciphertext, so it differs from a valid one in a single
        // property.
        EncryptString("secret", valid, "alice");
        QTest::newRow("lower case") << QByteArray(valid).toLower();
        QTest::newRow("odd length") << QByteArray(valid).left(15);
        // 14 hex characters are 7 bytes, less than one whole block.
        QTest::newRow("not a block") << QByteArray(valid).left(14);
        QTest::newRow("other character") << QByteArray("0123456789ABCDEG");
        QTest::newRow("empty") << QByteArray();
        // 208 hex characters are 104 bytes, more than the 96 that can be read back.
        QTest::newRow("over 96 bytes") << QByteArray(2 * 104, 'A');
    }
    void badHexRefused()
    {
        QFETCH(QByteArray, hex);
        char out[256];
        // The 0x55 fill shows any byte written into out.
        std::memset(out, 0x55, sizeof out);
        QVERIFY(!DecryptString(hex.constData(), out, "alice"));
        // DecryptText refuses the same malformed hex.
        QVERIFY(!DecryptText(hex.constData(), out, sizeof out));
        QCOMPARE(static_cast<unsigned char>(out[0]), 0x55u); // nothing written
    }

    void plaintextShorterThanSuffixRefused()
    {
        char out[256] = {};
        // With an empty suffix the plaintext is "ab" plus zero padding, far shorter than the
        // 10-byte suffix below.
        QVERIFY(EncryptString("ab", out, ""));
        char back[256];
        std::memset(back, 0x55, sizeof back);
        QVERIFY(!DecryptString(out, back, "longsuffix"));
        QCOMPARE(static_cast<unsigned char>(back[0]), 0x55u);
    }

    void boundsRefuseWhatDoesNotFit()
    {
        char out[256] = {};
        // Text and suffix of 95 bytes give 96 ciphertext bytes, the most that can be read back.
        const QByteArray most(95 - 5, 'a');
        QVERIFY(EncryptString(most.constData(), out, "admin"));
        QCOMPARE(QByteArray(out).size(), 192);
        char back[256] = {};
        QVERIFY(DecryptString(out, back, "admin"));
        QCOMPARE(QByteArray(back), most);

        // 91 + 5 = 96 bytes would need a further whole zero block, 104 bytes in all, which is past
        // the bound.
        const QByteArray tooLong(96 - 5, 'a');
        QVERIFY(!EncryptString(tooLong.constData(), out, "admin"));
        const QByteArray huge(5000, 'a');
        QVERIFY(!EncryptString(huge.constData(), out, "admin"));

        // Destination too small for the hexadecimal text and its terminator.
        char small[16];
        // 7 bytes pad to 8, which is 16 hex characters plus a terminator: 17 bytes are needed.
        QVERIFY(!EncryptString("1234567", small, sizeof small, ""));
        char exact[17];
        QVERIFY(EncryptString("1234567", exact, sizeof exact, ""));

        // Deciphered text that does not fit the destination (a 64-byte password field).
        const QByteArray long70(70, 'p');
        QVERIFY(EncryptString(long70.constData(), out, "u"));
        char field[64] = {};
        QVERIFY(!DecryptString(out, field, "u"));
    }

    void textFormsRoundTrip()
    {
        char out[256] = {};
        QVERIFY(EncryptText("65535", out, sizeof out));
        char back[256];
        std::memset(back, 0x55, sizeof back);
        QVERIFY(DecryptText(out, back, sizeof back));
        QCOMPARE(QByteArray(back), QByteArray("65535"));

        QByteArray hex, plain;
        // Non-ASCII text checks that UTF-8 bytes pass through unchanged in the QByteArray form.
        QVERIFY(EncryptToHex("Grüße", kAnswerSuffix, &hex));
        QVERIFY(DecryptFromHex(hex, kAnswerSuffix, &plain));
        QCOMPARE(QString::fromUtf8(plain), QStringLiteral("Grüße"));
    }
};

// No widgets are used, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TstCipher)
#include "tst_cipher.moc"
