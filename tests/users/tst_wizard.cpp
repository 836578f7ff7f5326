// The first-run wizard: its password page applies the new-password rules to the widgets (messages
// under the right line, the strength bars, the input filter), the questions page asks for every
// answer, and finishing from an empty data folder writes stores that the login accepts (admin and
// its password, the role, one view group, the default device group, the first-run settings), then
// logs admin in or leaves it to the login dialog. A file that cannot be written leaves the wizard
// open and due (Login/First stays "true"); Cancel rejects.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <tinyxml2.h>
#include <unistd.h>

#include "CInformation.h"
#include "CInitialization.h"
#include "DialogDriving.h"
#include "FirstRunStores.h"
#include "LoginRules.h"
#include "PasswordRules.h"
#include "TextCipher.h"
#include "WizardTree.h"
#include "XMLDeviceInfo.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"
#include "XMLViewInfo.h"

namespace {

// Each call builds its own QSettings over the INI file at path and returns the key through
// QVariant::toString, so a key that is absent comes back as an empty string; the failure test
// relies on this when it checks Login/Answer1 with isEmpty.
QString Setting(const QString& path, const char* key)
{
    return QSettings(path, QSettings::IniFormat).value(QLatin1String(key)).toString();
}

// Deciphers a stored hex text with the given suffix, which is the owner's name for user and role
// fields and kAnswerSuffix for the answers. A failed decipher returns a marker text that no
// expected value equals, so the QCOMPARE that uses it fails and prints a readable value instead of
// an empty string.
QString Decipher(const QString& hex, const QByteArray& suffix)
{
    QByteArray plain;
    if (!DecryptFromHex(hex.toLatin1(), suffix, &plain))
        return QStringLiteral("<does not decipher>");
    return QString::fromUtf8(plain);
}

// Closes the next message box that opens and keeps its text.
class MessageBoxCloser : public QObject {
public:
    // Text of the label named labtext in the last box that was closed; seen counts the boxes
    // closed, so a test can require exactly one message.
    QString text;
    int seen = 0;
    // The polling has to run while the click under test is still inside the modal box's own event
    // loop. On each tick only a CInformation that is the active modal widget is read and accepted,
    // and accepting it lets that click return. Any other dialog is left alone.
    MessageBoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<CInformation*>(QApplication::activeModalWidget())) {
                text = box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
                ++seen;
                box->accept();
            }
        });
        // A 10 ms interval; the timer is a member, so polling stops when the closer leaves scope,
        // and the scoped block in writeFailureLeavesWizardDue uses this to limit it to one click.
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// The stored form of a text owned by name, as the users page writes it.
QByteArray Enciphered(const char* text, const char* owner)
{
    QByteArray hex;
    return EncryptToHex(QByteArray(text), QByteArray(owner), &hex) ? hex : QByteArray();
}

// Returns the whole file, or an empty array when it cannot be opened. A missing file therefore
// equals an empty fixture, and this lets the "no view file" row compare all three stores in the
// failure branch.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns -1 when the file cannot be loaded or parsed, so a damaged file never reads as a count of
// 0 or 1. Only the direct children of an element named parent are counted. With root Org 0 holding
// Org 7, a count of OrgInfo/Org gives 1, not 2, because Org 7's parent is named Org.
int XmlCount(const QString& path, const char* parent, const char* child)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return -1;
    // Depth-first count of child elements under every element named parent.
    int count = 0;
    // The lambda is held in std::function so that it can call itself. For each sibling it counts
    // the matching children and then recurses into that element's first child, which covers the
    // whole tree depth-first.
    std::function<void(tinyxml2::XMLElement*)> walk = [&](tinyxml2::XMLElement* e) {
        for (; e; e = e->NextSiblingElement()) {
            if (QByteArray(e->Name()) == parent)
                for (auto* c = e->FirstChildElement(child); c; c = c->NextSiblingElement(child))
                    ++count;
            walk(e->FirstChildElement());
        }
    };
    // The walk starts at the first top-level element, and its sibling loop reaches the later
    // top-level ones too. This matters because the fixtures in firstRunKeepsDeviceList put
    // GlobalID, OrgInfo and DeviceInfo side by side at the top.
    walk(doc.FirstChildElement());
    return count;
}

} // namespace

// Each slot creates a WizardTree before the wizard or the store calls. Their files are then
// checked under the paths that tree.Data and tree.ConfigPath give, and widgets are found by object
// name through Child<T>.
class TstWizard : public QObject {
    Q_OBJECT

