// The lock screen: the password rules against a user store in a scratch data folder, and the dialog's
// behaviour (messages, the ways out it refuses, what stays reachable while it runs).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "CAppContext.h"
#include "CLockDialog.h"
#include "ScratchTree.h"
#include "TextCipher.h"
#include "XMLUserInfo.h"

namespace {

QString Cipher(const QString& password, const QString& user)
{
    QByteArray hex;
    return EncryptToHex(password.toUtf8(), user.toUtf8(), &hex) ? QString::fromLatin1(hex) : QString();
}

// A fixed password for one user.
class FixedPassword : public IPasswordCheck {
public:
    QStringList asked;
    bool IsUserPassword(const QString& user, const QString& password) override
    {
        asked << user + QLatin1Char('/') + password;
        return user == QLatin1String("operator") && password == QLatin1String("Gate-42");
    }
};

// A data folder whose userinfo.xml holds the users of the rows below.
class UserFolder {
public:
    UserFolder()
    {
        m_tree.Write(QStringLiteral("Organization/Config.ini"), "[style]\nstyle=0\n");
        CAppContext::Destroy();
        CAppContext::GetInstance();
        XMLUserInfo::CreateUserFile();
        Add(QStringLiteral("operator"), Cipher(QStringLiteral("Gate-42"), QStringLiteral("operator")));
        Add(QStringLiteral("nopassword"), QString());
        Add(QStringLiteral("damaged"), QStringLiteral("ZZ12"));
        Add(QStringLiteral("Ünïcode"), Cipher(QStringLiteral("пароль"), QStringLiteral("Ünïcode")));
        // Enciphered under another name: the suffix dropped is not this user's, the text is wrong.
        Add(QStringLiteral("moved"), Cipher(QStringLiteral("pw"), QStringLiteral("someoneelse")));
    }
    ~UserFolder() { CAppContext::Destroy(); }

private:
    static void Add(const QString& name, const QString& pwd)
    {
        USER_INFO user;
        user.name = name;
        user.pwd = pwd;
        user.roleID = 1;
        XMLUserInfo::AddUser(user);
    }
    ScratchTree m_tree;
};

QLabel* ErrorLabel(CLockDialog& d)
{
    return d.findChild<QLabel*>(QStringLiteral("labError"));
}
QLineEdit* PasswordEdit(CLockDialog& d)
{
    return d.findChild<QLineEdit*>(QStringLiteral("linePassword"));
}

// A click as the window system delivers it to the button's top-level window.
void ClickThroughWindow(QWidget* button)
{
    QWidget* top = button->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
}

} // namespace

class TstLockScreen : public QObject {
    Q_OBJECT
private slots:
    void storedPasswords_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        const int none = int(UnlockResult::NoInput), wrong = int(UnlockResult::WrongPassword),
                  ok = int(UnlockResult::Unlocked);
        QTest::newRow("right") << "operator"
                               << "Gate-42" << ok;
        QTest::newRow("letter case differs") << "operator"
                                             << "gate-42" << wrong;
        QTest::newRow("prefix of the password") << "operator"
                                                << "Gate-4" << wrong;
        QTest::newRow("empty input") << "operator"
                                     << "" << none;
        QTest::newRow("no stored password") << "nopassword"
                                            << "anything" << wrong;
        QTest::newRow("stored text does not decipher") << "damaged"
                                                       << "ZZ12" << wrong;
        QTest::newRow("enciphered for another name") << "moved"
                                                     << "pw" << wrong;
        QTest::newRow("unknown user") << "ghost"
                                      << "Gate-42" << wrong;
        QTest::newRow("non-ASCII user and password") << "Ünïcode"
                                                     << "пароль" << ok;
    }
    void storedPasswords()
    {
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(int, result);
        UserFolder folder;
        StoredPasswordCheck check;
        QCOMPARE(int(CheckUnlock(typed, user, check)), result);
    }

    // Each attempt replaces the message; the typed text stays; the right password closes with 1.
    void attemptsAndMessages()
    {
        FixedPassword check;
        CLockDialog dialog(QStringLiteral("operator"), check);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(ErrorLabel(dialog)->text().isEmpty());
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(ErrorLabel(dialog)->text(), QStringLiteral("Main.Please input password!"));
        QVERIFY(check.asked.isEmpty()); // an empty input is not checked
        for (int attempt = 0; attempt < 5; ++attempt) {
            PasswordEdit(dialog)->setText(QStringLiteral("gate-42"));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(ErrorLabel(dialog)->text(), QStringLiteral("Main.Invalid Password!"));
            QCOMPARE(PasswordEdit(dialog)->text(), QStringLiteral("gate-42"));
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.size(), 0);
        PasswordEdit(dialog)->setText(QStringLiteral("Gate-42"));
        QTest::keyClick(PasswordEdit(dialog), Qt::Key_Return); // Enter presses OK
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dialog.result(), 1);
        QVERIFY(dialog.IsUnlocked());
        QVERIFY(!dialog.isVisible());
    }

    // No close button; Escape, reject() and the window system's close all leave the lock in place.
    void noWayOutButThePassword()
    {
        FixedPassword check;
        CLockDialog dialog(QStringLiteral("operator"), check);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* close = dialog.findChild<QToolButton*>(QStringLiteral("close"));
        QVERIFY(close && !close->isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(PasswordEdit(dialog), Qt::Key_Escape);
        QVERIFY(PasswordEdit(dialog)->isVisible()); // the form, not only the frame, stays
        dialog.reject();
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.size(), 0);
    }

    // While the lock runs modally, the rest of the program takes no input: a button of the main
    // window and one of another top-level window do not react; the dialog does.
    void restOfProgramUnreachableWhileLocked()
    {
        QWidget mainWindow;
        auto* action = new QPushButton(QStringLiteral("Open"), &mainWindow);
        mainWindow.show();
        QWidget badge(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        auto* badgeButton = new QPushButton(QStringLiteral("1"), &badge);
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow) && QTest::qWaitForWindowExposed(&badge));
        QSignalSpy actionClicks(action, &QPushButton::clicked);
        QSignalSpy badgeClicks(badgeButton, &QPushButton::clicked);

        FixedPassword check;
        CLockDialog dialog(QStringLiteral("operator"), check);
        bool modalSeen = false;
        QTimer::singleShot(0, &dialog, [&] {
            modalSeen = QApplication::activeModalWidget() == &dialog;
            // Through the window system, where the program's modality applies.
            ClickThroughWindow(action);
            ClickThroughWindow(badgeButton);
            QTest::keyClicks(PasswordEdit(dialog), QStringLiteral("Gate-42"));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        QTimer::singleShot(10000, &dialog, [&] { dialog.done(-1); }); // a bound, should the test fail
        QCOMPARE(dialog.exec(), 1);
        QVERIFY(modalSeen);
        QCOMPARE(actionClicks.size(), 0);
        QCOMPARE(badgeClicks.size(), 0);
        // Unlocked: the main window works again.
        ClickThroughWindow(action);
        QCOMPARE(actionClicks.size(), 1);
    }
};

QTEST_MAIN(TstLockScreen)
#include "tst_lockscreen.moc"
