// The login dialog as start-up runs it: automatic login without ever showing the dialog, the
// failure message and the dialog after a failed automatic login, a failed then a correct attempt,
// closing without a login, the Forget Password button for "admin" only and only while the security
// questions are stored, the coupled boxes, the
// remembered settings at construction, the length limits of the edits, and the loading splash.
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include "CAppContext.h"
#include "CLogin.h"
#include "CLogining.h"
#include "CWaitingDialog.h"
#include "DialogDriving.h"
#include "LoginFixture.h"
#include "UserFieldLimits.h"

namespace {
// The one message every refused login shows; the tests compare the whole list of box texts with
// it, so a second box or another wording fails them.
const QString kFailure = QStringLiteral("Login failed: invalid user name or password!");

// Counts how often a widget was shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    // Returns false, so the Show event still reaches the watched widget; only QEvent::Show is
    // counted, and a count of 0 means the dialog never appeared.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

QString RememberedPassword(const QString& user, const QString& password)
{
    QString cipher;
    EncipherOwnedText(password, user, &cipher);
    return cipher;
}
} // namespace

// Each slot creates its LoginFixture before any dialog, so the CLogin built afterwards reads the
// users and Login keys that this slot set up.
class TstLogin : public QObject {
    Q_OBJECT

private slots:
    void autoLoginNeverShowsTheDialog()
    {
        LoginFixture tree;
        LoginFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Secret12"));
        tree.SetLogin({{"User", "admin"},
                       {"PW", RememberedPassword("admin", "Secret12")},
                       {"RemeberPW", "true"},
                       {"AutoLogin", "true"}});
        MessageBoxAnswerer boxes;
        CLogin login;
        ShowCounter shows;
        login.installEventFilter(&shows);
        // ExecLogin returns 1 while the counter stays at 0: the automatic login is decided before
        // the dialog would be shown.
        QCOMPARE(login.ExecLogin(), 1);
        QCOMPARE(shows.shows, 0);
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(CAppContext::GetInstance()->strUserName, QStringLiteral("admin"));
        QCOMPARE(CAppContext::GetInstance()->nUserRight, 0xFFFF);
        QVERIFY(CAppContext::GetInstance()->bAutoLogin);
        QCOMPARE(CDataManager::GetInstance()->currentUserName, QStringLiteral("admin"));
        // A successful automatic login leaves the remembered settings as they were, so the next
        // start logs in automatically again.
        const LoginSettings s = ReadLoginSettings(tree.ConfigPath());
        QVERIFY(s.remember && s.autoLogin);
        QCOMPARE(s.password, QStringLiteral("Secret12"));
    }

    // Automatic login with a password that no longer matches, or none remembered: the message box
    // comes first, on its own, then the dialog with the boxes as stored.
    void failedAutoLoginShowsMessageThenDialog_data()
    {
        QTest::addColumn<QString>("remember");
        QTest::addColumn<QString>("storedPassword");
        // Two ways automatic login fails: the remembered cipher is of an old password while
        // RemeberPW is true, or the password is right but RemeberPW is false, so it is not used.
        QTest::newRow("password changed since") << "true"
                                                << "Old-pass1";
        QTest::newRow("password not remembered") << "false"
                                                 << "Secret12";
    }
    void failedAutoLoginShowsMessageThenDialog()
    {
        QFETCH(QString, remember);
        QFETCH(QString, storedPassword);
        LoginFixture tree;
        LoginFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Secret12"));
        tree.SetLogin({{"User", "admin"},
                       {"PW", RememberedPassword("admin", storedPassword)},
                       {"RemeberPW", remember},
                       {"AutoLogin", "true"}});
        CLogin login;
        bool dialogVisibleAtBox = true;
        MessageBoxAnswerer boxes([&] { dialogVisibleAtBox = login.isVisible(); });
        bool autoChecked = false, rememberChecked = true;
        WhenShown(&login, [&] {
            autoChecked = login.form().checkAutoLogin->isChecked();
            rememberChecked = login.form().checkRemember->isChecked();
            // Closing with butclose is what makes ExecLogin return 0 after the dialog was shown.
            login.form().butclose->click();
        });
        QCOMPARE(login.ExecLogin(), 0);
        QCOMPARE(boxes.texts, QStringList{kFailure});
        QVERIFY(!dialogVisibleAtBox);
        QVERIFY(autoChecked);
        QCOMPARE(rememberChecked, remember == QLatin1String("true"));
        // loginFailed is true here although the user never tried, because the automatic attempt
        // counts as a failure.
        QVERIFY(login.loginFailed());
        QVERIFY(CAppContext::GetInstance()->strUserName.isEmpty());
    }

