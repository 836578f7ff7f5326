// The password reset of admin: the stored questions are shown; answers are compared exactly (empty
// ones first); three right answers lead to the new password, which is checked by the same rules as
// in the wizard and then replaces admin's password alone (role and rights untouched). A reset that
// cannot be stored keeps the dialog open with a message; Cancel changes nothing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include "CForgotpwd.h"
#include "CInformation.h"
#include "CLogin.h"
#include "DialogDriving.h"
#include "FirstRunStores.h"
#include "LoginRules.h"
#include "TextCipher.h"
#include "WizardTree.h"
#include "XMLUserInfo.h"

namespace {

const QString kOldPassword = QStringLiteral("oldpass12");
const QStringList kAnswers{QStringLiteral("Blue Car"), QStringLiteral("rex"), QStringLiteral(" x")};

// A data folder as a finished first run leaves it.
void FirstRun()
{
    FirstRunInput input;
    input.password = kOldPassword;
    input.questions = {QStringLiteral("Which car?"), QStringLiteral("Which pet?"),
                       QStringLiteral("Which town?")};
    input.answers = {kAnswers[0], kAnswers[1], kAnswers[2]};
    QString error;
    QVERIFY2(WriteFirstRunStores(input, &error), qPrintable(error));
}

QString AdminPassword()
{
    QByteArray plain;
    if (!DecryptFromHex(XMLUserInfo::GetUserPassword(QStringLiteral("admin")).toLatin1(), "admin", &plain))
        return QStringLiteral("<does not decipher>");
    return QString::fromUtf8(plain);
}

QString Page(CForgotpwd& dialog)
{
    return Child<QStackedWidget>(&dialog, "stackedWidget")->currentWidget()->objectName();
}

void Answer(CForgotpwd& dialog, const QStringList& answers)
{
    for (int i = 0; i < 3; ++i) {
        auto* line = Child<QLineEdit>(&dialog, qPrintable(QStringLiteral("lineAnswer%1").arg(i + 1)));
        line->clear();
        QTest::keyClicks(line, answers[i]);
    }
    Child<QPushButton>(&dialog, "btnNext")->click();
}

void NewPassword(CForgotpwd& dialog, const QString& password, const QString& confirm)
{
    auto* line = Child<QLineEdit>(&dialog, "linePassword");
    auto* again = Child<QLineEdit>(&dialog, "lineConfirm");
    line->clear();
    again->clear();
    QTest::keyClicks(line, password);
    QTest::keyClicks(again, confirm);
    Child<QPushButton>(&dialog, "btnOk")->click();
}

// Answers every message box that opens with OK and counts them.
class MessageBoxes : public QObject {
public:
    int seen = 0;
    MessageBoxes()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<CInformation*>(QApplication::activeModalWidget())) {
                ++seen;
                box->accept();
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

} // namespace

class TstForgotpwd : public QObject {
    Q_OBJECT
private slots:
    void showsStoredQuestions()
    {
        WizardTree tree;
        FirstRun();
        CForgotpwd dialog;
        QCOMPARE(Page(dialog), QStringLiteral("page_2"));
        QCOMPARE(Child<QLabel>(&dialog, "labQuestion11")->text(), QStringLiteral("Which car?"));
        QCOMPARE(Child<QLabel>(&dialog, "labQuestion22")->text(), QStringLiteral("Which pet?"));
        QCOMPARE(Child<QLabel>(&dialog, "labQuestion33")->text(), QStringLiteral("Which town?"));
        QVERIFY(Child<QLabel>(&dialog, "labError1")->isHidden());
        QVERIFY(Child<QLabel>(&dialog, "labError2")->isHidden());
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString wrong =
            QStringLiteral("Login.The answer you entered is incorrect,please re-enter the answer!");
        QTest::newRow("right") << kAnswers << "";
        QTest::newRow("letter case") << QStringList{"blue car", "rex", " x"} << wrong;
        QTest::newRow("trailing blank") << QStringList{"Blue Car", "rex ", " x"} << wrong;
        QTest::newRow("two of three") << QStringList{"Blue Car", "rex", "x"} << wrong;
        QTest::newRow("one empty, others wrong")
            << QStringList{"a", "", "b"} << QStringLiteral("Login.please fill in answer!");
    }
    void answers()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        WizardTree tree;
        FirstRun();
        CForgotpwd dialog;
        Answer(dialog, typed);
        QCOMPARE(Page(dialog), message.isEmpty() ? QStringLiteral("page") : QStringLiteral("page_2"));
        QCOMPARE(Child<QLabel>(&dialog, "labError")->text(), message);
        if (!message.isEmpty()) {
            // Attempts are not limited: the right answers still pass afterwards.
            Answer(dialog, kAnswers);
            QCOMPARE(Page(dialog), QStringLiteral("page"));
        }
    }

