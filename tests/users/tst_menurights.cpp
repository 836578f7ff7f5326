// The menu-rights mask (bits, keys, orders, stored form) and the channel-rights maps (markers, the
// right test, the OR and AND merges). No widgets, no files.
#include <QtTest>

#include "CInitLanguage.h"
#include "ChannelRights.h"
#include "MenuRights.h"
#include "TextCipher.h"

// Checks MenuRights and ChannelRights with pure calls and no files. The menu mask has sixteen
// single-bit rights from 0x8000 down to 0x0001, each with a text key. Display and offer lists drop
// some of those bits, and a mask is stored as decimal text enciphered under its owner's name.
// Channel maps are keyed "device:channel" and hold decimal numbers in which each bit grants one
// kind of right; they can be merged by OR or narrowed by AND with a role.
class TstMenuRights : public QObject {
    Q_OBJECT
private slots:
    void bitTableAndOrders()
    {
        const QList<int> table = MenuRights::TableOrder();
        QCOMPARE(table.size(), 16);
        int all = 0;
        for (int i = 0; i < table.size(); ++i) {
            // Bit i of the table is 0x8000 shifted right i times; for example i=2 gives 0x2000,
            // whose key is "User.event".
            QCOMPARE(table[i], 0x8000 >> i);
            QVERIFY(MenuRights::Key(table[i]));
            all |= table[i];
        }
        // ORing all sixteen bits gives kAll, so kAll covers every table bit.
        QCOMPARE(all, MenuRights::kAll);
        QCOMPARE(QString::fromLatin1(MenuRights::Key(0x2000)), QStringLiteral("User.event"));
        QCOMPARE(QString::fromLatin1(MenuRights::Key(0x0010)), QStringLiteral("User.Toue&Task"));
        // Key names a single bit only: 0x0003 holds two bits and 0 holds none, so both give null.
        QVERIFY(!MenuRights::Key(0x0003));
        QVERIFY(!MenuRights::Key(0));

        // The four never-offered bits are neither shown nor offered; 0x0004 only to "admin".
        const QList<int> display{0x8000, 0x4000, 0x2000, 0x0100, 0x0080, 0x0040,
                                 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001};
        // 0x1000, 0x0800, 0x0400 and 0x0200 are the bits left out of this list.
        QCOMPARE(MenuRights::DisplayOrder(), display);
        QList<int> newRole = display;
        newRole.removeAll(0x0004);
        QCOMPARE(MenuRights::OfferedToRole(false), newRole);
        QCOMPARE(MenuRights::OfferedToRole(true), display);
        // 0x1E05 is 0x1E00 (the four bits never offered) plus 0x0004 and 0x0001; only the offered
        // bits come back, in display order.
        QCOMPARE(MenuRights::BitsOf(0x1E05, false), QList<int>{0x0001});
        QCOMPARE(MenuRights::BitsOf(0x1E05, true), (QList<int>{0x0004, 0x0001}));
    }

    // A new role with every box checked stores exactly the eleven offered bits, as "%d" under the
    // cipher with the role's name as suffix.
    void storedFormOfANewRole()
    {
        int mask = 0;
        for (int bit : MenuRights::OfferedToRole(false))
            mask = MenuRights::AddBitByText(mask, Translate(MenuRights::Key(bit)));
        // 0xE000 from the top three bits plus 0x01FB from the lower offered bits gives 0xE1FB.
        QCOMPARE(mask, 0xE1FB);
        // Text that matches no key leaves the mask unchanged.
        QCOMPARE(MenuRights::AddBitByText(mask, QStringLiteral("no such right")), mask);

        QString hex;
        QVERIFY(MenuRights::EncipherMask(mask, QStringLiteral("guards"), &hex));
        QByteArray plain;
        QVERIFY(DecryptFromHex(hex.toUtf8(), QByteArrayLiteral("guards"), &plain));
        // The plain text is the decimal "57851", which is 0xE1FB.
        QCOMPARE(plain, QByteArray::number(0xE1FB));
        QCOMPARE(MenuRights::DecipherMask(hex, QStringLiteral("guards")), 0xE1FB);
    }

