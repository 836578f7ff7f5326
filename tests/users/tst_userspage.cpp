// The users and roles page over scratch role and user stores (English texts, dark skin): the tree
// and the info page, the four editor tasks with their check boxes, password fields and trees, and
// what saving, deleting, cancelling and dropping a user on a role leave in the stores when they are
// read back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <functional>

#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "CPasswordlineEdit.h"
#include "CUserDeviceTree.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "LoginRules.h"
#include "UserEditRules.h"
#include "UserTreeClicks.h"
#include "UsersFixture.h"

namespace {

// Scratch device list with one organisation and device 12 with two channels, so the only channel
// keys the page can show are "12:0" and "12:1"; any other key in a store is one the rights trees
// cannot display.
const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/>
</OrgInfo>
<DeviceInfo>
    <Device ID="12" DevName="Cam" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="0"/>
</DeviceInfo>
)";

// Answers the message boxes the page runs modally: each box's text is recorded and the box is
// accepted or cancelled by the next queued answer (accepted when none is left).
class Boxes : public QObject {
public:
    // The timer polls every 5 ms instead of waiting for a signal because each box runs its own
    // modal loop; Qt timers still fire inside that nested event loop, so a queued click closes the
    // box and lets the tested call return.
    Boxes()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Only CInformation boxes are answered; when none is modal the tick does nothing, so
            // the timer can run for the whole test without touching anything else.
            auto* box = qobject_cast<CInformation*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text comes from the child label named labtext; if several labels carry that name
            // the last one found wins, and a box without it records an empty string.
            QString text;
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->objectName() == QLatin1String("labtext"))
                    text = label->text();
            texts << text;
            // An empty queue means accept, so tests that expect only notices never set answers;
            // each box takes at most one queued answer, in the order the boxes appear.
            const bool accept = answers.isEmpty() || answers.takeFirst();
            auto* cancel = box->findChild<QPushButton*>(QStringLiteral("btnCancel"));
            // Recording whether Cancel was visible tells a plain notice (OK only) from a question;
            // the value is read before the click closes the box.
            cancelShown << (cancel && cancel->isVisible());
            (accept ? box->findChild<QPushButton*>(QStringLiteral("btnOk")) : cancel)->click();
        });
        m_timer.start();
    }
    // The text of each box answered so far, in order; tests compare the whole list or a slice of
    // it taken with mid().
    QStringList texts;
    QList<bool> answers;
    QList<bool> cancelShown;

private:
    QTimer m_timer;
};

