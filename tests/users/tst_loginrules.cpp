// The login's rules without the dialog: the check of name and password against the user store (every
// refusal, damaged stored passwords included), the Config.ini [Login] settings as read at start and
// written after a login (the password is kept only when asked for), what a login leaves in the
// context and the data manager, and the byte limits of the user fields.
#include <QtTest>

#include "CAppContext.h"
#include "LoginFixture.h"
#include "TextCipher.h"
#include "UserFieldLimits.h"

// Checks the login rules through data-driven Qt Test slots. Each *_data slot fills a table of
// rows, and its partner slot fetches one row, builds a fresh LoginFixture and compares what the
// function under test returns. Damaged user records are planted with AddRawUser, using cipher text
// that EncipherOwnedText makes with an owner's name as suffix. The settings tests write a [Login]
// group with SetLogin, run ReadLoginSettings or WriteLoginSettings on ConfigPath, and read keys
// back with LoginValue and HasLoginKey. ApplyLogin is checked through the CAppContext and
// CDataManager singletons, so it must replace, not merge, whatever an earlier login left there.
class TstLoginRules : public QObject {
    Q_OBJECT

private slots:
    void checkUserPassword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("expected");
        // The enum results travel through the table as ints, so each row can hold them in the int
        // column declared above.
        const int ok = int(LoginCheck::Accepted), unknown = int(LoginCheck::UnknownUser),
                  wrong = int(LoginCheck::WrongPassword), damaged = int(LoginCheck::DamagedPassword);
        QTest::newRow("admin, right password") << "admin"
                                               << "Secret12" << ok;
        QTest::newRow("other user") << "bob"
                                    << "b0b-pass" << ok;
        QTest::newRow("non-ASCII name and password")
            << QString::fromUtf8("zoë") << QString::fromUtf8("pässwörd") << ok;
        QTest::newRow("unknown user") << "carol"
                                      << "Secret12" << unknown;
        QTest::newRow("empty name") << ""
                                    << "" << unknown;
        // Names compare exactly: a different letter case or a trailing blank makes another name,
        // and that name is unknown.
        QTest::newRow("name case differs") << "Admin"
                                           << "Secret12" << unknown;
        QTest::newRow("name with a blank") << "admin "
                                           << "Secret12" << unknown;
        QTest::newRow("wrong password") << "admin"
                                        << "Secret13" << wrong;
        // Passwords compare with their case, so "secret12" is wrong for admin's "Secret12".
        QTest::newRow("password case differs") << "admin"
                                               << "secret12" << wrong;
        QTest::newRow("password of another user") << "admin"
                                                  << "b0b-pass" << wrong;
        // A known name with an empty typed password counts as a wrong password, not as an unknown
        // user.
        QTest::newRow("empty typed password") << "admin"
                                              << "" << wrong;
        // These rows give a damaged result: the stored text is missing, not hexadecimal, of odd
        // length, or enciphered under another name.
        QTest::newRow("stored password empty") << "empty"
                                               << "" << damaged;
        QTest::newRow("stored password no hex") << "nohex"
                                                << "" << damaged;
        QTest::newRow("stored password odd length") << "odd"
                                                    << "" << damaged;
        QTest::newRow("stored password of another name") << "eve"
                                                         << "Secret12" << damaged;
    }
    void checkUserPassword()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, expected);
        LoginFixture tree;
        LoginFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Secret12"));
        // The third argument is the menu-rights mask; applyLogin reads the same value back through
        // nUserRight.
        LoginFixture::AddUser(QStringLiteral("bob"), QStringLiteral("b0b-pass"), 3);
        LoginFixture::AddUser(QString::fromUtf8("zoë"), QString::fromUtf8("pässwörd"), 1);
        LoginFixture::AddRawUser(QStringLiteral("empty"), QString());
        LoginFixture::AddRawUser(QStringLiteral("nohex"), QStringLiteral("not a cipher text"));
        QString cipher;
        // Empty plain text enciphered for owner "odd" gives a well-formed cipher that the next
        // line cuts.
        QVERIFY(EncipherOwnedText(QString(), QStringLiteral("odd"), &cipher));
        // chopped(1) drops the last hex digit, so the length is odd and the text cannot decode
        // into whole bytes.
        LoginFixture::AddRawUser(QStringLiteral("odd"), cipher.chopped(1));
        // Eve's record carries the cipher text of "Secret12" + "ava": a name as long as hers, so only
        // the name at the end tells the copied record from her own.
        QVERIFY(EncipherOwnedText(QStringLiteral("Secret12"), QStringLiteral("ava"), &cipher));
        LoginFixture::AddRawUser(QStringLiteral("eve"), cipher);
        // The user table holds every record at once, so each row also proves that the other
        // records do not disturb its own.
        QCOMPARE(int(CheckUserPassword(name, password)), expected);
    }

    void missingOrUnreadableStoreRefusesEveryone()
    {
        LoginFixture tree;
        // No user has been added yet, so every name is refused as unknown.
        QCOMPARE(int(CheckUserPassword(QStringLiteral("admin"), QString())), int(LoginCheck::UnknownUser));
        // The XML stops inside an element; a store that cannot be parsed also gives UnknownUser,
        // not DamagedPassword.
        tree.Tree().Write(QStringLiteral("Organization/userinfo.xml"),
                          "<UserInfo><Users><User name=\"admin\"");
        QCOMPARE(int(CheckUserPassword(QStringLiteral("admin"), QString())), int(LoginCheck::UnknownUser));
    }

    void readSettings_data()
    {
        QTest::addColumn<QString>("remember");
        QTest::addColumn<QString>("autoLogin");
        QTest::addColumn<bool>("validPw");
        QTest::addColumn<bool>("expectRemember");
        QTest::addColumn<bool>("expectAuto");
        QTest::addColumn<QString>("expectPassword");
        QTest::newRow("both true") << "true"
                                   << "true" << true << true << true << "Secret12";
        QTest::newRow("remember only") << "true"
                                       << "false" << true << true << false << "Secret12";
        // The password is read only when RemeberPW is true; AutoLogin is still reported as stored.
        QTest::newRow("auto without remember") << "false"
                                               << "true" << true << false << true << "";
        // Only the exact text "true" counts, so "True" and "1" both read as false.
        QTest::newRow("flags are exact") << "True"
                                         << "1" << true << false << false << "";
        // A PW that does not decipher leaves the password empty but keeps the remember flag.
        QTest::newRow("damaged PW") << "true"
                                    << "false" << false << true << false << "";
    }
    void readSettings()
    {
        QFETCH(QString, remember);
        QFETCH(QString, autoLogin);
        QFETCH(bool, validPw);
        QFETCH(bool, expectRemember);
        QFETCH(bool, expectAuto);
        QFETCH(QString, expectPassword);
        LoginFixture tree;
        // Used as is when validPw is false: it is even-length hex and still yields no password, so
        // the failure lies in the cipher and not in the hex.
        QString pw = QStringLiteral("0123ABCD");
        if (validPw)
            QVERIFY(EncipherOwnedText(QStringLiteral("Secret12"), QStringLiteral("admin"), &pw));
        // The key names must match Config.ini exactly, RemeberPW included; writeSettings reads the
        // same keys back.
        tree.SetLogin({{"User", "admin"}, {"PW", pw}, {"RemeberPW", remember}, {"AutoLogin", autoLogin}});
        const LoginSettings s = ReadLoginSettings(tree.ConfigPath());
        QCOMPARE(s.user, QStringLiteral("admin"));
        QCOMPARE(s.remember, expectRemember);
        QCOMPARE(s.autoLogin, expectAuto);
        QCOMPARE(s.password, expectPassword);
    }

    void readSettingsWithoutFile()
    {
        LoginFixture tree;
        // With no file at all, every field keeps its empty or false default.
        QFile::remove(tree.ConfigPath());
        const LoginSettings s = ReadLoginSettings(tree.ConfigPath());
        QVERIFY(s.user.isEmpty() && s.password.isEmpty() && !s.remember && !s.autoLogin);
    }

    // The password stays on disk only when the user asked to remember it; automatic login goes with
    // it; the other keys of the file are kept.
    void writeSettings_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("pwKept");
        QTest::addColumn<QString>("autoText");
        QTest::newRow("remember and auto") << true << true << true << "true";
        QTest::newRow("remember only") << true << false << true << "false";
        QTest::newRow("nothing remembered") << false << false << false << "false";
        QTest::newRow("auto without remember") << false << true << false << "false";
    }
    void writeSettings()
    {
        QFETCH(bool, remember);
        QFETCH(bool, autoLogin);
        QFETCH(bool, pwKept);
        QFETCH(QString, autoText);
        LoginFixture tree;
        // First must survive the write; the old PW must vanish when nothing is remembered and be
        // replaced when it is.
        tree.SetLogin({{"First", "false"}, {"PW", "OLDOLDOLDOLDOLDO"}});
        LoginSettings s;
        s.user = QStringLiteral("bob");
        s.password = QStringLiteral("b0b-pass");
        s.remember = remember;
        s.autoLogin = autoLogin;
        QVERIFY(WriteLoginSettings(tree.ConfigPath(), s));
        QCOMPARE(tree.LoginValue(QStringLiteral("User")), QStringLiteral("bob"));
        QCOMPARE(tree.LoginValue(QStringLiteral("RemeberPW")),
                 remember ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(tree.LoginValue(QStringLiteral("AutoLogin")), autoText);
        QCOMPARE(tree.LoginValue(QStringLiteral("First")), QStringLiteral("false"));
        QCOMPARE(tree.HasLoginKey(QStringLiteral("PW")), pwKept);
        const LoginSettings back = ReadLoginSettings(tree.ConfigPath());
        // Reading back gives the plain password, so the writer enciphers it in a form the reader
        // can undo.
        QCOMPARE(back.password, pwKept ? s.password : QString());
        // No line here sets style/style, so its value 1 must survive from the file as the fixture
        // left it.
        QCOMPARE(QSettings(tree.ConfigPath(), QSettings::IniFormat).value("style/style").toInt(), 1);
    }

    void applyLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("channels"); // key=value pairs expected in the channel map
        QTest::addColumn<QStringList>("devices");
        QTest::newRow("admin") << "admin" << 0xFFFF << QStringList{"admin=admin"}
                               << QStringList{"admin=admin"};
        // The device map gets 7=3, which is what 1 OR 3 gives for bob's channels 7:0 and 7:1.
        QTest::newRow("operator") << "bob" << 3 << QStringList{"7:0=1", "7:1=3"} << QStringList{"7=3"};
    }
    void applyLogin()
    {
        QFETCH(QString, name);
        QFETCH(int, mask);
        QFETCH(QStringList, channels);
        QFETCH(QStringList, devices);
        LoginFixture tree;
        // The administrator's stored channel rights do not count: the single "admin" entry does.
        LoginFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Secret12"), 0xFFFF, {{"9:0", "1"}});
        LoginFixture::AddUser(QStringLiteral("bob"), QStringLiteral("b0b-pass"), 3,
                              {{"7:0", "1"}, {"7:1", "3"}});
        CAppContext* ctx = CAppContext::GetInstance();
        // The expected lists have no 5:5 entry, so ApplyLogin must clear the maps before filling
        // them.
        ctx->mapChannelRight.insert(QStringLiteral("5:5"), QStringLiteral("1")); // a previous user's
        ApplyLogin(name);
        QCOMPARE(ctx->strUserName, name);
        QCOMPARE(ctx->nUserRight, mask);
        QStringList gotChannels, gotDevices;
        // Both maps are flattened to key=value text in iteration order, so the expected lists must
        // follow that order.
        for (auto it = ctx->mapChannelRight.begin(); it != ctx->mapChannelRight.end(); ++it)
            gotChannels << it.key() + QLatin1Char('=') + it.value();
        for (auto it = ctx->mapDeviceRight.begin(); it != ctx->mapDeviceRight.end(); ++it)
            gotDevices << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(gotChannels, channels);
        QCOMPARE(gotDevices, devices);
        CDataManager* data = CDataManager::GetInstance();
        QCOMPARE(data->currentUserName, name);
        // The start-up load ran: the log database exists with the user's tables.
        QVERIFY(QFileInfo::exists(tree.Data() + QStringLiteral("/ProcessInfo.db")));
    }

    void rightsThatDoNotDecipherGiveNoMenus()
    {
        LoginFixture tree;
        USER_INFO user;
        user.name = QStringLiteral("bob");
        QVERIFY(EncipherOwnedText(QStringLiteral("b0b-pass"), user.name, &user.pwd));
        // "ZZ" is not hexadecimal, so the stored right cannot be deciphered and grants no menu.
        user.right = QStringLiteral("ZZ");
        // AddUser returns a negative value when it fails.
        QVERIFY(XMLUserInfo::AddUser(user) >= 0);
        QCOMPARE(StoredMenuRights(user.name), 0);
        // "12ab" deciphers under ann but is not a decimal number, so it also yields a mask of 0.
        QVERIFY(EncipherOwnedText(QStringLiteral("12ab"), QStringLiteral("ann"), &user.right));
        user.name = QStringLiteral("ann");
        QVERIFY(XMLUserInfo::AddUser(user) >= 0);
        QCOMPARE(StoredMenuRights(user.name), 0);
    }

    // The longest name and password the fields take still encipher together and compare again.
    void longestFieldsRoundTrip()
    {
        LoginFixture tree;
        // One ASCII letter is one UTF-8 byte, so the character count equals the byte limit.
        const QString name(kMaxUserNameBytes, QLatin1Char('n'));
        const QString password(kMaxPasswordBytes, QLatin1Char('p'));
        LoginFixture::AddUser(name, password);
        QCOMPARE(int(CheckUserPassword(name, password)), int(LoginCheck::Accepted));
        // Remember is set, so the longest password is written to the file and can be compared
        // after reading it back.
        LoginSettings s{name, password, true, true};
        QVERIFY(WriteLoginSettings(tree.ConfigPath(), s));
        QCOMPARE(ReadLoginSettings(tree.ConfigPath()).password, password);
        QString answer;
        // The answer suffix plus the longest answer must still fit the cipher's limit.
        QVERIFY(EncipherOwnedText(QString(kMaxAnswerBytes, QLatin1Char('a')), QLatin1String(kAnswerSuffix),
                                  &answer));
    }

    void cutToUtf8Bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << "abc" << 3 << "abc";
        QTest::newRow("ASCII cut") << "abcdef" << 4 << "abcd";
        // "é" takes two UTF-8 bytes, so "aé" needs 3 bytes; with a limit of 2 only "a" is kept.
        QTest::newRow("two-byte letter not split") << QString::fromUtf8("aé") << 2 << "a";
        // The emoji takes 4 bytes as a surrogate pair, so "a" plus the emoji needs 5 bytes; with a
        // limit of 4 the whole pair is dropped rather than split.
        QTest::newRow("surrogate pair not split") << QString::fromUtf8("a\xF0\x9F\x98\x80") << 4 << "a";
        QTest::newRow("surrogate pair fits")
            << QString::fromUtf8("a\xF0\x9F\x98\x80") << 5 << QString::fromUtf8("a\xF0\x9F\x98\x80");
    }
    void cutToUtf8Bytes()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, expected);
        QCOMPARE(CutToUtf8Bytes(text, max), expected);
        // The fit test must agree with the cut for every row.
        QVERIFY(FitsUtf8Bytes(CutToUtf8Bytes(text, max), max));
    }
};

QTEST_MAIN(TstLoginRules)
#include "tst_loginrules.moc"
