// The users and roles page's edit page: the four tasks (add or edit a role or a user), the menu-right
// check boxes and the check-all box, clearing a shown password, delete and cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidgetItem>

#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CUserDeviceTree.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "FlowLayout.h"
#include "MenuRights.h"
#include "StoreErrors.h"
#include "UserEditRules.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

using UserEditRules::IsAdmin;

namespace {

// The same five blanks as the right column's title in CUsersWidget.cpp.
const QString kTitleIndent = QStringLiteral("     ");
// The menu-rights bit a check box stands for.
const char kMenuBitProperty[] = "menuBit";

int RoleMask(const QString& role)
{
    // The stored right is deciphered with the role's own name as key, as Updatewidget does for the
    // info page.
    return MenuRights::DecipherMask(XMLRoleInfo::GetRoleRight(role), role);
}

int UserMask(const QString& user)
{
    return MenuRights::DecipherMask(XMLUserInfo::GetUserRight(user), user);
}

} // namespace

void CUsersWidget::SetUserWidgetsVisible(bool visible)
{
    // Role, password, strength bars and confirm belong only to the user tasks; role tasks hide
    // them.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.labRole_2, ui.comRole_2, ui.labPassword_2,
                                                      ui.linePassword_2, ui.labGrade1_2, ui.labGrade2_2,
                                                      ui.labGrade3_2, ui.labConfirm_2, ui.lineConfirm_2})
        w->setVisible(visible);
}

void CUsersWidget::BeginEdit(const QString& title, bool user)
{
    // Callers set m_editMode themselves after this common part.
    ui.stackedRight->setCurrentIndex(1);
    // With the left column disabled, the current item stays the one being edited until
    // LeaveEditPage enables it again.
    ui.wndLeftContainer->setEnabled(false);
    ui.labTitle_2->setText(kTitleIndent + title);
    ui.labName_2->setText(user ? Translate("User.User Name:") : Translate("User.Rule Name:"));
}

void CUsersWidget::ClearMenuChecks()
{
    while (!m_menuChecks.isEmpty())
        delete m_menuChecks.takeLast();
}

void CUsersWidget::BuildMenuChecks(const QList<int>& bits, int checked)
{
    // Old boxes go first, so repeated calls never stack two sets in the flow.
    ClearMenuChecks();
    for (int bit : bits) {
        // A check box reads "&" as a shortcut mark ("User.Toue&Task"): doubled, it shows as it is.
        auto* box =
            new QCheckBox(Translate(MenuRights::Key(bit)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The bit is kept on the box, so CheckedMenuMask can rebuild the mask without a second
        // list.
        box->setProperty(kMenuBitProperty, bit);
        // Bits are mask values: with checked kAll every box starts checked, with a stored mask
        // only the boxes whose bit it has.
        box->setChecked((checked & bit) != 0);
        m_menuChecks << box;
        // clicked comes only from the operator, not from setChecked, so onStateChanged can set
        // every box without calling stateCheckAll once per box.
        connect(box, &QCheckBox::clicked, this, &CUsersWidget::stateCheckAll);
        m_editFlow->addItemWidget(box);
    }
}

int CUsersWidget::CheckedMenuMask() const
{
    int mask = 0;
    for (const QCheckBox* box : m_menuChecks)
        if (box->isChecked())
            mask |= box->property(kMenuBitProperty).toInt();
    return mask;
}

ChannelRightsMap CUsersWidget::RoleAvailableMap(const QString& role) const
{
    // The admin role is offered every channel whatever its stored rights hold.
    if (IsAdmin(role))
        return m_allChannels;
    ChannelRightsMap map;
    XMLRoleInfo::GetRoleChannelRights(map, role);
    return map;
}

void CUsersWidget::FillRoleList(const QString& preselect)
{
    QComboBox* combo = ui.comRole_2;
    const QSignalBlocker quiet(combo); // the caller rebuilds the boxes once the list is complete
    combo->clear();
    // A transparent 1 x 24 icon makes every row of the list 24 pixels high.
    QPixmap spacer(1, 24);
    spacer.fill(Qt::transparent);
    combo->setIconSize(QSize(1, 24));
    QMap<QString, QString> roles;
    XMLRoleInfo::GetRoleList(roles);
    // Each role goes on top, so the list shows them in reverse id order.
    for (const QString& role : roles) {
        combo->insertItem(0, QIcon(spacer), role);
        // Later inserts at the top move this row down, and the combo box keeps the same role
        // current.
        if (role == preselect)
            combo->setCurrentIndex(0);
    }
    // FillRoleList runs on every user edit; connecting again each time would run Updatelistcheck
    // once more per role change.
    if (!m_roleListConnected) {
        m_roleListConnected = true;
        connect(combo, &QComboBox::currentIndexChanged, this, &CUsersWidget::Updatelistcheck);
    }
}

void CUsersWidget::addRole()
{
    BeginEdit(Translate("User.Rule Add"), false);
    m_editMode = UserEditRules::kAddRole;
    SetUserWidgetsVisible(false);
    ui.lineName_2->clear();
    ui.lineRemark_2->clear();
    // A new role is offered the non-admin menu rights, all checked to start with.
    BuildMenuChecks(MenuRights::OfferedToRole(false), MenuRights::kAll);
    // Brings the check-all box in line with the boxes just built, here all checked.
    stateCheckAll();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui.lineName_2, ui.lineRemark_2, ui.wndRight_2, ui.checkRightAll_2})
        w->setEnabled(true);
    // A new role may be given any channel; none is checked to start with.
    FillTrees(2, 1, m_allChannels, m_noChannels);
}