    // A wrong password, then the right one: the second accepts; only the success writes Config.ini.
    void failedThenCorrectAttempt()
    {
        LoginFixture tree;
        LoginFixture::AddUser(QStringLiteral("bob"), QStringLiteral("b0b-pass"), 3, {{"7:0", "1"}});
        tree.SetLogin({{"User", "bob"}, {"First", "false"}});
        MessageBoxAnswerer boxes;
        CLogin login;
        QByteArray configAfterFailure;
        WhenShown(&login, [&] {
            login.form().linePassword->setText(QStringLiteral("wrong"));
            login.form().checkRemember->click();
            login.form().butLogin->click(); // the failure box runs and is answered inside
            configAfterFailure = tree.ConfigBytes();
            QVERIFY(login.isVisible());
            login.form().linePassword->setText(QStringLiteral("b0b-pass"));
            login.form().butLogin->click();
        });
        const QByteArray before = tree.ConfigBytes();
        QCOMPARE(login.ExecLogin(), 1);
        QCOMPARE(boxes.texts, QStringList{kFailure});
        QCOMPARE(configAfterFailure, before);
        // Stays true after the later success, so it reports that some attempt failed, not the last
        // one.
        QVERIFY(login.loginFailed());
        CAppContext* ctx = CAppContext::GetInstance();
        QCOMPARE(ctx->strUserName, QStringLiteral("bob"));
        QCOMPARE(ctx->nUserRight, 3);
        QCOMPARE(ctx->mapChannelRight.value(QStringLiteral("7:0")), QStringLiteral("1"));
        QCOMPARE(tree.LoginValue(QStringLiteral("RemeberPW")), QStringLiteral("true"));
        QCOMPARE(ReadLoginSettings(tree.ConfigPath()).password, QStringLiteral("b0b-pass"));
    }

