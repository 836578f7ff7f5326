// The add and modify device dialog: its checks in their order with their texts, the add methods and
// what a method does to the form, what an add and a modify store (data manager, data.xml) and post to
// the operation log, refused duplicates, the byte limits of the inputs and the password kept as typed.
// Offscreen, over a scratch data folder and the main window's real device edits.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceAddDialog.h"
#include "CDevicesWidget.h"
#include "CHintDialog.h"
#include "CIconButton.h"
#include "CPortTable.h"
#include "DataNotifier.h"
#include "DeviceAddRules.h"
#include "DevicesFixture.h"
#include "FieldText.h"
#include "ModalDriver.h"

using namespace DeviceAddRules;

namespace {

// The device list's installation with device defaults and a P2P mask in Config.ini, and two families
// of devices known; the dialog stores through the main window's real device edits.
struct Fixture : DevicesFixture {
    // Tests reach it through edits, to seed or delete devices the way the main window does, and
    // through requests, to count the messages a save posts (MSG_DEVICE_ADDED).
    EditsFrame frame;

    // The password is quoted in the config so that its leading, trailing and doubled blanks reach
    // the dialog; the add test expects exactly " two  blanks " back in the form and in the stored
    // record.
    explicit Fixture(const QByteArray& config = "[Device]\nAutoFill=true\nPort=9000\nUserName=admin\n"
                                                "PassWord=\" two  blanks \"\n")
    {
        // The leading newline keeps the [style] section on its own line even when a caller's
        // config does not end with one.
        Tree().Write(QStringLiteral("Organization/Config.ini"), config + "\n[style]\nstyle=1\n");
        // Must run after the write: the dialogs read defaults, the P2P mask and the disable flags
        // from the loaded config, not from the file.
        Context()->LoadConfig();
        // Families 0 and 3 fill the model list; family 3 is the one a cloud method selects and the
        // one the add test picks, so both tests see devcFac 3.
        for (int fac : {0, 3}) {
            MODEL_INFO model;
            model.nFac = fac;
            // Gives "Device.Family0" and "Device.Family3"; snprintf cuts and terminates the text
            // within szInfo.
            std::snprintf(model.szInfo, sizeof model.szInfo, "Device.Family%d", fac);
            CDataManager::GetInstance()->SetModelInfo(fac, model);
        }
    }

    static QByteArray DataXml()
    {
        CDataManager::GetInstance()->SaveDeviceFile(); // the saver thread writes it in the program
        // The file sits under the data manager's data path, which the fixture points at the
        // scratch folder.
        QFile f(CDataManager::GetInstance()->strDataPath + QStringLiteral("/data.xml"));
        // An unreadable or missing file gives an empty array, so a later contains() check fails
        // instead of the test crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The one device stored, or an empty record.
DEVICE_INFO OnlyDevice()
{
    // Walks the stored devices from the first one, so the test sees the data manager's state and
    // not the dialog's copy.
    CDataManager* data = CDataManager::GetInstance();
    DeviceRef first(data->GetFirstDevice());
    // When nothing is stored this default record comes back, and tests read its nDevID of 0 as
    // "nothing stored".
    DEVICE_INFO copy;
    if (first) {
        copy = *first;
        // Asks for the device after the first by its id; any hit means a second device exists.
        DeviceRef next(data->GetNextDevice(first->nDevID));
        if (next)
            copy.nDevID = -1; // more than one
    }
    // Returning -1 for more than one device makes a duplicate that was wrongly stored fail the
    // tests' nDevID comparisons.
    return copy;
}

// findChild searches all descendants by object name and returns null when none matches; callers
// dereference the result directly, so a renamed widget crashes the test.
template <typename T> T* Child(QWidget* dialog, const char* name)
{
    return dialog->findChild<T*>(QLatin1String(name));
}

// The visible hint labels' names and texts.
QStringList ShownHints(QWidget* dialog)
{
    // Gives "name text" pairs in a fixed order, so a test can compare the whole list and see that
    // exactly one hint shows.
    QStringList shown;
    for (const char* name : {"labHintDName", "labHintIPName", "labHintPort", "labHintUName"}) {
        auto* hint = Child<QLabel>(dialog, name);
        // isHidden and not isVisible: a hint counts as shown when it was not explicitly hidden,
        // even if the dialog itself is not on screen.
        if (hint && !hint->isHidden())
            shown << QStringLiteral("%1 %2").arg(QLatin1String(name), hint->text());
    }
    return shown;
}

void SelectData(QComboBox* combo, int value)
{
    // findData returns -1 for a value the combo does not hold, which clears the selection instead
    // of failing loudly.
    combo->setCurrentIndex(combo->findData(value));
}

void FillForm(QWidget* dialog, const QString& name, const QString& address, const QString& port)
{
    Child<QLineEdit>(dialog, "lineDeviceName")->setText(name);
    Child<QLineEdit>(dialog, "lineIPDomain")->setText(address);
    Child<QLineEdit>(dialog, "linePort")->setText(port);
}

void CloseNotices()
{
    // The loop runs over a copy of the top-level list, so deleting a notice during it is fine;
    // each remaining hint dialog is destroyed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CHintDialog*>(w))
            delete w;
}

} // namespace

class TstDeviceAdd : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after every test function, so a notice left open by one test cannot
    // stand in front of the next test's dialog.
    void cleanup() { CloseNotices(); }