void CUsersWidget::addUser()
{
    for (QLabel* bar : {ui.labGrade1_2, ui.labGrade2_2, ui.labGrade3_2})
        bar->setStyleSheet(QStringLiteral("background-color:transparent;"));
    // The role to preselect: the selected user's role, or the selected role.
    QString role;
    // With no current item the name is empty and no role is preselected.
    if (CurrentIsUser())
        role = XMLRoleInfo::GetRoleName(XMLUserInfo::GetUserRoleId(CurrentName()));
    else
        role = CurrentName();

    BeginEdit(Translate("User.User Add"), true);
    m_editMode = UserEditRules::kAddUser;
    m_passwordGrade = 0;
    m_passwordUnchanged = false;
    SetUserWidgetsVisible(true);
    ui.lineName_2->clear();
    ui.lineRemark_2->clear();
    ui.linePassword_2->clear();
    ui.lineConfirm_2->clear();
    FillRoleList(role);
    // Called directly because FillRoleList blocks the combo's signals: it builds the menu boxes
    // for the preselected role, all checked, and fills the trees with that role's channels.
    Updatelistcheck(0);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.lineName_2, ui.lineRemark_2, ui.wndRight_2,
                                                      ui.comRole_2, ui.checkRightAll_2})
        w->setEnabled(true);
    FillTrees(2, 1, RoleAvailableMap(ui.comRole_2->currentText()), m_noChannels);
}

void CUsersWidget::Updatewidgetedit()
{
    if (!ui.userstree->currentItem())
        return;
    const QString name = CurrentName();
    if (CurrentIsUser()) {
        BeginEdit(Translate("User.User Edit"), true);
        m_editMode = UserEditRules::kEditUser;
        SetUserWidgetsVisible(true);
        m_passwordUnchanged = true; // before the fields are filled, so the grading ignores the filling
        const QString role = XMLRoleInfo::GetRoleName(XMLUserInfo::GetUserRoleId(name));
        ui.lineName_2->setText(name);
        ui.lineRemark_2->setPlainText(XMLUserInfo::GetUserDesc(name));
        const QString stored = XMLUserInfo::GetUserPassword(name);
        ui.linePassword_2->setText(stored);
        ui.lineConfirm_2->setText(stored);
        FillRoleList(role);
        // Builds the boxes from the role's bits, checked by the user's own mask; the trees it
        // fills with nothing checked are filled again just below with the user's own rights.
        Updatelistcheck(0);
        const bool locked = IsAdmin(name);
        for (QWidget* w : std::initializer_list<QWidget*>{ui.lineName_2, ui.lineRemark_2, ui.wndRight_2,
                                                          ui.comRole_2, ui.checkRightAll_2})
            w->setEnabled(!locked);
        ChannelRightsMap own;
        XMLUserInfo::GetUserChannelRights(own, name);
        // The admin user shows every channel checked, and the trees cannot be changed.
        if (locked)
            FillTrees(2, 0, m_allChannels, m_allChannels);
        else
            FillTrees(2, 1, RoleAvailableMap(role), own);
        return;
    }

    BeginEdit(Translate("User.Rule Edit"), false);
    m_editMode = UserEditRules::kEditRole;
    SetUserWidgetsVisible(false);
    ui.lineName_2->setText(name);
    ui.lineRemark_2->setPlainText(XMLRoleInfo::GetRoleDesc(name));
    const bool admin = IsAdmin(name);
    // Which menu rights are offered depends on whether this is the admin role; the boxes are
    // checked by the role's stored mask.
    BuildMenuChecks(MenuRights::OfferedToRole(admin), RoleMask(name));
    stateCheckAll();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui.lineName_2, ui.lineRemark_2, ui.wndRight_2, ui.checkRightAll_2})
        w->setEnabled(!admin);
    if (admin) {
        FillTrees(2, 0, m_allChannels, m_allChannels);
    } else {
        ChannelRightsMap own;
        XMLRoleInfo::GetRoleChannelRights(own, name);
        // A role may be given any channel, while a user only gets those its role has.
        FillTrees(2, 1, m_allChannels, own);
    }
}

