// The LAN search dialog and the two dialogs it runs, offscreen: the checks of the login information
// and network settings dialogs with their hints, the search's busy state and its time-out, Cancel
// during a search, the bulk add and the network change with its answer.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "BoxAnswerer.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CDeviceSearchDialog.h"
#include "CPortTable.h"
#include "CWaitingDialog.h"
#include "ConfigureService.h"
#include "FieldText.h"
#include "LogicFakes.h"
#include "ModalDriver.h"
#include "ScratchData.h"
#include "WidgetFinders.h"

namespace {

// Scratch data holding one organization, "North" with ID 3, under the root and no devices. The
// login dialog's group box therefore lists two entries, and choosing the second one yields group
// ID 3 in the login and bulk-add tests.
const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="3" OrgID="0" OrgName="North" OrgType="1"/>
    </Org>
</OrgInfo>
<DeviceInfo/>
)";

// Builds a search result with every byte zeroed first, so unset fields are empty strings and zero
// numbers.
SEARCH_DEVICE_INFO Result(const char* address, int port, const char* mac)
{
    SEARCH_DEVICE_INFO r;
    std::memset(&r, 0, sizeof r);
    CopyUtf8Field(r.szDevIP, address);
    CopyUtf8Field(r.szMac, mac);
    r.nPort = port;
    // Type 2 is the one the table shows as "Device.IPC".
    r.devcType = 2;
    const uint8_t mask[4] = {255, 255, 255, 0}, gateway[4] = {10, 0, 0, 254};
    std::memcpy(r.netCommon.byMask, mask, 4);
    std::memcpy(r.netCommon.byGateway, gateway, 4);
    // The reserved bytes get a non-zero pattern so that a test can see whether the modify dialog
    // carries them through untouched.
    std::memset(r.netCommon.byReserved0, 0x5A, sizeof r.netCommon.byReserved0);
    // The port is set both in the record and in its network block.
    r.netCommon.nPort = port;
    return r;
}

// The visible hint labels of a dialog and their texts.
QStringList ShownHints(QWidget* dialog)
{
    QStringList shown;
    // isVisibleTo is checked against the dialog, so a label counts as shown whenever its own flags
    // allow it, whether or not the dialog is on screen. Each entry joins the object name and the
    // text, so a test catches both the wrong hint and the wrong message.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->objectName().startsWith(QLatin1String("labHint")) && label->isVisibleTo(dialog))
            shown << label->objectName() + QLatin1Char('=') + label->text();
    return shown;
}

void Emit(const SearchResultNotice& notice)
{
    // Sends a search notice through the same singleton signal the search dialog listens on.
    emit ConfigureService::Instance()->sig_searchResult(notice);
}

} // namespace