    // Without stored answers (Config.ini written without them) no reset is possible.
    void noStoredAnswers()
    {
        WizardTree tree;
        FirstRun();
        tree.Tree().Write(QStringLiteral("Organization/Config.ini"), "[Login]\nFirst=false\n");
        CForgotpwd dialog;
        Answer(dialog, kAnswers);
        QCOMPARE(Page(dialog), QStringLiteral("page_2"));
    }

    // Right answers and a valid password: admin's password is replaced, nothing else of admin.
    void resetReplacesAdminPassword()
    {
        WizardTree tree;
        FirstRun();
        const QString right = XMLUserInfo::GetUserRight(QStringLiteral("admin"));
        const QString role = XMLUserInfo::GetUserRoleId(QStringLiteral("admin"));
        CForgotpwd dialog;
        QSignalSpy finished(&dialog, &QDialog::finished);
        Answer(dialog, kAnswers);
        // The rules of a new password apply, with their messages.
        NewPassword(dialog, QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh"));
        QCOMPARE(Child<QLabel>(&dialog, "labError2")->text(),
                 QStringLiteral("Login.Please enter a min of two different types of character!"));
        NewPassword(dialog, QStringLiteral("abc"), QStringLiteral("abc"));
        QCOMPARE(Child<QLabel>(&dialog, "labError1")->text(),
                 QStringLiteral("Login.Password should not be less than 8 characters!"));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(AdminPassword(), kOldPassword);

        NewPassword(dialog, QStringLiteral("newpass12"), QStringLiteral("newpass12"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(AdminPassword(), QStringLiteral("newpass12"));
        QCOMPARE(CheckUserPassword(QStringLiteral("admin"), QStringLiteral("newpass12")),
                 LoginCheck::Accepted);
        QCOMPARE(CheckUserPassword(QStringLiteral("admin"), kOldPassword), LoginCheck::WrongPassword);
        QCOMPARE(XMLUserInfo::GetUserRight(QStringLiteral("admin")), right);
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("admin")), role);
    }

    // A password that cannot be stored (no admin in the store, or a store that cannot be read):
    // the dialog stays open on the password page and says so; the notice of the store comes first.
    void failedResetStaysOpen_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("no admin") << false;
        QTest::newRow("store cannot be read") << true;
    }
    void failedResetStaysOpen()
    {
        QFETCH(bool, unreadable);
        WizardTree tree;
        FirstRun();
        CForgotpwd dialog;
        Answer(dialog, kAnswers);
        const QString store = tree.Data(QStringLiteral("userinfo.xml"));
        if (unreadable) {
            QVERIFY(QFile::remove(store));
            QVERIFY(QDir().mkdir(store));
        } else {
            QCOMPARE(XMLUserInfo::DeleteUser(QStringLiteral("admin")), 0);
        }
        QStringList notices;
        XMLUserInfo::SetNoticeHandler([&](const QString& text) { notices << text; });
        QSignalSpy finished(&dialog, &QDialog::finished);
        NewPassword(dialog, QStringLiteral("newpass12"), QStringLiteral("newpass12"));
        XMLUserInfo::SetNoticeHandler(nullptr);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(Page(dialog), QStringLiteral("page"));
        QVERIFY(!Child<QLabel>(&dialog, "labError2")->isHidden());
        QCOMPARE(Child<QLabel>(&dialog, "labError2")->text(),
                 QStringLiteral("Login.The new password could not be saved!"));
        QCOMPARE(notices.size(), unreadable ? 1 : 0);
        if (!unreadable)
            QVERIFY(!XMLUserInfo::UserExists(QStringLiteral("admin")));
    }