void CUsersWidget::Updatelistcheck(int)
{
    const QString role = ui.comRole_2->currentText();
    const int roleMask = RoleMask(role);
    ClearMenuChecks();
    // A user is offered only the menu bits its role's mask holds.
    const QList<int> bits = MenuRights::BitsOf(roleMask, IsAdmin(role));
    // Outside the two user tasks the box list stays empty.
    if (m_editMode == UserEditRules::kAddUser)
        BuildMenuChecks(bits, MenuRights::kAll);
    else if (m_editMode == UserEditRules::kEditUser)
        BuildMenuChecks(bits, UserMask(CurrentName()));
    stateCheckAll();
    // When the operator picks another role, the trees show that role's channels with none checked.
    FillTrees(2, 1, RoleAvailableMap(role), m_noChannels);
}

void CUsersWidget::stateCheckAll()
{
    int checked = 0;
    for (const QCheckBox* box : m_menuChecks)
        checked += box->isChecked() ? 1 : 0;
    const QSignalBlocker quiet(ui.checkRightAll_2); // showing the state is no request to change the boxes
    if (checked == 0)
        ui.checkRightAll_2->setCheckState(Qt::Unchecked);
    else if (checked == m_menuChecks.size())
        ui.checkRightAll_2->setCheckState(Qt::Checked);
    else
        ui.checkRightAll_2->setCheckState(Qt::PartiallyChecked);
}

void CUsersWidget::onStateChanged(int state)
{
    // A click can cycle a tristate box into PartiallyChecked; that state changes none of the
    // boxes.
    if (state == Qt::PartiallyChecked)
        return;
    for (QCheckBox* box : m_menuChecks)
        box->setChecked(state == Qt::Checked);
}

void CUsersWidget::clearPassword()
{
    // Only while the fields still hold the stored password: the first focus-in on either field
    // clears both, so a new password is typed into both.
    if (!m_passwordUnchanged)
        return;
    ui.linePassword_2->clear();
    ui.lineConfirm_2->clear();
    // Later focus-ins keep what the operator has typed.
    m_passwordUnchanged = false;
}

void CUsersWidget::deleteRoleOrUser()
{
    if (!ui.userstree->currentItem())
        return;
    const QString name = CurrentName();
    int result = 0;
    if (CurrentIsUser()) {
        if (IsAdmin(name)) {
            // The admin user can never be deleted; the message only informs, with no question.
            ShowMessage(Translate("User.Admin user can not be deleted."), false);
            return;
        }
        // Anything but 1 means the operator declined, and nothing is deleted.
        if (ShowMessage(Translate("User.Delete User ") + name + QStringLiteral("?"), true) != 1)
            return;
        result = UserEditRules::DeleteUser(name);
    } else {
        if (IsAdmin(name)) {
            ShowMessage(Translate("User.Admin role can not be deleted."), false);
            return;
        }
        if (ShowMessage(Translate("User.Delete") + name +
                            Translate("User.role and all users under this role?"),
                        true) != 1)
            return;
        result = UserEditRules::DeleteRole(name);
    }
    // A non-zero result means the store could not be saved; the tree is reloaded anyway, so it
    // shows what the stores now hold.
    if (result != 0)
        ShowMessage(WithStoreReason(Translate("User.The deletion could not be saved.")), false);
    // Reloading makes the top role current and shows its info page.
    LoadUserTree();
}

void CUsersWidget::quit()
{
    if (ShowMessage(Translate("User.Exit without save?"), true) != 1)
        return;
    // Only after the operator confirms; declining leaves the edit page and its values as they are.
    LeaveEditPage();
}

void CUsersWidget::LeaveEditPage()
{
    ui.stackedRight->setCurrentIndex(0);
    ui.wndLeftContainer->setEnabled(true);
    // Updatewidget reads the stores anew for the current item, so nothing typed on the edit page
    // remains.
    Updatewidget();
}