    void decipherMask_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("mask");
        QString admin;
        QVERIFY(MenuRights::EncipherMask(0xFFFF, QStringLiteral("admin"), &admin));
        QTest::newRow("stored") << admin << "admin" << 0xFFFF;
        QTest::newRow("missing") << QString() << "admin" << 0;
        QTest::newRow("not hexadecimal") << "XYZ1"
                                         << "admin" << 0;
        // Dropping the last hex digit leaves an odd length, which cannot decode.
        QTest::newRow("odd length") << admin.left(admin.size() - 1) << "admin" << 0;
        // Another owner's text (a copied attribute, a renamed owner) grants nothing.
        QTest::newRow("other owner") << admin << "bob" << 0;
    }
    void decipherMask()
    {
        QFETCH(QString, hex);
        QFETCH(QString, owner);
        QFETCH(int, mask);
        QCOMPARE(MenuRights::DecipherMask(hex, owner), mask);
    }

    void ownerTooLongForTheCipher()
    {
        QString hex = QStringLiteral("kept");
        // A 100-character owner is too long for the cipher, so the call fails and leaves the
        // output untouched.
        QVERIFY(!MenuRights::EncipherMask(0x8000, QString(100, QLatin1Char('n')), &hex));
        QCOMPARE(hex, QStringLiteral("kept"));
    }

    void hasRight_data()
    {
        QTest::addColumn<ChannelRightsMap>("map");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("granted");
        const ChannelRightsMap three{{"12:0", "3"}, {"12:1", "16"}, {"5:2", "junk"}};
        QTest::newRow("admin marker") << ChannelRights::AllChannels() << "99:9" << 4 << true;
        QTest::newRow("add marker") << ChannelRights::NoChannels() << "12:0" << 0 << false;
        // Value 3 holds bits 0 and 1, so it grants kinds 0 and 1 but not kind 2.
        QTest::newRow("3 preview") << three << "12:0" << 0 << true;
        QTest::newRow("3 playback") << three << "12:0" << 1 << true;
        QTest::newRow("3 backup") << three << "12:0" << 2 << false;
        // 16 is bit 4, so it grants kind 4 and nothing else.
        QTest::newRow("16 e_focus") << three << "12:1" << 4 << true;
        QTest::newRow("16 preview") << three << "12:1" << 0 << false;
        QTest::newRow("absent") << three << "12:2" << 0 << false;
        QTest::newRow("no number") << three << "5:2" << 0 << false;
        QTest::newRow("kind out of range") << three << "12:0" << 7 << false;
    }
    void hasRight()
    {
        QFETCH(ChannelRightsMap, map);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(bool, granted);
        QCOMPARE(ChannelRights::HasRight(map, key, kind), granted);
    }

    void merges()
    {
        ChannelRightsMap target{{"12:3", "1"}, {"7:0", "4"}};
        // Shared keys are ORed (1|2=3 for 12:3); keys found only in the source are added, and the
        // target's other keys stay.
        ChannelRights::OrInto(target, {{"12:3", "2"}, {"8:1", "8"}});
        QCOMPARE(target, (ChannelRightsMap{{"12:3", "3"}, {"7:0", "4"}, {"8:1", "8"}}));

        ChannelRightsMap user{{"12:3", "3"}, {"9:9", "1"}};
        // The user's 12:3 becomes 3 AND 1 = 1; 9:9, which the role lacks, drops to 0; the role's
        // 1:1 is not added to the user.
        ChannelRights::AndWithRole({{"12:3", "1"}, {"1:1", "31"}}, user);
        QCOMPARE(user, (ChannelRightsMap{{"12:3", "1"}, {"9:9", "0"}}));
        QCOMPARE(ChannelRights::Key(12, 0), QStringLiteral("12:0"));
    }
};

QTEST_GUILESS_MAIN(TstMenuRights)
#include "tst_menurights.moc"