    // From the login dialog: Forget Password opens the reset, and the login then takes the new
    // password and no longer the old one.
    void resetFromLogin()
    {
        WizardTree tree;
        FirstRun();
        QSettings(tree.ConfigPath(), QSettings::IniFormat)
            .setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
        CLogin login;
        int resetsSeen = 0;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto* reset = qobject_cast<CForgotpwd*>(QApplication::activeModalWidget());
            if (!reset || !reset->isVisible())
                return;
            ++resetsSeen;
            Answer(*reset, kAnswers);
            NewPassword(*reset, QStringLiteral("newpass12"), QStringLiteral("newpass12"));
        });
        watcher.start(10);
        QVERIFY(!login.form().butForget->isHidden());
        login.form().butForget->click();
        watcher.stop();
        QCOMPARE(resetsSeen, 1);
        QCOMPARE(AdminPassword(), QStringLiteral("newpass12"));

        login.form().linePassword->setText(kOldPassword);
        MessageBoxes refusals;
        login.form().butLogin->click();
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QCOMPARE(refusals.seen, 1);
        login.form().linePassword->setText(QStringLiteral("newpass12"));
        login.form().butLogin->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(tree.Context()->strUserName, QStringLiteral("admin"));
    }

    // Enter in a line confirms the page it is on: Next on the questions, OK on the new password.
    void enterConfirmsThePage()
    {
        WizardTree tree;
        FirstRun();
        CForgotpwd dialog;
        QTimer::singleShot(0, &dialog, [&] {
            for (int i = 0; i < 3; ++i)
                QTest::keyClicks(
                    Child<QLineEdit>(&dialog, qPrintable(QStringLiteral("lineAnswer%1").arg(i + 1))),
                    kAnswers[i]);
            QTest::keyClick(Child<QLineEdit>(&dialog, "lineAnswer3"), Qt::Key_Return);
            if (Page(dialog) != QLatin1String("page"))
                return dialog.reject();
            QTest::keyClicks(Child<QLineEdit>(&dialog, "linePassword"), "newpass12");
            QTest::keyClicks(Child<QLineEdit>(&dialog, "lineConfirm"), "newpass12");
            QTest::keyClick(Child<QLineEdit>(&dialog, "lineConfirm"), Qt::Key_Return);
            if (dialog.isVisible())
                dialog.reject();
        });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(AdminPassword(), QStringLiteral("newpass12"));
    }

    // Cancel, and Escape in whatever line has the focus on either page, close the dialog unchanged.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "butCancel";
        QTest::newRow("Escape in an answer") << "lineAnswer1";
        QTest::newRow("Escape in the new password") << "linePassword";
    }
    void cancelChangesNothing()
    {
        QFETCH(QString, how);
        WizardTree tree;
        FirstRun();
        CForgotpwd dialog;
        bool stillOpen = false;
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(Child<QLineEdit>(&dialog, "lineAnswer1"), "Blue Car");
            if (how == QLatin1String("butCancel")) {
                Child<QPushButton>(&dialog, "butCancel")->click();
            } else {
                if (how == QLatin1String("linePassword")) {
                    Answer(dialog, kAnswers);
                    QTest::keyClicks(Child<QLineEdit>(&dialog, "linePassword"), "newpass12");
                }
                QTest::keyClick(Child<QLineEdit>(&dialog, qPrintable(how)), Qt::Key_Escape);
            }
            stillOpen = dialog.isVisible();
            if (stillOpen)
                dialog.done(-1);
        });
        QCOMPARE(dialog.exec(), 0);
        QVERIFY(!stillOpen);
        QCOMPARE(AdminPassword(), kOldPassword);
    }
};

QTEST_MAIN(TstForgotpwd)
#include "tst_forgotpwd.moc"