class TestDevSearchDialogs : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts from a fresh scratch tree loaded from kDataXml, so the group list is
        // always Root and North.
        m_scratch = std::make_unique<ScratchTree>();
        QVERIFY(LoadScratchData(*m_scratch, kDataXml));
        CAppContext* context = CAppContext::GetInstance();
        // With AutoFill off, the login fields start empty unless a test turns it on.
        context->bAutoFill = false;
        Inner_Msg_t drop;
        // Drains leftover GUI messages so the log check in the bulk-add test sees only that test's
        // messages; PopGuiMessage returns 0 while it still takes a message.
        while (context->PopGuiMessage(&drop) == 0) {
        }
    }
    void cleanup()
    {
        // The data manager singleton is destroyed so stored search results do not carry into the
        // next test; the scratch tree goes after it.
        CDataManager::DestroyInstance();
        m_scratch.reset();
    }

    void loginDialog()
    {
        CDeviceLogindialog dialog;
        auto* group = Child<QComboBox>(&dialog, "cmbGroup");
        // The two items are Root and North; item data carries the organization ID.
        QCOMPARE(group->count(), 2);
        QCOMPARE(group->itemText(1), QStringLiteral("North"));
        QCOMPARE(group->itemData(1).toLongLong(), 3);
        dialog.show();
        Child<QPushButton>(&dialog, "btnOk")->click();
        // An empty user name keeps the dialog open, shows only the user-name hint and leaves the
        // result at 0, not accepted.
        QVERIFY(dialog.isVisible());
        QCOMPARE(ShownHints(&dialog), QStringList{"labHintUserName=Device.Please input a user name!"});
        QCOMPARE(dialog.result(), 0);

        // Blanks are no user name, as in Add Device.
        Child<QLineEdit>(&dialog, "lineUserName")->setText(QStringLiteral("  "));
        Child<QPushButton>(&dialog, "btnOk")->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(ShownHints(&dialog), QStringList{"labHintUserName=Device.Please input a user name!"});

        Child<QLineEdit>(&dialog, "lineUserName")->setText(QStringLiteral("admin"));
        group->setCurrentIndex(1);
        Child<QPushButton>(&dialog, "btnOk")->click();
        // With a user name and group index 1 the dialog accepts. The password stays an empty
        // QString and the group ID is North's 3.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.userName(), QStringLiteral("admin"));
        QCOMPARE(dialog.password(), QString());
        QCOMPARE(dialog.groupId(), 3);
    }

    // With AutoFill the defaults fill the fields, cut to what the stored fields hold; typing more is
    // refused.
    void credentialsFitTheirFields()
    {
        CAppContext* context = CAppContext::GetInstance();
        context->bAutoFill = true;
        // The expected text is 62 'a's, so the two-byte é that would end at byte 64 is dropped
        // whole rather than split.
        context->strDevUserName = QString(62, QLatin1Char('a')) + QChar(0x00E9); // 64 bytes
        context->strDevPassWord = QStringLiteral(" secret ");
        CDeviceLogindialog login;
        QCOMPARE(Child<QLineEdit>(&login, "lineUserName")->text(), QString(62, QLatin1Char('a')));
        // The password keeps its leading and trailing blanks; it is not trimmed.
        QCOMPARE(Child<QLineEdit>(&login, "linePassword")->text(), QStringLiteral(" secret "));
        CDeviceModifyDialog modify;
        auto* user = Child<QLineEdit>(&modify, "lineUsername");
        QCOMPARE(user->text(), QString(62, QLatin1Char('a')));
        user->setFocus();
        // Moving the cursor to the end makes the key clicks append rather than insert.
        user->end(false);
        QTest::keyClicks(user, QStringLiteral("bc"));
        QCOMPARE(user->text(), QString(62, QLatin1Char('a')) + QLatin1Char('b')); // one byte left, then full
        context->bAutoFill = false;
        // With AutoFill off again, the fields stay empty even though the context still holds the
        // defaults.
        CDeviceLogindialog empty;
        QCOMPARE(Child<QLineEdit>(&empty, "lineUserName")->text(), QString());
    }

    void modifyDialogChecks_data()
    {
        // The four fields follow the order of the names array used to fill them.
        QTest::addColumn<QStringList>("fields"); // address, mask, gateway, port
        QTest::addColumn<QStringList>("hints");
        const QString ip = "10.0.0.77", mask = "255.255.255.0", gw = "10.0.0.254";
        // With both address and port empty only the address hint shows, so the checks report one
        // problem at a time, starting with the address.
        QTest::newRow("address and port empty")
            << QStringList{"", mask, gw, ""} << QStringList{"labHintIP=Device.IP name can not be empty!"};
        QTest::newRow("port empty") << QStringList{ip, mask, gw, ""}
                                    << QStringList{"labHintPort=Device.Port can not be empty!"};
        QTest::newRow("mask empty") << QStringList{ip, "", gw, "80"}
                                    << QStringList{"labHintMask=Device.SubMask name can not be empty!"};
        QTest::newRow("gateway empty") << QStringList{ip, mask, "", "80"}
                                       << QStringList{"labHintGateWay=Device.GateWay name can not be empty!"};
        // A 300 octet is reported as an invalid address, not an empty one.
        QTest::newRow("octet 300") << QStringList{"10.0.0.300", mask, gw, "80"}
                                   << QStringList{"labHintIP=Device.Please input a valid IP address!"};
        // 65536 is one past the top of the 1 to 65535 range the hint names.
        QTest::newRow("port 65536") << QStringList{ip, mask, gw, "65536"}
                                    << QStringList{"labHintPort=Device.Please input a port from 1 to 65535!"};
        QTest::newRow("valid") << QStringList{ip, mask, gw, "8000"} << QStringList{};
    }
    void modifyDialogChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, hints);
        CDeviceModifyDialog dialog;
        // SetSearchInfo fills all four fields, so clearing only the mask leaves exactly one
        // problem.
        dialog.SetSearchInfo(Result("10.0.0.5", 8000, "m"));
        dialog.show();
        // A hint of an earlier Ok goes when the next Ok finds another problem or none.
        Child<QLineEdit>(&dialog, "lineSubMask")->clear();
        Child<QPushButton>(&dialog, "btnOk")->click();
        QCOMPARE(ShownHints(&dialog), QStringList{"labHintMask=Device.SubMask name can not be empty!"});
        const char* names[4] = {"lineNewIP", "lineSubMask", "lineGateWay", "linePort"};
        for (int i = 0; i < 4; ++i)
            Child<QLineEdit>(&dialog, names[i])->setText(fields[i]);
        Child<QPushButton>(&dialog, "btnOk")->click();
        QCOMPARE(ShownHints(&dialog), hints);
        // The dialog is accepted exactly when the second Ok shows no hint.
        QCOMPARE(dialog.result() == QDialog::Accepted, hints.isEmpty());
    }

    void modifyDialogShowsAndEditsTheBlock()
    {
        CDeviceModifyDialog dialog;
        const SEARCH_DEVICE_INFO result = Result("10.0.0.5", 8000, "m");
        dialog.SetSearchInfo(result);
        // The fields show the record's address, mask, gateway and port as text.
        QCOMPARE(Child<QLineEdit>(&dialog, "lineNewIP")->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(Child<QLineEdit>(&dialog, "lineSubMask")->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(Child<QLineEdit>(&dialog, "lineGateWay")->text(), QStringLiteral("10.0.0.254"));
        QCOMPARE(Child<QLineEdit>(&dialog, "linePort")->text(), QStringLiteral("8000"));
        Child<QLineEdit>(&dialog, "lineNewIP")->setText(QStringLiteral("10.0.0.77"));
        Child<QPushButton>(&dialog, "btnOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const uint8_t ip[4] = {10, 0, 0, 77};
        // After Ok the edited address is written back as four bytes into the block.
        QCOMPARE(std::memcmp(dialog.netBlock().byIPv4, ip, 4), 0);
        // The first 64 reserved bytes still hold the 0x5A pattern from Result, so the dialog keeps
        // the parts of the block it does not edit.
        QCOMPARE(std::memcmp(dialog.netBlock().byReserved0, result.netCommon.byReserved0, 64), 0);
    }

    // An announced answer that never comes: the dialog waits at most its time-out, with Cancel usable.
    void neverAnsweredSearchEndsAfterTheTimeout()
    {
        // Records the requests posted during the test, which Posted returns filtered by message
        // id.
        FakeRequestEntry entry;
        auto* dialog = new CDeviceSearchDialog;
        // Delete-on-close is turned off so the unique_ptr stays the only owner and the dialog can
        // still be checked after the search ends.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        std::unique_ptr<CDeviceSearchDialog> owner(dialog);
        // A 300 ms time-out lets the search end well within the 5000 ms QTRY limit below.
        dialog->setSearchTimeout(300);
        dialog->show();
        Child<QPushButton>(dialog, "btnSerch")->click();
        const std::vector<Inner_Msg_t> posted = entry.Posted(MSG_SEARCH_DEVICE);
        QCOMPARE(int(posted.size()), 1);
        QCOMPARE(posted[0].kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(int(posted[0].param[1]), 16); // no model entries: only "Device.ALL"
        // Announces one answer that never arrives, which starts the busy state.
        Emit({0, 1, -1});
        QVERIFY(dialog->isSearching());
        // While searching, every action button and the table are disabled; only Cancel stays
        // usable.
        for (const char* name : {"btnOk", "btnSerch", "btnRefresh", "btnModify"})
            QVERIFY2(!Child<QPushButton>(dialog, name)->isEnabled(), name);
        QVERIFY(!Child<CPortTable>(dialog, "tableAuto")->isEnabled());
        QVERIFY(Child<QPushButton>(dialog, "btnCancel")->isEnabled());
        QVERIFY(Child<CWaitingDialog>(dialog, "waiting")->isWaiting());
        // The time-out alone ends the search; Ok is enabled again and the waiting indicator stops.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSearching(), 5000);
        QVERIFY(Child<QPushButton>(dialog, "btnOk")->isEnabled());
        QVERIFY(!Child<CWaitingDialog>(dialog, "waiting")->isWaiting());
    }

    void cancelDuringASearchClosesTheDialog()
    {
        FakeRequestEntry entry;
        // Open returns a modal dialog of fixed size 717 by 455. The QPointer becomes null once the
        // dialog is deleted.
        QPointer<CDeviceSearchDialog> dialog = CDeviceSearchDialog::Open(nullptr);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->size(), QSize(717, 455));
        Child<QPushButton>(dialog, "btnSerch")->click();
        Emit({0, 2, -1});
        QVERIFY(dialog->isSearching());
        Child<QPushButton>(dialog, "btnCancel")->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000); // deleted on close
        Emit({0, 0, 0});                                 // a late answer reaches nobody
    }

    // Answers fill the table from the stored results; the search ends with the last announced one.
    void answersFillTheTable()
    {
        FakeRequestEntry entry;
        CDeviceSearchDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        Child<QPushButton>(&dialog, "btnSerch")->click();
        Emit({0, 2, -1});
        CDataManager* mgr = CDataManager::GetInstance();
        // Results are stored in the data manager before the answer arrives, and the table fills
        // from that store.
        mgr->AddSearchResult(Result("10.0.0.10", 8000, "m10"));
        mgr->AddSearchResult(Result("10.0.0.9", 8001, "m9"));
        // The first of two announced answers arrives, so the search is still running.
        Emit({0, 2, 0});
        QVERIFY(dialog.isSearching());
        Emit({0, 0, 17}); // counted, adds nothing
        QVERIFY(!dialog.isSearching());
        auto* table = Child<CPortTable>(&dialog, "tableAuto");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10.0.0.10"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Device.Quen"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Device.IPC"));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("m10"));
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("8000"));
        QCOMPARE(table->item(0, 0)->checkState(), Qt::Unchecked);
        // labnum shows the row count.
        QCOMPARE(Child<QLabel>(&dialog, "labnum")->text(), QStringLiteral("2"));
        table->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10.0.0.9")); // by number, not text

        // Refresh searches again without disabling the dialog and empties the table.
        Child<QPushButton>(&dialog, "btnRefresh")->click();
        // Refresh posts a second search request.
        QCOMPARE(int(entry.Posted(MSG_SEARCH_DEVICE).size()), 2);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(Child<QLabel>(&dialog, "labnum")->text(), QStringLiteral("0"));
        // Refresh leaves the dialog out of the busy state, since no answer has been announced for
        // it.
        QVERIFY(!dialog.isSearching());
    }

    void bulkAddStoresTheTickedDevices()
    {
        FakeRequestEntry entry;
        // Receives the devices the dialog adds; addedDevices is checked below.
        FakeMainFrame frame;
        CDeviceSearchDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy added(&dialog, &CDeviceSearchDialog::sig_devicesAdded);
        dialog.show();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->AddSearchResult(Result("10.0.0.1", 8000, "m1"));
        mgr->AddSearchResult(Result("10.0.0.2", 8001, "m2"));
        mgr->AddSearchResult(Result("10.0.0.3", 8002, "m3"));
        Emit({0, 1, -1});
        // One announced answer arrives and fills three rows, one for each stored result.
        Emit({0, 3, 0});
        auto* table = Child<CPortTable>(&dialog, "tableAuto");
        QCOMPARE(table->rowCount(), 3);

        {
            // The answerer is scoped to this block, so its recorded texts cover only the untick
            // case. QTRY waits up to 5 s for the message.
            BoxAnswerer boxes;
            Child<QPushButton>(&dialog, "btnOk")->click();
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"Device.Please tick at least one device!"},
                                      5000);
        }
        table->item(0, 0)->setCheckState(Qt::Checked);
        table->item(2, 0)->setCheckState(Qt::Checked);
        // This answerer says yes to the confirmation box.
        BoxAnswerer boxes({true});
        // The handler is armed before the click because the login dialog runs modally inside it.
        // The handler fills in the user name, password and North group, then presses Ok.
        WhenWindow([] { return VisibleWindow<CDeviceLogindialog>(); },
                   [](QWidget* login) {
                       Child<QLineEdit>(login, "lineUserName")->setText(QStringLiteral("operator"));
                       Child<QLineEdit>(login, "linePassword")->setText(QStringLiteral(" pw "));
                       Child<QComboBox>(login, "cmbGroup")->setCurrentIndex(1);
                       Child<QPushButton>(login, "btnOk")->click();
                   });
        Child<QPushButton>(&dialog, "btnOk")->click();
        QCOMPARE(boxes.texts, QStringList{"Device.Are you sure to add these devices?"});
        // The confirmation box offered a Cancel button.
        QCOMPARE(boxes.cancelShown, QList<bool>{true});
        QCOMPARE(int(frame.addedDevices.size()), 2);
        QCOMPARE(FieldString(frame.addedDevices[0].szDevIP), std::string("10.0.0.3"));
        QCOMPARE(FieldString(frame.addedDevices[1].szDevIP), std::string("10.0.0.1"));
        // Every added device gets the login dialog's user name, its password with blanks kept, and
        // North's group ID 3.
        for (const DEVICE_INFO& d : frame.addedDevices) {
            QCOMPARE(FieldString(d.szUserName), std::string("operator"));
            QCOMPARE(FieldString(d.szPassWord), std::string(" pw "));
            QCOMPARE(d.nOrgID, 3);
        }
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10.0.0.2"));
        QCOMPARE(Child<QLabel>(&dialog, "labnum")->text(), QStringLiteral("1"));
        // The signal fires once for the whole batch.
        QCOMPARE(added.count(), 1);
        QStringList logs;
        Inner_Msg_t msg;
        // Only log messages are collected. The queue was drained in init, so these come from this
        // add, in the same reverse order.
        while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0)
            if (msg.id == MSG_GUI_LOG)
                logs << LogRecordNotice::Unpack(msg).text;
        QCOMPARE(logs, (QStringList{"Device.Add device,Ip:10.0.0.3", "Device.Add device,Ip:10.0.0.1"}));
    }

    // The change of a found device's network settings: request 275 with the edited block and the row,
    // the answer updates the row and the stored result; a refusal says so; answers this dialog did not
    // ask for change nothing.
    void networkChange()
    {
        FakeRequestEntry entry;
        CDeviceSearchDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->AddSearchResult(Result("10.0.0.5", 8000, "m5"));
        // One announced answer fills one row from the single stored result.
        Emit({0, 1, -1});
        Emit({0, 1, 0});
        auto* table = Child<CPortTable>(&dialog, "tableAuto");
        {
            BoxAnswerer boxes;
            Child<QPushButton>(&dialog, "btnModify")->click();
            // Modify with no current row only shows a message.
            QCOMPARE(boxes.texts, QStringList{"Device.Please select a device!"});
        }
        table->setCurrentCell(0, 1);
        // Arms a handler for the modal modify dialog, then clicks Modify. The handler enters
        // credentials and the new address and presses Ok.
        auto change = [&](const char* newAddress) {
            WhenWindow([] { return VisibleWindow<CDeviceModifyDialog>(); },
                       [newAddress](QWidget* modify) {
                           Child<QLineEdit>(modify, "lineUsername")->setText(QStringLiteral("admin"));
                           Child<QLineEdit>(modify, "linePassword")->setText(QStringLiteral("pw"));
                           Child<QLineEdit>(modify, "lineNewIP")->setText(QString::fromLatin1(newAddress));
                           Child<QPushButton>(modify, "btnOk")->click();
                       });
            Child<QPushButton>(&dialog, "btnModify")->click();
        };
        change("10.0.0.66");
        std::vector<Inner_Msg_t> requests = entry.Posted(MSG_CFG_SET_NET_OVER_LAN);
        QCOMPARE(int(requests.size()), 1);
        QVERIFY(dialog.isEnabled()); // no busy state while the change runs
        LanNetSettingsRequest sent;
        // The request carries the network block in text1 and the login info in text2.
        std::memcpy(&sent.net, requests[0].text1, sizeof sent.net);
        std::memcpy(&sent.login, requests[0].text2, sizeof sent.login);
        QCOMPARE(FieldString(sent.login.szAddress), std::string("10.0.0.5"));
        QCOMPARE(sent.login.nValue4, 0);
        QCOMPARE(FieldString(sent.login.szPassWord), std::string("pw"));
        const uint8_t ip[4] = {10, 0, 0, 66};
        // The block sent holds the new address.
        QCOMPARE(std::memcmp(sent.net.byIPv4, ip, 4), 0);

        // Builds an answer and sends it through the same signal a real reply would use.
        auto answer = [&](int result, LOGININFO login, const VG_CONFIG_NET_COMMON& net) {
            LanNetSettingsAnswer a;
            a.result = result;
            a.login = login;
            a.net = net;
            emit ConfigureService::Instance()->sig_ChangeOverNetDevInfoResult(a);
        };
        {
            BoxAnswerer boxes;
            LOGININFO other = sent.login;
            CopyUtf8Field(other.szAddress, "10.0.0.99");
            // An answer whose login address differs from the pending request's shows no box.
            answer(-1, other, sent.net); // not this dialog's request
            QVERIFY(boxes.texts.isEmpty());
            // A successful matching answer shows no box and updates the row.
            answer(0, sent.login, sent.net);
            QVERIFY(boxes.texts.isEmpty());
        }
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10.0.0.66"));
        // The port column is unchanged by the address change.
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("8000"));
        SEARCH_DEVICE_INFO stored;
        std::memset(&stored, 0, sizeof stored);
        CopyUtf8Field(stored.szDevIP, "10.0.0.66");
        // The stored result is now found by the new address and holds it in its block; 0 means
        // found.
        QCOMPARE(mgr->GetSearchResultByAddress(&stored), 0);
        QCOMPARE(std::memcmp(stored.netCommon.byIPv4, ip, 4), 0);
        answer(0, sent.login, sent.net); // a repeated answer: nothing pending any more

        // A second change starts from the new address; the device refuses it.
        change("10.0.0.67");
        requests = entry.Posted(MSG_CFG_SET_NET_OVER_LAN);
        QCOMPARE(int(requests.size()), 2);
        std::memcpy(&sent.login, requests[1].text2, sizeof sent.login);
        QCOMPARE(FieldString(sent.login.szAddress), std::string("10.0.0.66"));
        BoxAnswerer boxes;
        answer(-1, sent.login, sent.net);
        // A -1 answer to the pending request shows the error box and leaves the row at 10.0.0.66.
        QCOMPARE(boxes.texts, QStringList{"Device.Change device net info error!"});
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10.0.0.66"));
    }

private:
    // Scratch data for one test, created in init and released in cleanup after the data manager.
    std::unique_ptr<ScratchTree> m_scratch;
};

// QTEST_MAIN creates the application object that the dialogs and widgets need.
QTEST_MAIN(TestDevSearchDialogs)
#include "tst_devsearch_dialogs.moc"