// Searches the whole users tree for an exact text match; value(0) turns an empty result into
// nullptr, so Item(...) also serves as an existence check after deletes, renames and drops.
QTreeWidgetItem* Item(CUsersWidget& w, const QString& name)
{
    return w.ui.userstree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

QStringList TopLevelTexts(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

QStringList Texts(const QList<QCheckBox*>& boxes)
{
    QStringList out;
    for (const QCheckBox* b : boxes)
        out << b->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    return out;
}

QStringList Texts(const QList<QLabel*>& labels)
{
    QStringList out;
    for (const QLabel* l : labels)
        out << l->text();
    return out;
}

// The line the shown rights tree of a page (1 info, 2 edit) shows over its channels, empty when none.
QString LineOverTheRights(CUsersWidget& w, int page)
{
    // Only the first rights tree visible to w counts, since the page keeps several trees per page
    // and hides those not in use.
    for (CUserDeviceTree* tree : w.rightsTrees(page)) {
        if (!tree->isVisibleTo(&w))
            continue;
        const auto* line = tree->findChild<QLabel*>(QStringLiteral("labUnreadable"));
        // A missing or hidden labUnreadable label gives an empty result, which is what readable
        // data expects.
        return line && line->isVisibleTo(&w) ? line->text() : QString();
    }
    // A marker distinct from the empty string, so a page that shows no tree fails the comparison
    // instead of passing as "no line shown".
    return QStringLiteral("<no tree shown>");
}

QStringList ComboTexts(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

// Each test function gets a fresh fixture and data manager from init() and has both torn down in
// cleanup(), so stores written by one test never reach the next.
class TstUsersPage : public QObject {
    Q_OBJECT
    UsersFixture* fx = nullptr;

private slots:
    void init()
    {
        // The fixture owns the scratch tree; it must exist before data.xml is written into it and
        // before the singleton loads from it.
        fx = new UsersFixture(1, true);
        fx->Tree().Write(QStringLiteral("Organization/data.xml"), kDataXml);
        CDataManager* mgr = CDataManager::GetInstance();
        // LoadOrgs must report 0 on this file; LoadDevices then reads device 12 from the same
        // file.
        QCOMPARE(mgr->LoadOrgs(), 0);
        mgr->LoadDevices();
        // Every test starts from the same stores: admin with all channels, guards granting 12:0
        // with value 3 and 12:1 with value 1, and bob under guards holding only 12:0 with value 1.
        UsersFixture::AddRole(QStringLiteral("admin"), 0xFFFF, ChannelRights::AllChannels());
        UsersFixture::AddRole(QStringLiteral("guards"), 0xC101, {{"12:0", "3"}, {"12:1", "1"}});
        UsersFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Admin1234"), QStringLiteral("admin"),
                              0xFFFF);
        UsersFixture::AddUser(QStringLiteral("bob"), QStringLiteral("bobpass12"), QStringLiteral("guards"),
                              0x8100, {{"12:0", "1"}});
    }
    void cleanup()
    {
        // The singleton is destroyed before the fixture is deleted, so the next init() gets a
        // manager that reloads from the new scratch tree.
        CDataManager::DestroyInstance();
        delete fx;
        fx = nullptr;
    }

    void treeOrderAndInfoPage()
    {
        // Eight extra roles make a two-digit id exist, so ordering by id text puts r10 directly
        // after admin and before guards.
        for (int i = 3; i <= 10; ++i)
            UsersFixture::AddRole(QStringLiteral("r%1").arg(i), 0x8000);
        CUsersWidget w;
        // Ascending id text: 1, 10, 2, 3 ...
        QCOMPARE(TopLevelTexts(w.ui.userstree).mid(0, 4), (QStringList{"admin", "r10", "guards", "r3"}));
        QCOMPARE(w.ui.userstree->currentItem(), Item(w, QStringLiteral("admin")));
        QCOMPARE(w.ui.stackedRight->currentIndex(), 0);
        QCOMPARE(w.ui.labTitle_2->text(), QStringLiteral("     Role Info"));
        QVERIFY(w.ui.btnBackup_1->isHidden() && w.ui.btnPTZ_2->isHidden() && !w.ui.btnPreview_1->isHidden());
        QVERIFY(w.ui.checkRightAll_2->isTristate());

        // A user: its role, remark, menu labels in display order and its own channels, read-only.
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("bob")));
        w.Updatewidget();
        QCOMPARE(w.ui.labTitle_2->text(), QStringLiteral("     User Info"));
        QCOMPARE(w.ui.linename_1->text(), QStringLiteral("bob"));
        QCOMPARE(w.ui.lineRole_1->text(), QStringLiteral("guards"));
        QCOMPARE(w.ui.lineRemark_1->text(), QStringLiteral("bob remark"));
        QCOMPARE(Texts(w.menuLabels()), (QStringList{"Live view", "Log"}));
        // bob's 12:0 value 1 puts Cam on the first tree only, the same value-to-tree pattern that
        // addRoleRoundTrip reads back from the store.
        QCOMPARE(w.rightsTrees(1)[0]->treeWidget->findItems(QStringLiteral("Cam"), Qt::MatchRecursive).size(),
                 1);
        QCOMPARE(w.rightsTrees(1)[1]->treeWidget->findItems(QStringLiteral("Cam"), Qt::MatchRecursive).size(),
                 0);
        // On the info page the rights tree reports editable() as 0, so channels cannot be changed
        // there.
        QCOMPARE(w.rightsTrees(1)[0]->editable(), 0);

        // The admin role: every label, every channel on every tree.
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("admin")));
        w.Updatewidget();
        QCOMPARE(w.menuLabels().size(), 12);
        QVERIFY(w.ui.lineRole_1->isHidden());
        for (CUserDeviceTree* t : w.rightsTrees(1))
            QCOMPARE(t->treeWidget->findItems(QStringLiteral("Cam"), Qt::MatchRecursive).size(), 1);

        // A right that does not decipher shows no labels.
        QCOMPARE(XMLRoleInfo::ModifyRole(QStringLiteral("3"), QStringLiteral("r3"), QString(),
                                         QStringLiteral("ZZ"), {}),
                 0);
        // r3's right was rewritten in the store after the widget was built; reselecting it and
        // refreshing must give an empty label list, not stale or partial labels.
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("r3")));
        w.Updatewidget();
        QVERIFY(w.menuLabels().isEmpty());
    }

    // The info page follows the current item however it moves (keys, type-ahead), so the edit and
    // delete actions never act on an item other than the one shown; the open editor stays put.
    void infoFollowsTheCurrentItem()
    {
        CUsersWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.ui.linename_1->text(), QStringLiteral("admin"));
        QCOMPARE(w.ui.labTitle_2->text(), QStringLiteral("     Role Info"));
        w.ui.userstree->setFocus();
        QTest::keyClick(w.ui.userstree, Qt::Key_Down); // the role admin -> its user admin
        // Down moves from the role row to its first child, the admin user, and the title switches
        // to User Info with no explicit refresh call.
        QCOMPARE(w.ui.userstree->currentItem(), Item(w, QStringLiteral("admin"))->child(0));
        QCOMPARE(w.ui.labTitle_2->text(), QStringLiteral("     User Info"));
        // Type-ahead on "b" jumps to the first item whose text starts with b, which is bob under
        // guards.
        QTest::keyClicks(w.ui.userstree, QStringLiteral("b"));
        QCOMPARE(w.ui.userstree->currentItem(), Item(w, QStringLiteral("bob")));
        QCOMPARE(w.ui.linename_1->text(), QStringLiteral("bob"));
        QCOMPARE(w.ui.lineRole_1->text(), QStringLiteral("guards"));

        w.Updatewidgetedit();
        QCOMPARE(w.ui.stackedRight->currentIndex(), 1);
        // With the editor open, changing the current item must not reload it: the page index and
        // the name field stay bob's.
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("guards")));
        QCOMPARE(w.ui.stackedRight->currentIndex(), 1);
        QCOMPARE(w.ui.lineName_2->text(), QStringLiteral("bob"));
    }

    void passwordFieldsRefuseBlanksAndNonAscii()
    {
        CUsersWidget w;
        // validate() takes the position by reference; one variable serves every call since only
        // the returned state is checked.
        int pos = 0;
        for (const QString& text :
             {QStringLiteral("ab cd"), QStringLiteral("abc\u00e9"), QStringLiteral("a\\b")}) {
            QString copy = text;
            QCOMPARE(w.ui.linePassword_2->validator()->validate(copy, pos), QValidator::Invalid);
        }
        // Letters, digits and the ASCII punctuation marks other than backslash are all Acceptable
        // on the confirm field.
        QString good = QStringLiteral("aZ9-`=;',./~!@#$%^&*()_+|{}:\"<>?");
        QCOMPARE(w.ui.lineConfirm_2->validator()->validate(good, pos), QValidator::Acceptable);
        // The name field follows a different rule from the password fields: a space is allowed.
        QString spaced = QStringLiteral("a name");
        QCOMPARE(w.ui.lineName_2->validator()->validate(spaced, pos), QValidator::Acceptable);
    }

    void addRoleRoundTrip()
    {
        Boxes boxes;
        CUsersWidget w;
        w.addRole();
        QCOMPARE(w.editMode(), int(UserEditRules::kAddRole));
        // While a task is open the left tree is disabled, so the current item cannot change under
        // the editor.
        QVERIFY(!w.ui.wndLeftContainer->isEnabled());
        QVERIFY(w.ui.comRole_2->isHidden());
        QCOMPARE(w.menuChecks().size(), 11);
        QVERIFY(Texts(w.menuChecks()).contains(QStringLiteral("Tour & Task")));
        QCOMPARE(w.ui.labTitle_2->text(), QStringLiteral("     Role Add"));
        QVERIFY(!Texts(w.menuChecks()).contains(QStringLiteral("User")));
        // A new role starts with every right ticked, so the check-all box is Checked; unticking
        // one box turns it PartiallyChecked.
        QCOMPARE(w.ui.checkRightAll_2->checkState(), Qt::Checked);
        w.menuChecks()[1]->click(); // Playback off
        QCOMPARE(w.ui.checkRightAll_2->checkState(), Qt::PartiallyChecked);

        // The check-all box: partial -> checked checks every box.
        w.ui.checkRightAll_2->click();
        QCOMPARE(w.ui.checkRightAll_2->checkState(), Qt::Checked);
        QVERIFY(w.menuChecks()[1]->isChecked());
        // Playback is unticked again, so the saved role leaves it off.
        w.menuChecks()[1]->click();

        // Each rights tree writes its own value for a channel: ticking 12:1 on the first and
        // second trees and 12:0 on the second alone is read back as 12:1 = "3" and 12:0 = "2".
        ClickChannel(w.rightsTrees(2)[0], 12, 1, Qt::Checked);
        ClickChannel(w.rightsTrees(2)[1], 12, 1, Qt::Checked);
        ClickChannel(w.rightsTrees(2)[1], 12, 0, Qt::Checked);
        w.ui.lineName_2->setText(QStringLiteral("night"));
        w.ui.lineRemark_2->setPlainText(QStringLiteral("after 22:00"));
        w.save();
        // A successful save shows no box, returns to the info page and enables the left tree
        // again.
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(w.ui.stackedRight->currentIndex(), 0);
        QVERIFY(w.ui.wndLeftContainer->isEnabled());
        QVERIFY(Item(w, QStringLiteral("night")));

        // 0xE1FB & ~0x4000 evaluates to 0xA1FB, the mask expected for the role saved with Playback
        // unticked.
        QCOMPARE(UsersFixture::RoleMask(QStringLiteral("night")), 0xE1FB & ~0x4000);
        QCOMPARE(XMLRoleInfo::GetRoleDesc(QStringLiteral("night")), QStringLiteral("after 22:00"));
        QCOMPARE(UsersFixture::RoleChannels(QStringLiteral("night")),
                 (ChannelRightsMap{{"12:0", "2"}, {"12:1", "3"}}));
    }

    void addUserRoundTripAndRefusals()
    {
        // viewers grants only 12:1 with value 1 and mask 0x8000, so choosing it shrinks both the
        // rights list and the channels offered.
        UsersFixture::AddRole(QStringLiteral("viewers"), 0x8000, {{"12:1", "1"}});
        Boxes boxes;
        CUsersWidget w;
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("bob")));
        w.addUser();
        // The selected user's role is preselected; the list shows the roles in reverse id order.
        QCOMPARE(ComboTexts(w.ui.comRole_2), (QStringList{"viewers", "guards", "admin"}));
        QCOMPARE(w.ui.comRole_2->currentText(), QStringLiteral("guards"));
        // The four boxes are the rights of guards, the preselected role.
        QCOMPARE(Texts(w.menuChecks()), (QStringList{"Live view", "Playback", "Log", "E-Map"}));
        QVERIFY(!w.ui.linePassword_2->isHidden());

        // Another role: its rights, all checked; its channels offered, none granted.
        w.ui.comRole_2->setCurrentIndex(0);
        QCOMPARE(Texts(w.menuChecks()), QStringList{"Live view"});
        QCOMPARE(w.menuChecks()[0]->isChecked(), true);
        // Ticking 12:1 on the first tree gives carol "12:1" = "1", exactly what viewers grants, so
        // nothing is cut at save.
        ClickChannel(w.rightsTrees(2)[0], 12, 1, Qt::Checked);

        w.ui.lineName_2->setText(QStringLiteral("BOB")); // taken, but for the case
        w.ui.linePassword_2->setText(QStringLiteral("carol-123"));
        w.ui.lineConfirm_2->setText(QStringLiteral("carol-123"));
        QCOMPARE(w.passwordGrade(), 3); // lower case, digits and marks light two bars
        w.save();
        // The taken name is refused with an OK-only notice even though it differs from bob only in
        // letter case.
        QCOMPARE(boxes.texts, QStringList{"User name existed."});
        QCOMPARE(boxes.cancelShown, QList<bool>{false});
        QCOMPARE(w.ui.stackedRight->currentIndex(), 1); // everything typed is kept
        QCOMPARE(w.ui.lineName_2->text(), QStringLiteral("BOB"));

        w.ui.lineName_2->setText(QStringLiteral("carol"));
        w.save();
        // The size stays 1, so the second save raised no box.
        QCOMPARE(boxes.texts.size(), 1);
        // Read back from the stores: the password as typed, viewers' id as the role, viewers'
        // whole mask 0x8000 and the one ticked channel.
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("carol")), QStringLiteral("carol-123"));
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("carol")),
                 XMLRoleInfo::GetRoleId(QStringLiteral("viewers")));
        QCOMPARE(UsersFixture::UserMask(QStringLiteral("carol")), 0x8000);
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("carol")), (ChannelRightsMap{{"12:1", "1"}}));
        QVERIFY(Item(w, QStringLiteral("carol")));
    }

    void editUserRenameKeepsLogin()
    {
        Boxes boxes;
        fx->Context()->strUserName = QStringLiteral("bob"); // bob is logged in and renames himself
        CUsersWidget w;
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("bob")));
        w.Updatewidgetedit();
        QCOMPARE(w.editMode(), int(UserEditRules::kEditUser));
        // passwordUnchanged() holds right after opening an existing user, before either password
        // field is touched.
        QVERIFY(w.passwordUnchanged());
        QCOMPARE(w.ui.lineName_2->text(), QStringLiteral("bob"));
        QCOMPARE(Texts(w.menuChecks()), (QStringList{"Live view", "Playback", "Log", "E-Map"}));
        // The boxes list guards' rights; bob's own mask 0x8100 ticks Live view but not Playback,
        // hence the PartiallyChecked check-all box.
        QCOMPARE(w.menuChecks()[0]->isChecked(), true);
        QCOMPARE(w.menuChecks()[1]->isChecked(), false);
        QCOMPARE(w.ui.checkRightAll_2->checkState(), Qt::PartiallyChecked);
        QCOMPARE(w.passwordGrade(), 0); // the stored text is not graded

        w.ui.lineName_2->setText(QStringLiteral("robert"));
        w.save();
        QVERIFY(boxes.texts.isEmpty());
        // The password was never retyped, so the old one still logs in under the new name; mask
        // and channels come through the rename unchanged.
        QCOMPARE(CheckUserPassword(QStringLiteral("robert"), QStringLiteral("bobpass12")),
                 LoginCheck::Accepted);
        QCOMPARE(StoredMenuRights(QStringLiteral("robert")), 0x8100);
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("robert")), (ChannelRightsMap{{"12:0", "1"}}));
        QVERIFY(!Item(w, QStringLiteral("bob")) && Item(w, QStringLiteral("robert")));
        // The session follows: unlocking checks the new name.
        QCOMPARE(fx->Context()->strUserName, QStringLiteral("robert"));
    }

    // A save keeps each stored right whose channel the device list does not hold (device 40 is not in
    // it; while data.xml cannot be read no device is, and the page says so), cut to the user's role; a
    // shown channel the operator unchecks is removed.
    void saveKeepsRightsThePageCannotShow_data()
    {
        // Three rows: readable data left as is, readable data with 12:0 unticked, and an
        // unreadable data.xml.
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<ChannelRightsMap>("user");
        // Expected for eve: 40:1 "3" cut to the role's "1", 41:0 dropped because the role lacks
        // it, 12:0 kept at "1".
        const ChannelRightsMap kept{{"12:0", "1"}, {"40:1", "1"}};
        QTest::newRow("readable") << false << false << kept;
        QTest::newRow("readable, shown channel unchecked")
            << false << true << ChannelRightsMap{{"40:1", "1"}};
        // With data.xml unreadable device 12 is not shown either, yet 12:0 is kept, so the result
        // equals the readable row.
        QTest::newRow("unreadable") << true << false << kept;
    }
    void saveKeepsRightsThePageCannotShow()
    {
        QFETCH(bool, damaged);
        QFETCH(bool, uncheck);
        QFETCH(ChannelRightsMap, user);
        const ChannelRightsMap role{{"12:0", "3"}, {"40:1", "1"}, {"40:2", "3"}};
        UsersFixture::AddRole(QStringLiteral("night"), 0x8100, role);
        // 40:1 is more than the role grants; the role does not grant 41:0 at all.
        UsersFixture::AddUser(QStringLiteral("eve"), QStringLiteral("evepass12"), QStringLiteral("night"),
                              0x8100, {{"12:0", "1"}, {"40:1", "3"}, {"41:0", "1"}});
        if (damaged) {
            // The singleton is destroyed so that the new instance loads the damaged file; the
            // current user name is set before LoadAll runs.
            CDataManager::DestroyInstance();
            QByteArray broken(kDataXml);
            // Overwrites the character after the opening bracket of the DeviceInfo tag; the
            // QVERIFY below confirms device 12 is then not loaded.
            broken[broken.indexOf("<DeviceInfo>") + 1] = '!';
            fx->Tree().Write(QStringLiteral("Organization/data.xml"), broken);
            CDataManager* mgr = CDataManager::GetInstance();
            mgr->currentUserName = QStringLiteral("admin");
            mgr->LoadAll(); // as the start loads it: the device list is found unreadable
            QVERIFY(!DeviceRef(mgr->GetDevice(12)));
        }
        // While data.xml cannot be read, the rights trees of the info and the edit page say that what
        // they cannot show is kept.
        const QString told = damaged ? QStringLiteral("The device list (data.xml) cannot be read: the stored "
                                                      "rights of channels not shown here are kept.")
                                     : QString();
        Boxes boxes;
        CUsersWidget w;
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("eve")));
        // Checked on the info page and again after opening the editor, since each page has its own
        // rights trees.
        QCOMPARE(LineOverTheRights(w, 1), told);
        w.Updatewidgetedit();
        QCOMPARE(LineOverTheRights(w, 2), told);
        if (uncheck)
            ClickChannel(w.rightsTrees(2)[0], 12, 0, Qt::Unchecked);
        w.ui.lineRemark_2->setPlainText(QStringLiteral("nights only"));
        w.save();
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(XMLUserInfo::GetUserDesc(QStringLiteral("eve")), QStringLiteral("nights only"));
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("eve")), user);

        // The role's own edit keeps what its trees cannot show.
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("night")));
        QCOMPARE(LineOverTheRights(w, 1), told);
        w.Updatewidgetedit();
        QCOMPARE(w.editMode(), int(UserEditRules::kEditRole));
        QCOMPARE(LineOverTheRights(w, 2), told);
        w.ui.lineRemark_2->setPlainText(QStringLiteral("22:00 to 6:00"));
        w.save();
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(XMLRoleInfo::GetRoleDesc(QStringLiteral("night")), QStringLiteral("22:00 to 6:00"));
        // The role keeps its whole channel map, including 40:1 and 40:2 that no tree showed.
        QCOMPARE(UsersFixture::RoleChannels(QStringLiteral("night")), role);
    }

    void focusClearsTheShownPasswordOnce()
    {
        Boxes boxes;
        CUsersWidget w;
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("bob")));
        w.Updatewidgetedit();
        // For an existing user the editor fills the password fields with a non-empty stored text.
        QVERIFY(!w.ui.linePassword_2->text().isEmpty());
        // Emitting sig_focusIn drives the page's focus handling without real focus; the first one
        // clears both fields, the later one after typing leaves the text.
        emit w.ui.lineConfirm_2->sig_focusIn();
        QVERIFY(w.ui.linePassword_2->text().isEmpty() && w.ui.lineConfirm_2->text().isEmpty());
        w.ui.linePassword_2->setText(QStringLiteral("abcdefgh"));
        emit w.ui.linePassword_2->sig_focusIn();
        QCOMPARE(w.ui.linePassword_2->text(), QStringLiteral("abcdefgh"));
        w.ui.lineConfirm_2->setText(QStringLiteral("abcdefgh"));
        w.save();
        // "abcdefgh" holds a single character type, so the save is refused with this notice and
        // bob's stored password stays as it was.
        QCOMPARE(boxes.texts, QStringList{"Please enter a min of two different types of character!"});
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("bob")), QStringLiteral("bobpass12"));
    }

    void adminIsLocked()
    {
        Boxes boxes;
        CUsersWidget w;
        // child(0) of the admin role row is the admin user.
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("admin"))->child(0));
        w.Updatewidgetedit();
        for (QWidget* locked : std::initializer_list<QWidget*>{
                 w.ui.lineName_2, w.ui.lineRemark_2, w.ui.wndRight_2, w.ui.comRole_2, w.ui.checkRightAll_2})
            QVERIFY(!locked->isEnabled());
        QVERIFY(w.ui.linePassword_2->isEnabled());
        // The admin user's rights tree is read-only even though the password field stays editable.
        QCOMPARE(w.rightsTrees(2)[0]->editable(), 0);
        QVERIFY(Texts(w.menuChecks()).contains(QStringLiteral("User")));

        // Editing the admin role shows the users right; another role never does; cancelling
        // leaves the check-all box usable for the next task.
        w.quit();
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("admin")));
        w.Updatewidgetedit();
        // Editing the admin role lists 12 rights, one more than a new role's 11, and keeps
        // check-all disabled.
        QCOMPARE(w.menuChecks().size(), 12);
        QVERIFY(!w.ui.checkRightAll_2->isEnabled());
        w.quit();
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("guards")));
        w.Updatewidgetedit();
        QVERIFY(!Texts(w.menuChecks()).contains(QStringLiteral("User")));
        w.quit();
        w.addRole();
        QVERIFY(w.ui.checkRightAll_2->isEnabled());
    }

    void deleteAndCancel()
    {
        Boxes boxes;
        CUsersWidget w;
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("admin")));
        // Both deletes are refused with OK-only notices, and the admin user stays in the store.
        w.deleteRoleOrUser();
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("admin"))->child(0));
        w.deleteRoleOrUser();
        QCOMPARE(boxes.texts,
                 (QStringList{"Admin role can not be deleted.", "Admin user can not be deleted."}));
        QCOMPARE(boxes.cancelShown, (QList<bool>{false, false}));
        QVERIFY(!XMLUserInfo::GetUserId(QStringLiteral("admin")).isEmpty());

        // Refused question: nothing deleted. Accepted: the user is gone, then the role with its users.
        boxes.answers = {false};
        // The single false answer is used by bob's first question; the next question finds the
        // queue empty and is accepted.
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("bob")));
        w.deleteRoleOrUser();
        QVERIFY(!XMLUserInfo::GetUserId(QStringLiteral("bob")).isEmpty());
        // dan is written straight to the store after the widget was built and has no tree row;
        // deleting guards must still remove him.
        UsersFixture::AddUser(QStringLiteral("dan"), QStringLiteral("danpass12"), QStringLiteral("guards"),
                              0x8000);
        w.deleteRoleOrUser();
        QVERIFY(XMLUserInfo::GetUserId(QStringLiteral("bob")).isEmpty());
        QVERIFY(!Item(w, QStringLiteral("bob")));
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("guards")));
        w.deleteRoleOrUser();
        // mid(2) skips the two admin notices; bob's question appears twice because the first was
        // refused.
        QCOMPARE(boxes.texts.mid(2), (QStringList{"Delete User bob?", "Delete User bob?",
                                                  "Deleteguardsrole and all users under this role?"}));
        QVERIFY(XMLRoleInfo::GetRoleId(QStringLiteral("guards")).isEmpty());
        QVERIFY(XMLUserInfo::GetUserId(QStringLiteral("dan")).isEmpty());
        QCOMPARE(TopLevelTexts(w.ui.userstree), QStringList{"admin"});

        // Cancelling the exit question keeps the edit page and what was typed.
        w.addRole();
        w.ui.lineName_2->setText(QStringLiteral("typed"));
        // The exit question is refused once, keeping the edit page and the typed name; the second
        // quit() finds the queue empty and leaves.
        boxes.answers = {false};
        w.quit();
        QCOMPARE(w.ui.stackedRight->currentIndex(), 1);
        QCOMPARE(w.ui.lineName_2->text(), QStringLiteral("typed"));
        w.quit();
        QCOMPARE(w.ui.stackedRight->currentIndex(), 0);
        QVERIFY(w.ui.wndLeftContainer->isEnabled());
    }

    // A store that cannot be read deletes nothing, and says so.
    void failedDeleteIsReported()
    {
        Boxes boxes;
        CUsersWidget w;
        w.ui.userstree->setCurrentItem(Item(w, QStringLiteral("bob")));
        const QString path = fx->Context()->strUserInfoPath;
        // The user store is replaced by truncated XML after the widget was built; the question is
        // accepted, the save fails with a second notice, and the file must still hold the same
        // bytes.
        QFile::remove(path);
        fx->Tree().Write(QStringLiteral("Organization/userinfo.xml"), "<UserInfo><Users");
        w.deleteRoleOrUser();
        QCOMPARE(boxes.texts,
                 (QStringList{"Delete User bob?", "The deletion could not be saved.\nthe file is damaged"}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte-for-byte comparison: a failed delete must not rewrite the file.
        QCOMPARE(file.readAll(), QByteArray("<UserInfo><Users"));
    }

    void dropMovesUserToRole()
    {
        UsersFixture::AddRole(QStringLiteral("viewers"), 0x8000, {{"12:1", "1"}});
        // eve holds every right and two channel values; moving her to viewers must cut both to
        // that role.
        UsersFixture::AddUser(QStringLiteral("eve"), QStringLiteral("evepass12"), QStringLiteral("guards"),
                              0xFFFF, {{"12:0", "3"}, {"12:1", "1"}});
        CUsersWidget w;
        QTreeWidgetItem* eve = Item(w, QStringLiteral("eve"));
        QTreeWidgetItem* viewers = Item(w, QStringLiteral("viewers"));
        // Emitting sig_drop directly runs the same handling as dragging eve's row onto viewers.
        emit w.ui.userstree->sig_drop(eve, viewers);
        QCOMPARE(eve->parent(), viewers);
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("eve")),
                 XMLRoleInfo::GetRoleId(QStringLiteral("viewers")));
        // 0xFFFF cut to the role's 0x8000 gives 0x8000; 12:0 "3" becomes "0" because viewers
        // grants nothing there, while 12:1 "1" stays "1".
        QCOMPARE(UsersFixture::UserMask(QStringLiteral("eve")), 0x8000);
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("eve")),
                 (ChannelRightsMap{{"12:0", "0"}, {"12:1", "1"}}));
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs each private slot, calling init()
// before and cleanup() after every test function.
QTEST_MAIN(TstUsersPage)
#include "tst_userspage.moc"