    // The hint column names the field whose hint shows: 1 name, 2 address, 3 port, 4 user name, 0
    // accepted; the key column holds the refusal text, empty on accept.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("modify");
        QTest::addColumn<int>("hint");
        QTest::addColumn<QString>("key");
        // A null string; it compares equal to the empty string QString::fromUtf8 makes from an
        // accepted check's key.
        const QString none;
        const QString v = QStringLiteral("10.0.0.1");
        // With every field empty only the first refusal comes back, one at a time: here the
        // name's.
        QTest::newRow("all empty: the name first") << ""
                                                   << ""
                                                   << ""
                                                   << "" << 0 << false << 1 << kNameEmpty;
        // Address and user are both empty and the address wins, so the empty-address check runs
        // before the user check.
        QTest::newRow("address empty before user") << "cam"
                                                   << ""
                                                   << "80"
                                                   << "" << 0 << false << 2 << kAddressEmpty;
        // Blanks only count as empty even under method 3, so the text is trimmed before the empty
        // checks.
        QTest::newRow("address of blanks") << "cam"
                                           << "   "
                                           << "80"
                                           << "u" << 3 << false << 2 << kAddressEmpty;
        // The address is malformed and the user is empty, yet the user is refused: the user check
        // runs before the address form check.
        QTest::newRow("user empty before address form") << "cam"
                                                        << "1.2.3.999"
                                                        << ""
                                                        << "" << 0 << false << 4 << kUserNameEmpty;
        // A name of blanks is refused as empty, showing that the name, too, is trimmed first.
        QTest::newRow("name of blanks") << "  " << v << "80"
                                        << "u" << 0 << false << 1 << kNameEmpty;
        QTest::newRow("user name of blanks") << "cam" << v << "80"
                                             << " \t " << 0 << false << 4 << kUserNameEmpty;
        QTest::newRow("modify: name of blanks") << " " << v << "80"
                                                << "u" << 0 << true << 1 << kNameEmpty;
        QTest::newRow("modify: user name of blanks") << "cam" << v << "80"
                                                     << "  " << 0 << true << 4 << kUserNameEmpty;
        // Text with blanks around it passes; trimming only decides emptiness here, the stored form
        // is covered in recordFields.
        QTest::newRow("name with blanks around") << " cam " << v << "80"
                                                 << " u " << 0 << false << 0 << none;
        QTest::newRow("octet above 255") << "cam"
                                         << "10.0.0.256"
                                         << "80"
                                         << "u" << 0 << false << 2 << kAddressWrong;
        // Under method 1 digits and dots in only three parts are still refused as a wrong address.
        QTest::newRow("three parts") << "cam"
                                     << "10.0.1"
                                     << "80"
                                     << "u" << 1 << false << 2 << kAddressWrong;
        // 256 ASCII characters make 256 bytes, one past the address limit, while the next row's
        // 255 bytes pass as a domain.
        QTest::newRow("address past 255 bytes") << "cam" << QString(256, QLatin1Char('a')) << "80"
                                                << "u" << 1 << false << 2 << kAddressWrong;
        QTest::newRow("255 bytes") << "cam" << QString(255, QLatin1Char('a')) << "80"
                                   << "u" << 1 << false << 0 << none;
        // A domain with blanks around it passes under method 1.
        QTest::newRow("domain") << "cam"
                                << " cam.example.org "
                                << "80"
                                << "u" << 1 << false << 0 << none;
        // The form of the address is checked before the port, so an empty port is not reported
        // while the address is wrong.
        QTest::newRow("address form before port") << "cam"
                                                  << "1.2.3.999"
                                                  << ""
                                                  << "u" << 0 << false << 2 << kAddressWrong;
        // Port rows: an empty port has its own key; 0, 65536, a trailing letter and a minus sign
        // are all kPortWrong, while 65535, the upper bound, passes.
        QTest::newRow("port empty") << "cam" << v << ""
                                    << "u" << 0 << false << 3 << kPortEmpty;
        QTest::newRow("port 0") << "cam" << v << "0"
                                << "u" << 0 << false << 3 << kPortWrong;
        QTest::newRow("port 65536") << "cam" << v << "65536"
                                    << "u" << 0 << false << 3 << kPortWrong;
        QTest::newRow("port with a letter") << "cam" << v << "80a"
                                            << "u" << 1 << false << 3 << kPortWrong;
        QTest::newRow("negative port") << "cam" << v << "-1"
                                       << "u" << 0 << false << 3 << kPortWrong;
        QTest::newRow("port 65535") << "cam" << v << "65535"
                                    << "u" << 0 << false << 0 << none;
        // A cloud method (9) needs no port: an empty one passes.
        QTest::newRow("cloud id: no port") << "cam"
                                           << "ZV1234"
                                           << ""
                                           << "u" << 9 << false << 0 << none;
        QTest::newRow("cloud id: no address form") << "cam"
                                                   << "1.2.3.999"
                                                   << "x"
                                                   << "u" << 3 << false << 0 << none;
        // Modify mode: address and port are locked, the stored ones.
        QTest::newRow("modify: locked port") << "cam"
                                             << "1.2.3.4"
                                             << "-1"
                                             << "u" << 0 << true << 0 << none;
        // In modify mode an empty stored address and port pass under method 2, as the locked
        // fields are not checked.
        QTest::newRow("modify: stored address empty") << "cam"
                                                      << ""
                                                      << ""
                                                      << "u" << 2 << true << 0 << none;
        // The name and user name stay checked in modify mode, with the same keys as in add mode.
        QTest::newRow("modify: name empty") << "" << v << "80"
                                            << "u" << 0 << true << 1 << kNameEmpty;
        QTest::newRow("modify: user empty") << "cam" << v << "80"
                                            << "" << 0 << true << 4 << kUserNameEmpty;
    }
    void checksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, user);
        QFETCH(int, method);
        QFETCH(bool, modify);
        QFETCH(int, hint);
        QFETCH(QString, key);
        FormInput in;
        in.name = name;
        in.address = address;
        in.port = port;
        in.userName = user;
        in.method = method;
        // Check gets the plain form input and the mode, with no dialog, so the order and texts of
        // the refusals are tested apart from the widgets.
        const Refusal r = Check(in, modify);
        QCOMPARE(r.hint, hint);
        QCOMPARE(QString::fromUtf8(r.key), key);
    }

    // The mask is the P2P value from the config, the two flags the cloud disable settings; the
    // list gives the methods offered in order.
    void methodsOffered_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("disableOrne");
        QTest::addColumn<bool>("disableKelva");
        QTest::addColumn<QList<int>>("methods");
        // With no mask only IP (0) and domain (1) are offered; they come first in every row.
        QTest::newRow("no mask") << 0 << false << false << QList<int>{0, 1};
        QTest::newRow("all") << 31 << false << false << QList<int>{0, 1, 3, 5, 7, 8, 9};
        QTest::newRow("all, both clouds disabled") << 31 << true << true << QList<int>{0, 1, 7, 8, 9};
        // Mask 2 alone offers method 5, the disableOrne flag does not remove it, and the next row
        // shows disableKelva does.
        QTest::newRow("V3 only") << 2 << true << false << QList<int>{0, 1, 5};
        QTest::newRow("V3 disabled") << 2 << false << true << QList<int>{0, 1};
    }
    void methodsOffered()
    {
        QFETCH(int, mask);
        QFETCH(bool, disableOrne);
        QFETCH(bool, disableKelva);
        QFETCH(QList<int>, methods);
        QList<int> got;
        // Only the method numbers are compared, in the order AddMethods returns them, so a
        // reordering also fails.
        for (const MethodChoice& m : AddMethods(mask, disableOrne, disableKelva))
            got << m.method;
        QCOMPARE(got, methods);
    }

    // Every stored change names the device: its address, its cloud id, or its serial text.
    void logTexts_data()
    {
        // The mode picks "Add" or "Edit"; the method picks how the device is named: 0 Ip, 1
        // Domain, 2 Serial, the cloud methods CloudID.
        QTest::addColumn<bool>("modify");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("add IP") << false << 0 << "10.0.0.1"
                                << "Device.Add device,Ip:10.0.0.1";
        QTest::newRow("add domain") << false << 1 << "cam.org"
                                    << "Device.Add device,Domain:cam.org";
        QTest::newRow("add V1") << false << 3 << "C1"
                                << "Device.Add device,CloudID:C1";
        QTest::newRow("add V5") << false << 8 << "C8"
                                << "Device.Add device,CloudID:C8";
        QTest::newRow("add V6") << false << 9 << "C9"
                                << "Device.Add device,CloudID:C9";
        QTest::newRow("edit IP") << true << 0 << "10.0.0.1"
                                 << "Device.Edit device,Ip:10.0.0.1";
        QTest::newRow("edit domain") << true << 1 << "cam.org"
                                     << "Device.Edit device,Domain:cam.org";
        QTest::newRow("edit serial") << true << 2 << "10.0.0.9"
                                     << "Device.Edit device,Serial:10.0.0.9";
        // A serial device with an empty address is named by the serial text passed to LogText,
        // here SN42.
        QTest::newRow("edit serial, no address") << true << 2 << ""
                                                 << "Device.Edit device,Serial:SN42";
        QTest::newRow("edit V4") << true << 7 << "C7"
                                 << "Device.Edit device,CloudID:C7";
        QTest::newRow("edit V6") << true << 9 << "C9"
                                 << "Device.Edit device,CloudID:C9";
    }
    void logTexts()
    {
        QFETCH(bool, modify);
        QFETCH(int, method);
        QFETCH(QString, address);
        QFETCH(QString, text);
        // The fourth argument is the serial text; it only shows in the log when the address is
        // empty.
        QCOMPARE(LogText(modify, method, address, QStringLiteral("SN42")), text);
    }

    // Texts longer than their fields are cut at the last whole character; the password keeps its
    // blanks, the other texts are simplified.
    void recordFields()
    {
        FormInput in;
        // 40 two-byte characters are 80 bytes; the name field keeps 31 of them (62 bytes), since a
        // 32nd would need 64 bytes and the edits stop at 63.
        in.name = QString(40, QChar(0x00e9)); // 80 bytes of two-byte characters
        in.address = QStringLiteral("  cam.example.org ");
        // The port is trimmed before it is read as a number: " 8000 " stores 8000.
        in.port = QStringLiteral(" 8000 ");
        // Inner runs of blanks shrink to one as well: " ad   min " stores "ad min".
        in.userName = QStringLiteral(" ad   min ");
        in.password = QStringLiteral("  a  b  ");
        // The method goes to Model, the type to devcType, the family to devcFac and the group to
        // nOrgID, as the comparisons below check.
        in.method = 1;
        in.type = 4;
        in.family = 3;
        in.group = 7;
        // A default record; FillRecord writes every field the comparisons read.
        DEVICE_INFO rec;
        FillRecord(&rec, in, false);
        QCOMPARE(QString::fromUtf8(rec.szDevName), QString(31, QChar(0x00e9)));
        QCOMPARE(QByteArray(rec.szDevIP), QByteArray("cam.example.org"));
        QCOMPARE(QByteArray(rec.szUserName), QByteArray("ad min"));
        QCOMPARE(QByteArray(rec.szPassWord), QByteArray("  a  b  "));
        QCOMPARE(rec.dwPort, 8000);
        QCOMPARE(rec.Model, 1);
        QCOMPARE(rec.devcType, 4);
        QCOMPARE(rec.devcFac, 3);
        QCOMPARE(rec.nOrgID, 7);

        // Modify: only name, user name and password change.
        DEVICE_INFO stored = rec;
        // Address, port, method and group all change in the input, and the checks below show the
        // modify fill ignores them.
        in.name = QStringLiteral("new");
        in.address = QStringLiteral("10.9.9.9");
        in.port = QStringLiteral("1");
        in.method = 0;
        in.group = 0;
        // An empty password is stored as empty in modify mode; the stored one is not kept.
        in.password.clear();
        FillRecord(&stored, in, true);
        QCOMPARE(QByteArray(stored.szDevName), QByteArray("new"));
        QCOMPARE(QByteArray(stored.szPassWord), QByteArray());
        QCOMPARE(QByteArray(stored.szDevIP), QByteArray("cam.example.org"));
        QCOMPARE(stored.dwPort, 8000);
        QCOMPARE(stored.Model, 1);
        QCOMPARE(stored.nOrgID, 7);
    }

    // The edits stop at the field's bytes: a paste is cut at a character boundary (a four-byte
    // character that does not fit whole is left out), a keystroke into a full edit is dropped, and
    // texts the program puts in are cut alike.
    void inputsStopAtTheirFields()
    {
        // A default user name of 70 bytes, longer than its field, shows the limit also applies to
        // text the program fills in.
        Fixture fx("[Device]\nAutoFill=true\nPort=80\nUserName=" + QByteArray(70, 'u') + "\n");
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, nullptr);
        auto* name = Child<QLineEdit>(&dialog, "lineDeviceName");
        name->setFocus();
        // 30 two-byte characters plus "ab" make 62 bytes; the four-byte character would make 66,
        // so it is left out, and the "zz" after it is dropped too.
        name->insert(QString(30, QChar(0x00e9)) + QStringLiteral("ab") +
                     QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("zz"));
        QCOMPARE(name->text(), QString(30, QChar(0x00e9)) + QStringLiteral("ab"));
        QCOMPARE(name->text().toUtf8().size(), 62);
        // From the start "x" takes the 63rd byte and "y" would be the 64th, so only "x" goes in.
        name->setCursorPosition(0);
        name->insert(QStringLiteral("xy"));
        QCOMPARE(name->text(), QStringLiteral("x") + QString(30, QChar(0x00e9)) + QStringLiteral("ab"));
        // The cursor now sits after "x"; the edit is full, so the keystroke is dropped and the
        // text stays at 63 bytes.
        name->insert(QStringLiteral("k")); // full: dropped
        QCOMPARE(name->text().toUtf8().size(), 63);
        QVERIFY(name->text().startsWith(QStringLiteral("xé")));

        auto* address = Child<QLineEdit>(&dialog, "lineIPDomain");
        address->insert(QString(300, QLatin1Char('a')));
        // The pasted text is ASCII, so its character count equals its byte count and must stop
        // exactly at kAddressBytes.
        QCOMPARE(address->text().size(), kAddressBytes);
        auto* password = Child<QLineEdit>(&dialog, "linePassword");
        password->insert(QString(64, QLatin1Char('p')));
        QCOMPARE(password->text().size(), kPasswordBytes);
        // The 70-byte default from the config is cut to kUserNameBytes when the dialog puts it in
        // the edit.
        QCOMPARE(Child<QLineEdit>(&dialog, "lineUserName")->text(),
                 QString(kUserNameBytes, QLatin1Char('u')));
    }

    // An add stores the form (password as typed) and posts its log entry; the dialog closes and the
    // device list hears of the new device. The same address and port again is refused under the name, nothing
    // stored.
    void addStoresAndRefusesDuplicates()
    {
        Fixture fx;
        // AddGroup returns the new group's id; a positive id is needed before it can be selected
        // in cmbGroup.
        const int hall = fx.AddGroup("Hall", 0);
        QVERIFY(hall > 0);
        {
            CDeviceAddDialog dialog;
            dialog.InitDialog(0, nullptr);
            QVERIFY(!dialog.IsModifyMode());
            // The spy starts after InitDialog, so it counts only the notice sent by the save.
            QSignalSpy added(DataNotifier::Instance(), &DataNotifier::sig_DeviceAdded);
            // AutoFill put the defaults in; the password keeps its blanks.
            QCOMPARE(Child<QLineEdit>(&dialog, "linePort")->text(), QStringLiteral("9000"));
            QCOMPARE(Child<QLineEdit>(&dialog, "linePassword")->text(), QStringLiteral(" two  blanks "));
            // The doubled blank inside the name and those around it go, giving "Gate cam" in the
            // record.
            FillForm(&dialog, QStringLiteral(" Gate  cam "), QStringLiteral("10.0.0.7"),
                     QStringLiteral("8000"));
            SelectData(Child<QComboBox>(&dialog, "cmbType"), 2);
            // cmbModel holds the families; data 3 is the fixture's Family3, stored as devcFac.
            SelectData(Child<QComboBox>(&dialog, "cmbModel"), 3);
            SelectData(Child<QComboBox>(&dialog, "cmbGroup"), hall);
            // The dialog must be shown for the isVisible checks after the click to tell a closed
            // dialog from one that never opened.
            dialog.show();
            QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(added.size(), 1);
        }
        const DEVICE_INFO dev = OnlyDevice();
        QVERIFY(dev.nDevID > 0);
        QCOMPARE(QByteArray(dev.szDevName), QByteArray("Gate cam"));
        QCOMPARE(QByteArray(dev.szDevIP), QByteArray("10.0.0.7"));
        QCOMPARE(QByteArray(dev.szUserName), QByteArray("admin"));
        QCOMPARE(QByteArray(dev.szPassWord), QByteArray(" two  blanks "));
        QCOMPARE(dev.dwPort, 8000);
        QCOMPARE(dev.devcType, 2);
        QCOMPARE(dev.devcFac, 3);
        // No method was chosen, so the first entry, IP (0), is stored as Model.
        QCOMPARE(dev.Model, 0);
        QCOMPARE(dev.nOrgID, hall);
        // data.xml keeps the password with its blanks inside quotes, as typed.
        QVERIFY(fx.DataXml().contains("\" two  blanks \""));
        QCOMPARE(fx.TakeOperationLogs(), QStringList{QStringLiteral("Device.Add device,Ip:10.0.0.7")});
        // The add posts exactly one MSG_DEVICE_ADDED to the main window's requests.
        QCOMPARE(fx.frame.requests.Posted(MSG_DEVICE_ADDED).size(), size_t(1));

        CDeviceAddDialog again;
        again.InitDialog(0, nullptr);
        QSignalSpy added(DataNotifier::Instance(), &DataNotifier::sig_DeviceAdded);
        // A new name but the stored address and port: the duplicate is found by address and port,
        // and the refusal shows under the name.
        FillForm(&again, QStringLiteral("Other"), QStringLiteral("10.0.0.7"), QStringLiteral("8000"));
        again.show();
        QTest::mouseClick(Child<QPushButton>(&again, "btnadd"), Qt::LeftButton);
        QVERIFY(again.isVisible());
        QCOMPARE(ShownHints(&again),
                 QStringList{QStringLiteral("labHintDName ") + QString::fromUtf8(kDeviceExists)});
        // A refusal keeps the form as typed.
        QCOMPARE(Child<QLineEdit>(&again, "lineDeviceName")->text(), QStringLiteral("Other"));
        QCOMPARE(added.size(), 0);
        // The single stored device is still the first one; OnlyDevice would give -1 had the
        // duplicate been stored.
        QCOMPARE(OnlyDevice().nDevID, dev.nDevID);
        QVERIFY(fx.TakeOperationLogs().isEmpty());
    }

    // The dialog shows a refused check in the hint under its field, one at a time, and keeps the form.
    void refusalShownUnderItsField()
    {
        Fixture fx;
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, nullptr);
        dialog.show();
        // The last part, 300, is above 255, so the address is refused before the port is looked
        // at.
        FillForm(&dialog, QStringLiteral("cam"), QStringLiteral("10.0.0.300"), QStringLiteral("80"));
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
        QCOMPARE(ShownHints(&dialog),
                 QStringList{QStringLiteral("labHintIPName ") + QString::fromUtf8(kAddressWrong)});
        // Fixing the address moves the refusal on to the port, 70000 being past 65535; the address
        // hint is hidden again, so one hint shows.
        Child<QLineEdit>(&dialog, "lineIPDomain")->setText(QStringLiteral("10.0.0.3"));
        Child<QLineEdit>(&dialog, "linePort")->setText(QStringLiteral("70000"));
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
        QCOMPARE(ShownHints(&dialog),
                 QStringList{QStringLiteral("labHintPort ") + QString::fromUtf8(kPortWrong)});
        QVERIFY(dialog.isVisible());
        // Nothing was stored: OnlyDevice gives the empty record, whose nDevID is 0.
        QCOMPARE(OnlyDevice().nDevID, 0);
    }

    // Save and Continue stores, then empties name and address, puts the defaults back and keeps the
    // method, model and type; the group goes back to the first.
    void saveAndContinueKeepsTheDialogOpen()
    {
        Fixture fx;
        const int hall = fx.AddGroup("Hall", 0);
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, nullptr);
        dialog.show();
        FillForm(&dialog, QStringLiteral("one"), QStringLiteral("10.0.0.1"), QStringLiteral("8001"));
        Child<QLineEdit>(&dialog, "linePassword")->setText(QStringLiteral("typed"));
        SelectData(Child<QComboBox>(&dialog, "cmbType"), 5);
        SelectData(Child<QComboBox>(&dialog, "cmbGroup"), hall);
        // Save and Continue runs the same checks and store as Add but leaves the dialog open.
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnSaveContinue"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(Child<QLineEdit>(&dialog, "lineDeviceName")->text(), QString());
        QCOMPARE(Child<QLineEdit>(&dialog, "lineIPDomain")->text(), QString());
        // Port and password come back from the config defaults, not the values just stored.
        QCOMPARE(Child<QLineEdit>(&dialog, "linePort")->text(), QStringLiteral("9000"));
        QCOMPARE(Child<QLineEdit>(&dialog, "linePassword")->text(), QStringLiteral(" two  blanks "));
        QCOMPARE(Child<QComboBox>(&dialog, "cmbType")->currentData().toInt(), 5);
        // The group goes back to index 0, the root, even though Hall was selected.
        QCOMPARE(Child<QComboBox>(&dialog, "cmbGroup")->currentIndex(), 0);
        // The stored record still has the password typed before the form reset.
        QCOMPARE(QByteArray(OnlyDevice().szPassWord), QByteArray("typed"));
        QCOMPARE(fx.TakeOperationLogs(), QStringList{QStringLiteral("Device.Add device,Ip:10.0.0.1")});
    }

    // Every field of the form is named alike: its label ends with a colon ("Model:" and "Type:" as
    // "Port:").
    void everyFieldLabelEndsWithAColon()
    {
        // Without AutoFill; the labels are read right after InitDialog and need no shown dialog.
        Fixture fx("[Device]\nPort=9000\n");
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, nullptr);
        for (const char* name : {"labDeviceName", "labMethodAdd", "labModel", "labType", "labIPDomain",
                                 "labPort", "labGroup", "labUserName", "labPassword"}) {
            const QString text = Child<QLabel>(&dialog, name)->text();
            QVERIFY2(text.endsWith(QLatin1Char(':')),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), text)));
        }
    }

    // A cloud-id method hides the port row, relabels the address, selects its family and resets the
    // form; the device is stored by its cloud id and logged under it.
    void cloudMethodChangesTheForm()
    {
        // p2p=31 offers every method and Disableornecloud removes one of them, leaving the 6
        // counted below.
        Fixture fx("[Device]\nPort=9000\nUserName=admin\nPassWord=pw\n[P2P]\np2p=31\n[Basic]\n"
                   "Disableornecloud=true\n");
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, nullptr);
        dialog.show();
        auto* method = Child<QComboBox>(&dialog, "cmbMethod");
        QCOMPARE(method->count(), 6);
        // Without AutoFill the form starts empty.
        QCOMPARE(Child<QLineEdit>(&dialog, "linePort")->text(), QString());
        // Typed values, so the reset that the method change does can be seen.
        FillForm(&dialog, QStringLiteral("typed"), QStringLiteral("typed"), QStringLiteral("1"));
        SelectData(method, 9);
        QVERIFY(!Child<QLineEdit>(&dialog, "linePort")->isVisible());
        QVERIFY(!Child<QLabel>(&dialog, "labPort")->isVisible());
        QCOMPARE(Child<QLabel>(&dialog, "labIPDomain")->text(), QStringLiteral("Device.Cloud ID:"));
        // A cloud method selects its family, here the fixture's Family3.
        QCOMPARE(Child<QComboBox>(&dialog, "cmbModel")->currentData().toInt(), 3);
        QCOMPARE(Child<QLineEdit>(&dialog, "lineDeviceName")->text(), QString());
        QCOMPARE(Child<QLineEdit>(&dialog, "lineIPDomain")->text(), QString());
        // The hidden port edit and the user name get the config defaults even without AutoFill;
        // the reset refills them.
        QCOMPARE(Child<QLineEdit>(&dialog, "linePort")->text(), QStringLiteral("9000"));
        QCOMPARE(Child<QLineEdit>(&dialog, "lineUserName")->text(), QStringLiteral("admin"));

        // A port typed into the hidden edit does not matter for a cloud method.
        FillForm(&dialog, QStringLiteral("roof"), QStringLiteral("ZV-CLOUD-9"), QStringLiteral("9000"));
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        const DEVICE_INFO dev = OnlyDevice();
        QCOMPARE(QByteArray(dev.szDevIP), QByteArray("ZV-CLOUD-9"));
        // The method number itself is stored as Model.
        QCOMPARE(dev.Model, 9);
        QCOMPARE(dev.devcFac, 3);
        QCOMPARE(fx.TakeOperationLogs(), QStringList{QStringLiteral("Device.Add device,CloudID:ZV-CLOUD-9")});

        // Back to IP: the port row returns under the IP label.
        CDeviceAddDialog other;
        other.InitDialog(0, nullptr);
        other.show();
        // Going through cloud method 7 first and then IP shows that the port row and the IP label
        // come back after a cloud method.
        SelectData(Child<QComboBox>(&other, "cmbMethod"), 7);
        SelectData(Child<QComboBox>(&other, "cmbMethod"), 1);
        QVERIFY(Child<QLineEdit>(&other, "linePort")->isVisible());
        QCOMPARE(Child<QLabel>(&other, "labIPDomain")->text(), QStringLiteral("Device.IP/Domain Name:"));
    }

    // The group list is the root's tree, depth first, each group before its children.
    void groupsDepthFirst()
    {
        Fixture fx;
        const int a = fx.AddGroup("A", 0);
        const int b = fx.AddGroup("B", 0);
        // A1 is added after B but listed under A: the list follows the tree, not the order of
        // creation.
        fx.AddGroup("A1", a);
        fx.AddGroup("B1", b);
        fx.AddGroup("A2", a);
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, nullptr);
        auto* groups = Child<QComboBox>(&dialog, "cmbGroup");
        QStringList names;
        for (int i = 0; i < groups->count(); ++i)
            names << groups->itemText(i);
        // The root comes first, then each group before its children, each group's children in the
        // order they were added.
        QCOMPARE(names, (QStringList{"Root", "A", "A1", "A2", "B", "B1"}));
        QVERIFY(!groups->isEditable());

        CDeviceAddDialog sub;
        // The first argument is the group the list starts from: B and its child B1 only.
        sub.InitDialog(b, nullptr);
        QCOMPARE(Child<QComboBox>(&sub, "cmbGroup")->count(), 2);
        CDeviceAddDialog missing;
        // An unknown group id gives an empty group list rather than the whole tree.
        missing.InitDialog(999, nullptr);
        QCOMPARE(Child<QComboBox>(&missing, "cmbGroup")->count(), 0);
    }

    // Modify mode shows the stored device with only name, user name and password open; a save
    // changes those and nothing else, logs the change, closes the dialog, and tells no add.
    void modifyStoresOnlyTheOpenFields()
    {
        Fixture fx;
        const int hall = fx.AddGroup("Hall", 0);
        // Only the fields set below matter; the name stays as the default record has it, and the
        // test expects an empty name to show the address.
        DEVICE_INFO dev;
        std::strcpy(dev.szDevIP, "10.0.0.8");
        std::strcpy(dev.szUserName, "admin");
        std::strcpy(dev.szPassWord, "old");
        dev.dwPort = 8000;
        dev.devcType = 4;
        dev.nOrgID = hall;
        dev.Model = 1;
        // Stored through the main window's real edits; 0 means the add went through.
        QCOMPARE(fx.frame.edits.AddDevice(dev), 0);
        const DEVICE_INFO stored = OnlyDevice();
        // The seed add's log entry is taken here so only the modify's entry is left to compare.
        fx.TakeOperationLogs();

        CDeviceAddDialog dialog;
        // A stored device passed in puts the dialog in modify mode.
        dialog.InitDialog(0, &stored);
        QVERIFY(dialog.IsModifyMode());
        dialog.show();
        QSignalSpy added(DataNotifier::Instance(), &DataNotifier::sig_DeviceAdded);
        // Modify mode hides Save and Continue and relabels the add button as Save.
        QVERIFY(!Child<QPushButton>(&dialog, "btnSaveContinue")->isVisible());
        QCOMPARE(Child<QPushButton>(&dialog, "btnadd")->text(), QStringLiteral("Device.Save"));
        // A device without a name shows its address there.
        QCOMPARE(Child<QLineEdit>(&dialog, "lineDeviceName")->text(), QStringLiteral("10.0.0.8"));
        QCOMPARE(Child<QLineEdit>(&dialog, "linePort")->text(), QStringLiteral("8000"));
        QCOMPARE(Child<QComboBox>(&dialog, "cmbGroup")->currentData().toInt(), hall);
        QCOMPARE(Child<QComboBox>(&dialog, "cmbType")->currentData().toInt(), 4);
        // The method, model, group, address, port and type stay locked, so a save cannot change
        // them.
        for (const char* locked :
             {"cmbMethod", "cmbModel", "cmbGroup", "lineIPDomain", "linePort", "cmbType"})
            QVERIFY2(!Child<QWidget>(&dialog, locked)->isEnabled(), locked);
        for (const char* open : {"lineDeviceName", "lineUserName", "linePassword"})
            QVERIFY2(Child<QWidget>(&dialog, open)->isEnabled(), open);

        Child<QLineEdit>(&dialog, "lineDeviceName")->setText(QStringLiteral("Lobby"));
        Child<QLineEdit>(&dialog, "linePassword")->setText(QStringLiteral("new  one "));
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // A modify sends no sig_DeviceAdded.
        QCOMPARE(added.size(), 0);
        const DEVICE_INFO after = OnlyDevice();
        QCOMPARE(after.nDevID, stored.nDevID);
        QCOMPARE(QByteArray(after.szDevName), QByteArray("Lobby"));
        QCOMPARE(QByteArray(after.szPassWord), QByteArray("new  one "));
        QCOMPARE(QByteArray(after.szDevIP), QByteArray("10.0.0.8"));
        QCOMPARE(after.Model, 1);
        QCOMPARE(after.devcType, 4);
        QCOMPARE(after.nOrgID, hall);
        QVERIFY(fx.DataXml().contains("\"Lobby\""));
        // Model 1 is the domain method, so the edit is logged under Domain even for a dotted
        // address.
        QCOMPARE(fx.TakeOperationLogs(), QStringList{QStringLiteral("Device.Edit device,Domain:10.0.0.8")});
    }

    // A device added by serial number: no method selected, the port row shown and locked; the saved
    // record keeps method 2 and the log names it by serial.
    void modifySerialDevice()
    {
        Fixture fx;
        DEVICE_INFO dev;
        std::strcpy(dev.szDevName, "sn cam");
        // The serial lives in szMac and the address is left empty, so the log falls back to the
        // serial.
        std::strcpy(dev.szMac, "ZVN8108A0001");
        std::strcpy(dev.szUserName, "admin");
        // Method 2 is not among the offered methods, so the method combo shows no selection.
        dev.Model = 2;
        QCOMPARE(fx.frame.edits.AddDevice(dev), 0);
        const DEVICE_INFO stored = OnlyDevice();
        fx.TakeOperationLogs();
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, &stored);
        dialog.show();
        QCOMPARE(Child<QComboBox>(&dialog, "cmbMethod")->currentIndex(), -1);
        // The port row stays visible for a serial device, unlike a cloud method.
        QVERIFY(Child<QLineEdit>(&dialog, "linePort")->isVisible());
        Child<QLineEdit>(&dialog, "lineDeviceName")->setText(QStringLiteral("renamed"));
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(OnlyDevice().Model, 2);
        QCOMPARE(QByteArray(OnlyDevice().szDevName), QByteArray("renamed"));
        // An empty address puts the serial from szMac in the log, as in the "edit serial, no
        // address" row.
        QCOMPARE(fx.TakeOperationLogs(),
                 QStringList{QStringLiteral("Device.Edit device,Serial:ZVN8108A0001")});
    }

    // A refused modify shows its message under the name; a device deleted meanwhile stores nothing
    // and says nothing.
    void modifyRefusedOrGone()
    {
        Fixture fx;
        // Seeds one device and keeps its id for the lookup after the delete below.
        const int id = [&] {
            DEVICE_INFO dev;
            std::strcpy(dev.szDevIP, "10.0.0.8");
            std::strcpy(dev.szUserName, "admin");
            dev.dwPort = 80;
            fx.frame.edits.AddDevice(dev);
            return OnlyDevice().nDevID;
        }();
        const DEVICE_INFO stored = OnlyDevice();
        fx.TakeOperationLogs();
        {
            // While this frame lives the dialog's save goes to it, and its -1 result is taken as a
            // refused change: one call is recorded, nothing stored.
            FakeMainFrame refusing;
            refusing.modifyDeviceResult = -1;
            CDeviceAddDialog dialog;
            dialog.InitDialog(0, &stored);
            dialog.show();
            QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(ShownHints(&dialog),
                     QStringList{QStringLiteral("labHintDName ") + QString::fromUtf8(kNameUsed)});
            QCOMPARE(refusing.modifiedDevices.size(), size_t(1));
        }
        CDeviceAddDialog dialog;
        dialog.InitDialog(0, &stored);
        dialog.show();
        // The device is deleted after the dialog opened, so its save finds no stored device.
        fx.frame.edits.DelDevice(stored);
        QVERIFY(!CDataManager::GetInstance()->GetDevice(id));
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnadd"), Qt::LeftButton);
        // With the device gone the dialog stays open with no hint, logs nothing, and stores
        // nothing.
        QVERIFY(dialog.isVisible());
        QVERIFY(ShownHints(&dialog).isEmpty());
        QVERIFY(fx.TakeOperationLogs().isEmpty());
        QCOMPARE(OnlyDevice().nDevID, 0);
    }

    // The device list's Add opens the dialog in add mode at 468 x 387; a row's Modify opens it for
    // the row's device, and the saved change reaches the row.
    void devicePageOpensTheDialog()
    {
        Fixture fx;
        // The page reads devices from the data manager, so this one must be stored before the page
        // is built.
        DevicesFixture::Spec spec;
        spec.address = "10.0.0.5";
        spec.name = "Porch";
        const int id = DevicesFixture::AddDevice(spec);
        CDevicesWidget page;
        page.show();
        QString seen;
        // Records the dialog's mode, size and name text, or the class name of any other modal
        // widget that opens instead.
        const auto describe = [&seen](QWidget* w) {
            auto* d = qobject_cast<CDeviceAddDialog*>(w);
            seen = d ? QStringLiteral("%1 %2x%3 %4")
                           .arg(QLatin1String(d->IsModifyMode() ? "modify" : "add"))
                           .arg(d->width())
                           .arg(d->height())
                           .arg(Child<QLineEdit>(d, "lineDeviceName")->text())
                     : QString::fromLatin1(w->metaObject()->className());
        };
        // The handler runs once the modal dialog is open; clicking Cancel lets exec return so the
        // test goes on.
        WhenModal([&](QWidget* w) {
            describe(w);
            Child<QPushButton>(w, "btnCancel")->click();
        });
        page.ui.btnAdd->click();
        // The trailing blank is the empty name of a fresh add dialog.
        QCOMPARE(seen, QStringLiteral("add 468x387 "));

        // Renames the device in the modify dialog and saves, so the row can be checked after exec
        // returns.
        WhenModal([&](QWidget* w) {
            describe(w);
            Child<QLineEdit>(w, "lineDeviceName")->setText(QStringLiteral("Gate"));
            Child<QPushButton>(w, "btnadd")->click();
        });
        page.RowButton(page.FindDeviceRow(id), "btnModify")->click();
        QCOMPARE(seen, QStringLiteral("modify 468x387 Porch"));
        // The row is looked up again by id, so a re-sort of the table after the save does not
        // matter.
        QCOMPARE(page.ui.tableAll->item(page.FindDeviceRow(id), CDevicesWidget::kColName)->text(),
                 QStringLiteral("Gate"));
        // The seeded device is logged under Ip, the method the fixture's AddDevice gave it.
        QCOMPARE(fx.TakeOperationLogs(), QStringList{QStringLiteral("Device.Edit device,Ip:10.0.0.5")});
    }
};

// QTEST_MAIN builds the QApplication the dialogs need and runs each private slot, with its _data
// rows, in turn.
QTEST_MAIN(TstDeviceAdd)
#include "tst_deviceadd.moc"