    // Types the password twice and goes on to the questions page.
    static void PassPasswordPage(CInitialization& wizard, const QString& password)
    {
        // Typing through QTest::keyClicks sends each key as an operator would, so the line's input
        // filter and the strength meter react to each character.
        QTest::keyClicks(Child<QLineEdit>(&wizard, "linePassword"), password);
        QTest::keyClicks(Child<QLineEdit>(&wizard, "lineConfirm"), password);
        // Next moves on only when the password passes. Callers that depend on reaching the
        // questions page check CurrentPage themselves.
        Child<QPushButton>(&wizard, "btnNext")->click();
    }
    // Fills lineAnswer1 to lineAnswer3 from answers[0] to answers[2], so the list must hold at
    // least three entries; an empty entry types nothing.
    static void TypeAnswers(CInitialization& wizard, const QStringList& answers)
    {
        for (int i = 0; i < 3; ++i)
            QTest::keyClicks(Child<QLineEdit>(&wizard, qPrintable(QStringLiteral("lineAnswer%1").arg(i + 1))),
                             answers[i]);
    }
    // Pages are told apart by object name: "page" is the password page and "page_2" is the
    // questions page, as passwordPage's final check shows.
    static QString CurrentPage(CInitialization& wizard)
    {
        return Child<QStackedWidget>(&wizard, "stackedWidget")->currentWidget()->objectName();
    }

private slots:
    // Each rule shows its message under the line it concerns, and a failing check keeps the page.
    void passwordPage_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("error1"); // empty: hidden
        QTest::addColumn<QString>("error2");
        // With both lines empty only the first rule fires; the confirmation's message stays
        // hidden.
        QTest::newRow("empty") << ""
                               << ""
                               << "Login.Password should not be empty!"
                               << "";
        // Upper case, lower case, a digit and a symbol still fail at seven characters, so length
        // is checked even when every class is present.
        QTest::newRow("seven characters, four classes")
            << "Ab1!Ab1"
            << "Ab1!Ab1"
            << "Login.Password should not be less than 8 characters!"
            << "";
        // An acceptable password with an empty confirmation puts the message under the second line
        // only.
        QTest::newRow("no confirmation") << "abcd1234"
                                         << ""
                                         << ""
                                         << "Login.Please confirm password!";
        // The confirmation differs by one trailing character, and that is enough for the mismatch
        // message.
        QTest::newRow("different") << "abcd1234"
                                   << "abcd12345"
                                   << ""
                                   << "Login.Password is noy same!";
        // Eight lower-case letters meet the length rule but hold a single class.
        QTest::newRow("one class") << "abcdefgh"
                                   << "abcdefgh"
                                   << ""
                                   << "Login.Please enter a min of two different types of character!";
        // Letters plus digits make two classes at eight characters, which is the least that
        // passes.
        QTest::newRow("passes") << "abcd1234"
                                << "abcd1234"
                                << ""
                                << "";
    }
    void passwordPage()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, error1);
        QFETCH(QString, error2);
        WizardTree tree;
        // A new wizard for each row, so messages from a previous row cannot carry over.
        CInitialization wizard;
        QCOMPARE(CurrentPage(wizard), QStringLiteral("page"));
        QTest::keyClicks(Child<QLineEdit>(&wizard, "linePassword"), password);
        QTest::keyClicks(Child<QLineEdit>(&wizard, "lineConfirm"), confirm);
        Child<QPushButton>(&wizard, "btnNext")->click();
        auto* label1 = Child<QLabel>(&wizard, "labError1");
        auto* label2 = Child<QLabel>(&wizard, "labError2");
        // The check uses isHidden rather than isVisible because this wizard is never shown, and
        // isVisible would be false for every label. An expected message means the label must be
        // unhidden, and an empty one means it must be hidden.
        QCOMPARE(!label1->isHidden(), !error1.isEmpty());
        QCOMPARE(!label2->isHidden(), !error2.isEmpty());
        if (!error1.isEmpty())
            QCOMPARE(label1->text(), error1);
        if (!error2.isEmpty())
            QCOMPARE(label2->text(), error2);
        // The page changes to page_2 only when neither label shows a message.
        const bool passes = error1.isEmpty() && error2.isEmpty();
        QCOMPARE(CurrentPage(wizard), passes ? QStringLiteral("page_2") : QStringLiteral("page"));
    }

    // After a mismatch, an emptied password line shows its message while the confirmation's stays.
    void messagesUnderBothLines()
    {
        WizardTree tree;
        CInitialization wizard;
        auto* password = Child<QLineEdit>(&wizard, "linePassword");
        QTest::keyClicks(password, "abcd1234");
        QTest::keyClicks(Child<QLineEdit>(&wizard, "lineConfirm"), "abcd1235");
        // The first click shows the mismatch message under the confirmation.
        Child<QPushButton>(&wizard, "btnNext")->click();
        password->clear();
        // The second click, with the password emptied, adds the empty-password message under the
        // first line while the mismatch message stays under the second.
        Child<QPushButton>(&wizard, "btnNext")->click();
        QVERIFY(!Child<QLabel>(&wizard, "labError1")->isHidden());
        QCOMPARE(Child<QLabel>(&wizard, "labError1")->text(),
                 QStringLiteral("Login.Password should not be empty!"));
        QVERIFY(!Child<QLabel>(&wizard, "labError2")->isHidden());
        QCOMPARE(Child<QLabel>(&wizard, "labError2")->text(), QStringLiteral("Login.Password is noy same!"));
        // An acceptable password with no confirmation moves the message under the confirmation.
        QTest::keyClicks(password, "abcd1234");
        Child<QLineEdit>(&wizard, "lineConfirm")->clear();
        Child<QPushButton>(&wizard, "btnNext")->click();
        // Once the password itself is acceptable the first label hides, and the second label shows
        // the missing-confirmation message in place of the mismatch.
        QVERIFY(Child<QLabel>(&wizard, "labError1")->isHidden());
        QCOMPARE(Child<QLabel>(&wizard, "labError2")->text(),
                 QStringLiteral("Login.Please confirm password!"));
    }

    void meterFollowsPasswordLine()
    {
        WizardTree tree;
        CInitialization wizard;
        auto* password = Child<QLineEdit>(&wizard, "linePassword");
        // Reads the three bars as a text: 'o' for the orange style, '-' for the dark style and '?'
        // for any other style, so an unexpected style shows up in the failed compare.
        const auto bars = [&] {
            QString lit;
            for (const char* name : {"labGrade1", "labGrade2", "labGrade3"}) {
                const QString style = Child<QLabel>(&wizard, name)->styleSheet();
                lit += style == QLatin1String(kBarOrangeStyle) ? QLatin1Char('o')
                       : style == QLatin1String(kBarDarkStyle) ? QLatin1Char('-')
                                                               : QLatin1Char('?');
            }
            return lit;
        };
        QCOMPARE(bars(), QStringLiteral("---"));
        QTest::keyClicks(password, "abcdefgh");
        // "abcdefgh" is one class and lights one bar.
        QCOMPARE(bars(), QStringLiteral("o--"));
        QTest::keyClicks(password, "12");
        // "abcdefgh12" is two classes and lights two bars.
        QCOMPARE(bars(), QStringLiteral("oo-"));
        QTest::keyClicks(password, "X");
        QCOMPARE(bars(), QStringLiteral("oo-")); // three classes still light two bars
        QTest::keyClicks(Child<QLineEdit>(&wizard, "lineConfirm"), "!!!");
        QCOMPARE(wizard.grade(), 3); // the confirmation line does not touch the meter
        // "abcdefgh12X!" reaches four classes, grade 4, and all three bars. Grades map to bars as
        // 1 to one, 2 and 3 to two, and 4 to three.
        QTest::keyClicks(password, "!");
        QCOMPARE(bars(), QStringLiteral("ooo"));
        QCOMPARE(wizard.grade(), 4);
        // Clearing the line also drives the meter, back to grade 0 with every bar dark.
        password->clear();
        QCOMPARE(bars(), QStringLiteral("---"));
        QCOMPARE(wizard.grade(), 0);
    }

    // Refused characters change nothing; the lines and answers stop at what can be stored.
    void inputLimits()
    {
        WizardTree tree;
        CInitialization wizard;
        for (const char* name : {"linePassword", "lineConfirm"}) {
            auto* line = Child<QLineEdit>(&wizard, name);
            // Space, brackets and backslash are refused key by key, so "ab c[d]\\e" leaves
            // "abcde".
            QTest::keyClicks(line, "ab c[d]\\e");
            QCOMPARE(line->text(), QStringLiteral("abcde"));
            line->clear();
            // Typing eight characters past the limit keeps exactly kMaxPasswordBytes of them; for
            // ASCII, characters and bytes are the same count.
            QTest::keyClicks(line, QString(kMaxPasswordBytes + 8, QLatin1Char('a')));
            QCOMPARE(line->text().size(), kMaxPasswordBytes);
        }
        auto* answer = Child<QLineEdit>(&wizard, "lineAnswer1");
        QTest::keyClicks(answer, QString(kMaxAnswerBytes + 8, QLatin1Char('x')));
        QCOMPARE(answer->text().size(), kMaxAnswerBytes);
        answer->clear();
        // Three bytes a character in UTF-8: the limit counts bytes, not characters.
        for (int i = 0; i < kMaxAnswerBytes; ++i) {
            // Each press carries the character only as event text with no key code, and it is sent
            // kMaxAnswerBytes times, which is far more than can fit.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x4e2d)));
            QApplication::sendEvent(answer, &press);
        }
        // Only whole characters are kept. A limit of 32 bytes, for example, would hold ten such
        // characters, 30 bytes, because an eleventh would need 33; integer division by 3 and
        // multiplying back gives that figure.
        QCOMPARE(answer->text().toUtf8().size(), kMaxAnswerBytes / 3 * 3);
    }

    // The first empty answer alone shows its message, in a line of its own that moves no field, and
    // the message goes once that answer is filled in; nothing is written.
    void answersRequired_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("shown"); // 3, 4 or 5
        // "shown" names the label: labError3 belongs to answer 1, labError4 to answer 2 and
        // labError5 to answer 3. Only the first empty answer gets the message.
        QTest::newRow("all empty") << QStringList{"", "", ""} << 3;
        QTest::newRow("second empty") << QStringList{"a", "", ""} << 4;
        QTest::newRow("third empty") << QStringList{"a", "b", ""} << 5;
    }
    void answersRequired()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, shown);
        WizardTree tree;
        CInitialization wizard;
        // The wizard is shown and exposed so that the layout gives real geometry to compare.
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        // A password with two classes, so the click reaches the questions page.
        PassPasswordPage(wizard, QStringLiteral("abcd1234"));
        // Where the questions and the answers lie, as the layout has them at the moment.
        const auto places = [&wizard] {
            // Flushes the posted layout requests so that the geometry reflects labels just shown
            // or hidden, not the state before the next event loop pass.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> rects;
            for (int i = 1; i <= 3; ++i) {
                rects
                    << Child<QWidget>(&wizard, qPrintable(QStringLiteral("comQuestion%1").arg(i)))->geometry()
                    << Child<QWidget>(&wizard, qPrintable(QStringLiteral("lineAnswer%1").arg(i)))->geometry();
            }
            return rects;
        };
        // The positions with no message shown, which every later check must match.
        const QList<QRect> unsaid = places();
        // An earlier message under another answer disappears.
        Child<QPushButton>(&wizard, "btnOk")->click();
        QCOMPARE(places(), unsaid);
        TypeAnswers(wizard, answers);
        // The spy is attached before the click that must not finish the dialog.
        QSignalSpy finished(&wizard, &QDialog::finished);
        Child<QPushButton>(&wizard, "btnOk")->click();
        // Of labError3 to labError5, only the label for the first empty answer is visible.
        for (int n = 3; n <= 5; ++n) {
            auto* label = Child<QLabel>(&wizard, qPrintable(QStringLiteral("labError%1").arg(n)));
            QCOMPARE(!label->isHidden(), n == shown);
        }
        auto* message = Child<QLabel>(&wizard, qPrintable(QStringLiteral("labError%1").arg(shown)));
        QCOMPARE(message->text(), QStringLiteral("Login.Please fill in answer!"));
        QCOMPARE(places(), unsaid);
        QCOMPARE(finished.count(), 0);
        // shown minus 2 turns the label number back into the answer number, for example labError4
        // into lineAnswer2.
        QTest::keyClicks(Child<QLineEdit>(&wizard, qPrintable(QStringLiteral("lineAnswer%1").arg(shown - 2))),
                         QStringLiteral("x"));
        // Typing one character hides the message without another click.
        QVERIFY(message->isHidden());
        QCOMPARE(places(), unsaid);
        // Nothing was written: the first run is still due and no user store exists.
        QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("true"));
        QVERIFY(!QFileInfo::exists(tree.Data(QStringLiteral("userinfo.xml"))));
    }

    // From a data folder with only the installation's Config.ini: the stores hold admin alone with
    // the typed password, the login can use them, and the first-run settings are in Config.ini, the
    // login's own keys untouched.
    void finishWritesStores_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("auto login") << true;
        QTest::newRow("login dialog next") << false;
    }
    void finishWritesStores()
    {
        QFETCH(bool, autoLogin);
        // The installed Config.ini already holds login and language keys, and the test later
        // checks that User=bob, AutoLogin=false and the language are untouched.
        WizardTree tree("[Login]\nFirst=true\nUser=bob\nAutoLogin=false\n[System]\nLanguage=English\n");

        CInitialization wizard;
        const QString password = QStringLiteral("Secret12!");
        // "Secret12!" has four classes and nine characters, so the page passes.
        PassPasswordPage(wizard, password);
        QCOMPARE(CurrentPage(wizard), QStringLiteral("page_2"));
        Child<QCheckBox>(&wizard, "checkLogin")->setChecked(autoLogin);
        auto* first = Child<QComboBox>(&wizard, "comQuestion1");
        auto* third = Child<QComboBox>(&wizard, "comQuestion3");
        // The first question list offers six entries.
        QCOMPARE(first->count(), 6);
        first->setCurrentIndex(5); // the film question, offered in the first and the third list
        // The same question may be chosen in two lists; nothing here refuses the duplicate.
        third->setCurrentIndex(0);
        QCOMPARE(first->currentText(), third->currentText());
        // The leading space in " rex" is stored and deciphered as typed, so answers are not
        // trimmed.
        TypeAnswers(wizard, {QStringLiteral("Blue Car"), QStringLiteral(" rex"), QStringLiteral("x")});

        int result = -1;
        // ExecWizard blocks, so the Finish click is queued with a zero-delay timer that fires once
        // its event loop runs.
        QTimer::singleShot(0, &wizard, [&] { Child<QPushButton>(&wizard, "btnOk")->click(); });
        result = wizard.ExecWizard();
        // ExecWizard returns 1 after a successful finish.
        QCOMPARE(result, 1);

        // The user store: admin alone, id 1, role 1, whose password the login deciphers.
        QVERIFY(XMLUserInfo::UserExists(QStringLiteral("admin")));
        QStringList names;
        QVERIFY(XMLUserInfo::GetUserNames(names));
        QCOMPARE(names, QStringList{QStringLiteral("admin")});
        QCOMPARE(XMLUserInfo::GetUserId(QStringLiteral("admin")), QStringLiteral("1"));
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("admin")), QStringLiteral("1"));
        // The password is stored enciphered with "admin" as its suffix.
        QCOMPARE(Decipher(XMLUserInfo::GetUserPassword(QStringLiteral("admin")), "admin"), password);
        // The login dialog's own check takes it, and only it.
        QCOMPARE(CheckUserPassword(QStringLiteral("admin"), password), LoginCheck::Accepted);
        // A password that differs only in the case of its first letter is refused, so the check is
        // case-sensitive.
        QCOMPARE(CheckUserPassword(QStringLiteral("admin"), QStringLiteral("secret12!")),
                 LoginCheck::WrongPassword);
        // 0xFFFF is 65535, the text that the stored right deciphers to on the next line.
        QCOMPARE(StoredMenuRights(QStringLiteral("admin")), 0xFFFF);
        QCOMPARE(Decipher(XMLUserInfo::GetUserRight(QStringLiteral("admin")), "admin"),
                 QStringLiteral("65535"));
        QCOMPARE(XMLUserInfo::GetUserDesc(QStringLiteral("admin")), QStringLiteral("admin user"));
        QMap<QString, QString> roles;
        QVERIFY(XMLRoleInfo::GetRoleList(roles));
        // The role store holds one role, id 1, named admin.
        QCOMPARE(roles, (QMap<QString, QString>{{QStringLiteral("1"), QStringLiteral("admin")}}));
        QCOMPARE(Decipher(XMLRoleInfo::GetRoleRight(QStringLiteral("admin")), "admin"),
                 QStringLiteral("65535"));
        QMap<QString, QString> groups;
        // GetViewGroups returns 0 here, and the one view group has key "0".
        QCOMPARE(XMLViewInfo::GetViewGroups(groups), 0);
        QCOMPARE(groups.keys(), QStringList{QStringLiteral("0")});
        // A fresh data.xml holds exactly the root group under OrgInfo and no device.
        QCOMPARE(XmlCount(tree.Data(QStringLiteral("data.xml")), "OrgInfo", "Org"), 1);
        QCOMPARE(XmlCount(tree.Data(QStringLiteral("data.xml")), "DeviceInfo", "Device"), 0);

        // Config.ini: the first run is done; readable questions, enciphered answers.
        const QString config = tree.ConfigPath();
        QCOMPARE(Setting(config, "Login/First"), QStringLiteral("false"));
        // Both Question1 and Question3 hold the film question's text, since both lists chose it.
        QCOMPARE(Setting(config, "Login/Question1"), first->currentText());
        QCOMPARE(Setting(config, "Login/Question3"), first->currentText());
        // Question 2 was left at its first entry.
        QCOMPARE(Setting(config, "Login/Question2"), Child<QComboBox>(&wizard, "comQuestion2")->itemText(0));
        QVERIFY(Setting(config, "Login/Answer1") != QLatin1String("Blue Car"));
        // Answers are enciphered with kAnswerSuffix rather than an owner's name.
        QCOMPARE(Decipher(Setting(config, "Login/Answer1"), kAnswerSuffix), QStringLiteral("Blue Car"));
        QCOMPARE(Decipher(Setting(config, "Login/Answer2"), kAnswerSuffix), QStringLiteral(" rex"));
        // Storage folders in Config.ini are built under the context's data path.
        const QString data = tree.Context()->strDataPath;
        QCOMPARE(Setting(config, "Storage/PicturePath"), data + QStringLiteral("/Picture"));
        QCOMPARE(Setting(config, "Storage/BackupRecordPath"), data + QStringLiteral("/BackupRecordPath"));
        // The sound path is stored relative in Config.ini; the check below shows the context
        // resolving it against the tree's sound/en folder.
        QCOMPARE(Setting(config, "Alarm/Alarm_Lost"), QStringLiteral("../sound/en/video lost.wav"));
        QCOMPARE(Setting(config, "Login/User"), QStringLiteral("bob"));
        QCOMPARE(Setting(config, "Login/AutoLogin"), QStringLiteral("false"));
        QCOMPARE(Setting(config, "System/Language"), QStringLiteral("English"));
        // The context reloaded the settings.
        QCOMPARE(tree.Context()->GetStorageFolders().picture, data + QStringLiteral("/Picture"));
        QCOMPARE(tree.Context()->strAlarmSound[3], QDir(tree.Tree().Path(QStringLiteral("sound/en")))
                                                       .absoluteFilePath(QStringLiteral("video lost.wav")));

        CAppContext* ctx = tree.Context();
        // With auto login checked no login dialog follows the wizard, and without it the context
        // asks for one.
        QCOMPARE(bool(ctx->bShowLoginAfterWizard), !autoLogin);
        if (autoLogin) {
            QCOMPARE(ctx->strUserName, QStringLiteral("admin"));
            QCOMPARE(ctx->nUserRight, 0xFFFF);
            // After auto login the context's channel-right map holds admin under admin's own name.
            QCOMPARE(ctx->mapChannelRight,
                     (QMap<QString, QString>{{QStringLiteral("admin"), QStringLiteral("admin")}}));
            QCOMPARE(CDataManager::GetInstance()->currentUserName, QStringLiteral("admin"));
            QVERIFY(QFileInfo::exists(tree.Data(QStringLiteral("ProcessInfo.db")))); // the stores were loaded
        } else {
            // Without auto login nobody is logged in and the stores were not loaded.
            QVERIFY(ctx->strUserName.isEmpty());
            QVERIFY(!QFileInfo::exists(tree.Data(QStringLiteral("ProcessInfo.db"))));
        }
    }

    // A file that cannot be written: the operator is told which, the wizard stays open, and
    // Login/First still reads "true" so the next start runs it again; a damaged device list is kept
    // as it is. Once the file can be written, finishing again succeeds.
    void writeFailureLeavesWizardDue_data()
    {
        // Kind 0 puts a folder where viewinfo.xml belongs, kind 1 writes a truncated data.xml, and
        // kind 2 makes the data folder read-only; "file" is the name the message must contain.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("folder in the way of viewinfo.xml") << 0 << "viewinfo.xml";
        QTest::newRow("damaged data.xml") << 1 << "data.xml";
        QTest::newRow("read-only data folder") << 2 << "roleinfo.xml";
    }
    void writeFailureLeavesWizardDue()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        WizardTree tree;
        // An empty name gives the data folder itself.
        const QString data = tree.Data(QString());
        // A truncated element that cannot be parsed.
        const QByteArray damaged = "<OrgInfo><Org ID=\"0\"";
        switch (kind) {
        case 0:
            // With a folder in the place of viewinfo.xml, that file cannot be opened for writing.
            tree.Tree().MakeDir(QStringLiteral("Organization/viewinfo.xml"));
            break;
        case 1:
            tree.Tree().Write(QStringLiteral("Organization/data.xml"), damaged);
            break;
        case 2:
            // The superuser can create files even in a read-only folder, so this row has nothing
            // to show.
            if (geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            // Read and execute only, so no file can be created in the folder; this row expects the
            // message to name roleinfo.xml.
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
            break;
        }
        // The wizard is shown so that isVisible later shows it stayed open.
        CInitialization wizard;
        wizard.show();
        PassPasswordPage(wizard, QStringLiteral("abcd1234"));
        TypeAnswers(wizard, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QSignalSpy finished(&wizard, &QDialog::finished);
        {
            // The closer lives only around this one click, which returns once the message box has
            // been accepted.
            MessageBoxCloser closer;
            Child<QPushButton>(&wizard, "btnOk")->click();
            QCOMPARE(closer.seen, 1);
            // QVERIFY2 prints the message text if it lacks the file name.
            QVERIFY2(closer.text.contains(file), qPrintable(closer.text));
        }
        QCOMPARE(finished.count(), 0);
        QVERIFY(wizard.isVisible());
        // The first run is still due, no answer was saved and nobody is logged in.
        QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("true"));
        QVERIFY(Setting(tree.ConfigPath(), "Login/Answer1").isEmpty());
        QVERIFY(tree.Context()->strUserName.isEmpty());

        switch (kind) {
        case 0:
            // rmdir succeeds only on an empty folder, which is what the test made.
            QVERIFY(QDir().rmdir(tree.Data(QStringLiteral("viewinfo.xml"))));
            break;
        case 1: {
            QFile kept(tree.Data(QStringLiteral("data.xml")));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The damaged list is left byte for byte as it was; it is then removed so the retry
            // can build a new one.
            QCOMPARE(kept.readAll(), damaged);
            kept.close();
            QVERIFY(kept.remove());
            break;
        }
        case 2:
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            break;
        }
        // The same wizard keeps its typed password and answers, so one more click is enough to
        // finish.
        Child<QPushButton>(&wizard, "btnOk")->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("false"));
    }

    // A first run over a data folder that still has the operator's device list keeps it whole (its
    // groups, devices and the ids it handed out); only a list with nothing to keep, the root group
    // alone, or none at all, is made anew with the default group.
    void firstRunKeepsDeviceList_data()
    {
        QTest::addColumn<QByteArray>("list"); // data.xml before the first run; empty: none
        QTest::addColumn<bool>("kept");
        // Builds a data.xml holding the next id in GlobalID, root group 0 named "Site" with the
        // given groups nested inside, and the given devices.
        const auto list = [](const char* global, const char* orgs, const char* devices) {
            return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"") + global +
                   "\"/>\n<OrgInfo>\n<Org ID=\"0\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\">" + orgs +
                   "</Org>\n</OrgInfo>\n<DeviceInfo>" + devices + "</DeviceInfo>\n";
        };
        const char* device = "<Device ID=\"3\" DevName=\"Gate DVR\" OrgID=\"0\"/>";
        QTest::newRow("a device") << list("4", "", device) << true;
        QTest::newRow("a group, no device")
            << list("5", "<Org ID=\"7\" OrgName=\"North Gate\" OrgID=\"0\" OrgType=\"0\"/>", "") << true;
        // Only the root group, but GlobalID 5 shows ids were handed out, so the list is kept.
        QTest::newRow("the root alone, ids handed out") << list("5", "", "") << true;
        // The root group with GlobalID 1 has nothing to keep and is made anew.
        QTest::newRow("the root alone") << list("1", "", "") << false;
        QTest::newRow("no list") << QByteArray() << false;
    }
    void firstRunKeepsDeviceList()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, kept);
        WizardTree tree;
        const QString path = tree.Data(QStringLiteral("data.xml"));
        // An empty column writes no file at all.
        if (!list.isEmpty())
            tree.Tree().Write(QStringLiteral("Organization/data.xml"), list);

        // Calls the store writer directly with no widgets; input carries what the wizard's pages
        // would collect.
        FirstRunInput input;
        input.password = QStringLiteral("abcd1234");
        input.answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QString error;
        QVERIFY2(WriteFirstRunStores(input, &error), qPrintable(error));
        QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("false"));

        const QByteArray after = ReadFile(path);
        if (kept) {
            // A kept list is byte for byte what was written.
            QCOMPARE(after, list);
        } else {
            QCOMPARE(XmlCount(path, "OrgInfo", "Org"), 1);
            // The rebuilt root no longer carries the name "Site", so the default group replaced
            // it.
            QVERIFY(!after.contains("Site"));
            XMLDeviceInfo store;
            QCOMPARE(store.Load(path), int(XMLDeviceInfo::kOk));
            int next = 0;
            // ReadGlobalId returns 0 on success, and a new list hands out id 1 next.
            QCOMPARE(store.ReadGlobalId(&next), 0);
            QCOMPARE(next, 1);
        }
    }

    // A wizard over a data folder that holds the operator's users, roles and views (its Config.ini
    // said the first run is due) keeps every one of them: only admin's password, admin's role and
    // admin's rights are set, added where missing. A store that cannot be read fails the first run
    // and nothing of the three is changed.
    void firstRunKeepsUsersAndRoles_data()
    {
        QTest::addColumn<QByteArray>("roles");
        QTest::addColumn<QByteArray>("users");
        QTest::addColumn<QByteArray>("views");
        QTest::addColumn<QString>("failsOn"); // the file named by the failure; empty: it succeeds
        QTest::addColumn<QString>("adminRoleId");
        QTest::addColumn<QString>("adminUserId");
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        // Role 2 holds a right enciphered under its own name and one channel right, and the test
        // requires these back unchanged.
        const QByteArray guards = "<Role id=\"2\" name=\"guards\" right=\"" + Enciphered("3", "guards") +
                                  "\" desc=\"night shift\"><chnl id=\"5_0\" right=\"1\"/></Role>";
        const QByteArray op1 = "<User id=\"2\" name=\"op1\" pwd=\"" + Enciphered("op1-pass", "op1") +
                               "\" roleID=\"2\" right=\"" + Enciphered("3", "op1") +
                               "\" desc=\"gate\"><chnl id=\"5_0\" right=\"1\"/></User>";
        // The old admin role has a small right, desc "old" and its own channel, and the run must
        // replace the right and the description.
        const QByteArray adminRole = "<Role id=\"1\" name=\"admin\" right=\"" + Enciphered("1", "admin") +
                                     "\" desc=\"old\"><chnl id=\"5_1\" right=\"1\"/></Role>";
        const QByteArray admin = "<User id=\"1\" name=\"admin\" pwd=\"" + Enciphered("old-pass", "admin") +
                                 "\" roleID=\"1\" right=\"" + Enciphered("1", "admin") + "\" desc=\"old\"/>";
        // MaxID 2 in both stores is what the new ids count from.
        const QByteArray roles =
            head + "<RoleInfo><MaxID value=\"2\"/><Roles>" + adminRole + guards + "</Roles></RoleInfo>";
        const QByteArray users =
            head + "<UserInfo><MaxID value=\"2\"/><Users>" + admin + op1 + "</Users></UserInfo>";
        const QByteArray views = head + "<ViewInfo><MaxID value=\"2\"/><ViewGroud><Groud id=\"0\" "
                                        "Name=\"Hall\"/></ViewGroud><View><monitor id=\"1\" Groudid=\"0\" "
                                        "ScreenNumber=\"4\" Name=\"Gate\"/></View></ViewInfo>";
        QTest::newRow("admin among them") << roles << users << views << QString() << "1"
                                          << "1";
        // With admin removed, admin gets id 3 in both stores, one past MaxID 2.
        QTest::newRow("no admin yet") << QByteArray(roles).replace(adminRole, "")
                                      << QByteArray(users).replace(admin, "") << views << QString() << "3"
                                      << "3";
        // Without a view file the run succeeds and creates one group.
        QTest::newRow("no view file") << roles << users << QByteArray() << QString() << "1"
                                      << "1";
        const QByteArray damaged = "<UserInfo><MaxID value=\"2\"/><Users><User id=";
        QTest::newRow("damaged userinfo.xml") << roles << damaged << views << "userinfo.xml"
                                              << ""
                                              << "";
        // Replacing "User" by "Role" turns the truncated user store into an equally truncated role
        // store.
        QTest::newRow("damaged roleinfo.xml")
            << QByteArray(damaged).replace("User", "Role") << users << views << "roleinfo.xml"
            << ""
            << "";
        QTest::newRow("damaged viewinfo.xml")
            << roles << users << QByteArray("<ViewInfo><MaxID") << "viewinfo.xml"
            << ""
            << "";
    }
    void firstRunKeepsUsersAndRoles()
    {
        QFETCH(QByteArray, roles);
        QFETCH(QByteArray, users);
        QFETCH(QByteArray, views);
        QFETCH(QString, failsOn);
        QFETCH(QString, adminRoleId);
        QFETCH(QString, adminUserId);
        WizardTree tree;
        const QMap<QString, QByteArray> before = {{QStringLiteral("roleinfo.xml"), roles},
                                                  {QStringLiteral("userinfo.xml"), users},
                                                  {QStringLiteral("viewinfo.xml"), views}};
        // Only non-empty columns are written, so an empty column means the file is absent.
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!it.value().isEmpty())
                tree.Tree().Write(QStringLiteral("Organization/") + it.key(), it.value());
        }

        FirstRunInput input;
        input.password = QStringLiteral("new-pass1");
        input.answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QString error;
        const bool written = WriteFirstRunStores(input, &error);
        if (!failsOn.isEmpty()) {
            QVERIFY(!written);
            QVERIFY2(error.contains(failsOn), qPrintable(error));
            // All three files are compared, a missing one included, because ReadFile gives it back
            // as empty.
            for (auto it = before.begin(); it != before.end(); ++it)
                QCOMPARE(ReadFile(tree.Data(it.key())), it.value());
            QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("true"));
            return;
        }
        QVERIFY2(written, qPrintable(error));

        // The operator's role and user, whole: the same attributes and channel rights.
        QCOMPARE(XMLRoleInfo::GetRoleId(QStringLiteral("guards")), QStringLiteral("2"));
        QCOMPARE(Decipher(XMLRoleInfo::GetRoleRight(QStringLiteral("guards")), "guards"),
                 QStringLiteral("3"));
        QCOMPARE(XMLRoleInfo::GetRoleDesc(QStringLiteral("guards")), QStringLiteral("night shift"));
        QMap<QString, QString> channels;
        XMLRoleInfo::GetRoleChannelRights(channels, QStringLiteral("guards"));
        QCOMPARE(channels, (QMap<QString, QString>{{QStringLiteral("5_0"), QStringLiteral("1")}}));
        // op1 keeps its id, role, password, right and channels, and can still log in.
        QCOMPARE(XMLUserInfo::GetUserId(QStringLiteral("op1")), QStringLiteral("2"));
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("op1")), QStringLiteral("2"));
        QCOMPARE(Decipher(XMLUserInfo::GetUserPassword(QStringLiteral("op1")), "op1"),
                 QStringLiteral("op1-pass"));
        QCOMPARE(Decipher(XMLUserInfo::GetUserRight(QStringLiteral("op1")), "op1"), QStringLiteral("3"));
        channels.clear();
        XMLUserInfo::GetUserChannelRights(channels, QStringLiteral("op1"));
        QCOMPARE(channels, (QMap<QString, QString>{{QStringLiteral("5_0"), QStringLiteral("1")}}));
        QCOMPARE(CheckUserPassword(QStringLiteral("op1"), QStringLiteral("op1-pass")), LoginCheck::Accepted);

        // admin: the new password, every right, in the admin role, which has every right.
        QCOMPARE(XMLRoleInfo::GetRoleId(QStringLiteral("admin")), adminRoleId);
        QCOMPARE(Decipher(XMLRoleInfo::GetRoleRight(QStringLiteral("admin")), "admin"),
                 QStringLiteral("65535"));
        // The admin role's description is replaced, old to "admin role".
        QCOMPARE(XMLRoleInfo::GetRoleDesc(QStringLiteral("admin")), QStringLiteral("admin role"));
        QCOMPARE(XMLUserInfo::GetUserId(QStringLiteral("admin")), adminUserId);
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("admin")), adminRoleId);
        QCOMPARE(CheckUserPassword(QStringLiteral("admin"), input.password), LoginCheck::Accepted);
        // The old admin password is no longer accepted.
        QCOMPARE(CheckUserPassword(QStringLiteral("admin"), QStringLiteral("old-pass")),
                 LoginCheck::WrongPassword);
        QCOMPARE(StoredMenuRights(QStringLiteral("admin")), 0xFFFF);
        QMap<QString, QString> roleList;
        QVERIFY(XMLRoleInfo::GetRoleList(roleList));
        // Two roles and two users: admin was updated or added, never duplicated.
        QCOMPARE(roleList.size(), 2);
        QStringList names;
        QVERIFY(XMLUserInfo::GetUserNames(names));
        QCOMPARE(names.size(), 2);

        // The saved views stay; a folder without them gets the first view group.
        QMap<QString, QString> groups;
        QCOMPARE(XMLViewInfo::GetViewGroups(groups), 0);
        if (views.isEmpty()) {
            QCOMPARE(groups.size(), 1);
        } else {
            QCOMPARE(groups, (QMap<QString, QString>{{QStringLiteral("0"), QStringLiteral("Hall")}}));
            // The saved view file is left byte for byte.
            QCOMPARE(ReadFile(tree.Data(QStringLiteral("viewinfo.xml"))), views);
        }
        QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("false"));
    }

    // Enter in a line confirms the page it is on: Next on the password page, Finish on the questions.
    void enterConfirmsThePage()
    {
        WizardTree tree;
        CInitialization wizard;
        // The steps run inside ExecWizard's event loop. When a step does not reach its page, the
        // wizard is rejected so the call returns and the compare fails rather than hangs.
        QTimer::singleShot(0, &wizard, [&] {
            QTest::keyClicks(Child<QLineEdit>(&wizard, "linePassword"), "abcd1234");
            auto* confirm = Child<QLineEdit>(&wizard, "lineConfirm");
            // Focus is set so that Return goes to the confirmation line.
            confirm->setFocus();
            QTest::keyClicks(confirm, "abcd1234");
            QTest::keyClick(confirm, Qt::Key_Return);
            if (CurrentPage(wizard) != QLatin1String("page_2"))
                return wizard.reject();
            TypeAnswers(wizard, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            QTest::keyClick(Child<QLineEdit>(&wizard, "lineAnswer3"), Qt::Key_Return);
            // If Return on the last answer did not finish, rejecting ends the loop so the test
            // cannot hang.
            if (wizard.isVisible())
                wizard.reject();
        });
        // 1 shows that Return on the questions page finished the wizard.
        QCOMPARE(wizard.ExecWizard(), 1);
        QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("false"));
    }

    // Cancel and Escape reject the wizard with nothing written.
    void cancelRejects_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelRejects()
    {
        QFETCH(bool, escape);
        WizardTree tree;
        CInitialization wizard;
        // Records whether the wizard survived the key or click, since the test's own done(-1)
        // would end it anyway.
        bool stillOpen = false;
        QTimer::singleShot(0, &wizard, [&] {
            auto* line = Child<QLineEdit>(&wizard, "linePassword");
            QTest::keyClicks(line, "abcd1234");
            if (escape)
                QTest::keyClick(line, Qt::Key_Escape); // where the operator's focus is
            else
                Child<QPushButton>(&wizard, "butCancel")->click();
            // done(-1) ends the dialog when it is still open, so ExecWizard returns instead of
            // waiting, and stillOpen turns that case into a failure.
            stillOpen = wizard.isVisible();
            if (stillOpen)
                wizard.done(-1);
        });
        // A rejected wizard makes ExecWizard return 0.
        QCOMPARE(wizard.ExecWizard(), 0);
        QVERIFY(!stillOpen);
        QVERIFY(Child<QWidget>(&wizard, "centralWidget")->isVisibleTo(&wizard)); // the form is whole again
        // Nothing is written: the first run stays due and no user store exists.
        QCOMPARE(Setting(tree.ConfigPath(), "Login/First"), QStringLiteral("true"));
        QVERIFY(!QFileInfo::exists(tree.Data(QStringLiteral("userinfo.xml"))));
    }
};

// QTEST_MAIN builds the QApplication that the widgets in every slot need.
QTEST_MAIN(TstWizard)
#include "tst_wizard.moc"