    // Each refusal shows the same message and leaves the context and Config.ini alone.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("unknown user") << "carol"
                                      << "Secret12";
        QTest::newRow("wrong password") << "admin"
                                        << "Secret1";
        QTest::newRow("empty password field") << "admin"
                                              << "";
        // "broken" and "empty" are stored raw by AddRawUser, not through enciphering, so typing an
        // empty password against them must still be refused.
        QTest::newRow("damaged stored password") << "broken"
                                                 << "";
        QTest::newRow("empty stored password") << "empty"
                                               << "";
        QTest::newRow("empty name") << ""
                                    << "";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        LoginFixture tree;
        LoginFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Secret12"));
        LoginFixture::AddRawUser(QStringLiteral("broken"), QStringLiteral("0011"));
        LoginFixture::AddRawUser(QStringLiteral("empty"), QString());
        const QByteArray before = tree.ConfigBytes();
        MessageBoxAnswerer boxes;
        CLogin login;
        WhenShown(&login, [&] {
            login.form().lineUserName->setText(name);
            login.form().linePassword->setText(password);
            // The failure box is answered inside the click; butclose then ends the dialog, so
            // ExecLogin returns 0.
            login.form().butLogin->click();
            login.form().butclose->click();
        });
        QCOMPARE(login.ExecLogin(), 0);
        QCOMPARE(boxes.texts, QStringList{kFailure});
        // Byte for byte unchanged: no refusal touches Config.ini.
        QCOMPARE(tree.ConfigBytes(), before);
        QVERIFY(CAppContext::GetInstance()->strUserName.isEmpty());
        QVERIFY(CDataManager::GetInstance()->currentUserName.isEmpty());
    }

    void closeAndEscapeReturnZero()
    {
        LoginFixture tree;
        // Both exits in one slot, with a fresh CLogin for each over the same fixture; either gives
        // 0.
        for (const bool escape : {false, true}) {
            CLogin login;
            WhenShown(&login, [&] {
                if (escape)
                    QTest::keyClick(&login, Qt::Key_Escape);
                else
                    login.form().butclose->click();
            });
            QCOMPARE(login.ExecLogin(), 0);
        }
    }

    void returnKeyLogsIn()
    {
        LoginFixture tree;
        LoginFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Secret12"));
        CLogin login;
        WhenShown(&login, [&] {
            login.form().lineUserName->setText(QStringLiteral("admin"));
            login.form().linePassword->setText(QStringLiteral("Secret12"));
            // Return in the password edit starts the login, as the Login button would.
            QTest::keyClick(login.form().linePassword, Qt::Key_Return);
        });
        QCOMPARE(login.ExecLogin(), 1);
    }

    // Everything checked here is in place after construction alone; ExecLogin is never called.
    void settingsFillTheDialog()
    {
        LoginFixture tree;
        tree.SetLogin({{"User", "admin"},
                       {"PW", RememberedPassword("admin", "Secret12")},
                       {"RemeberPW", "true"},
                       {"AutoLogin", "false"}});
        tree.StoreQuestions();
        CLogin login;
        QCOMPARE(login.form().lineUserName->text(), QStringLiteral("admin"));
        QCOMPARE(login.form().linePassword->text(), QStringLiteral("Secret12"));
        QCOMPARE(login.form().linePassword->echoMode(), QLineEdit::Password);
        QVERIFY(login.form().checkRemember->isChecked());
        QVERIFY(!login.form().checkAutoLogin->isChecked());
        QVERIFY(!login.form().butForget->isHidden());
        QVERIFY(login.form().labImageCode->isHidden() && login.form().lineImageCode->isHidden());
        QVERIFY(!login.form().labUserName->pixmap().isNull());
        QVERIFY(login.testAttribute(Qt::WA_TranslucentBackground));
        // Masking off Qt::WindowType_Mask compares only the hint flags, leaving out the window
        // type bits.
        QCOMPARE(login.windowFlags() & ~Qt::WindowType_Mask,
                 Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
        QCOMPARE(login.size(), QSize(754, 478));
        // btnSee toggles the echo mode each click: Password, then Normal, then Password again.
        login.form().btnSee->click();
        QCOMPARE(login.form().linePassword->echoMode(), QLineEdit::Normal);
        login.form().btnSee->click();
        QCOMPARE(login.form().linePassword->echoMode(), QLineEdit::Password);
    }

    // The reset is offered to "admin" only, and only where it can succeed: with the three questions
    // and their answers stored. A rebuilt or fully repaired Config.ini holds none (blank questions
    // that nothing can answer are no questions).
    void forgetButtonOnlyForAdmin_data()
    {
        QTest::addColumn<QString>("typed");
        // Each listed key is written back empty after StoreQuestions, so its row tests a
        // Config.ini with that part of the questions lost.
        QTest::addColumn<QStringList>("unstored"); // Login keys emptied after the questions were stored
        QTest::addColumn<bool>("shown");
        QTest::newRow("admin") << "admin" << QStringList{} << true;
        // The name is compared exactly: no case folding and no trimming ("admin " hides the button
        // again after its last key).
        QTest::newRow("Admin") << "Admin" << QStringList{} << false;
        QTest::newRow("admin and a blank") << "admin " << QStringList{} << false;
        QTest::newRow("other") << "bob" << QStringList{} << false;
        QTest::newRow("admin, no question stored")
            << "admin" << QStringList{"Question1", "Question2", "Question3", "Answer1", "Answer2", "Answer3"}
            << false;
        QTest::newRow("admin, blank questions")
            << "admin" << QStringList{"Question1", "Question2", "Question3"} << false;
        QTest::newRow("admin, an answer lost") << "admin" << QStringList{"Answer2"} << false;
    }
    void forgetButtonOnlyForAdmin()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, unstored);
        QFETCH(bool, shown);
        LoginFixture tree;
        tree.StoreQuestions();
        for (const QString& key : unstored)
            tree.SetLogin({{key, QString()}});
        CLogin login;
        // Hidden until a name is typed; keyClicks types one key at a time, so the state checked is
        // the one after the last key.
        QVERIFY(login.form().butForget->isHidden());
        QTest::keyClicks(login.form().lineUserName, typed);
        QCOMPARE(!login.form().butForget->isHidden(), shown);
    }

    void boxesAreCoupled()
    {
        LoginFixture tree;
        CLogin login;
        QCheckBox* remember = login.form().checkRemember;
        QCheckBox* autoLogin = login.form().checkAutoLogin;
        // Ticking auto-login ticks remember too; unticking remember unticks auto-login; remember
        // alone can be on, and auto-login clicked twice leaves remember on.
        autoLogin->click();
        QVERIFY(autoLogin->isChecked() && remember->isChecked());
        remember->click();
        QVERIFY(!autoLogin->isChecked() && !remember->isChecked());
        remember->click();
        QVERIFY(remember->isChecked() && !autoLogin->isChecked());
        autoLogin->click();
        autoLogin->click();
        QVERIFY(remember->isChecked() && !autoLogin->isChecked());
    }

    // Typing stops at the byte limits, a multi-byte letter counting with all its bytes.
    void editsKeepTheByteLimits()
    {
        LoginFixture tree;
        CLogin login;
        // Eight letters past the limit; as ASCII letters are one byte each, the text stops at
        // exactly kMaxUserNameBytes characters.
        QTest::keyClicks(login.form().lineUserName, QString(kMaxUserNameBytes + 8, QLatin1Char('u')));
        QCOMPARE(login.form().lineUserName->text().size(), kMaxUserNameBytes);
        // A letter of two bytes in UTF-8, typed one key at a time.
        for (int i = 0; i < kMaxPasswordBytes; ++i) {
            // U+00E9 takes two bytes in UTF-8, so of kMaxPasswordBytes presses only half fit: with
            // a limit of 16 bytes, 8 letters.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x00e9)));
            QApplication::sendEvent(login.form().linePassword, &press);
        }
        QCOMPARE(login.form().linePassword->text().toUtf8().size(), kMaxPasswordBytes);
        QCOMPARE(login.form().linePassword->text().size(), kMaxPasswordBytes / 2);
    }

    void splash_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QColor>("text");
        // The dark skin paints the text in light grey, while the light skin keeps a default QPen's
        // colour.
        QTest::newRow("dark") << 1 << QColor(220, 220, 220);
        QTest::newRow("light") << 2 << QPen().color();
    }
    void splash()
    {
        QFETCH(int, skin);
        QFETCH(QColor, text);
        LoginFixture tree(skin);
        CLogining splash;
        splash.resize(754, 478);
        QCOMPARE(splash.textColour(), text);
        QVERIFY(splash.spinner()->isWaiting());
        QVERIFY(splash.spinner()->isShownWhenStopped());
        QCOMPARE(splash.spinner()->geometry(), QRect(320, 180, 100, 100));
        QVERIFY(!splash.spinner()->isWindow());
        QCOMPARE(splash.cursor().shape(), Qt::WaitCursor);
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // Painted: the background picture and the text below the spinner.
        const QImage image = splash.grab().toImage();
        // A pixel left of the spinner with some alpha shows that the background picture was
        // painted into the grab.
        QVERIFY(image.pixelColor(20, 200).alpha() > 0);
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
