// The users and roles page: construction, the role and user tree, the info page and the right-kind
// selector that both pages share.
#include "CUsersWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidgetItem>

#include "CAppContext.h"
#include "CEditDelegate.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CSearchEdit.h"
#include "CUserDeviceTree.h"
#include "CUsertreewidget.h"
#include "FlowLayout.h"
#include "MenuRights.h"
#include "SkinStyleSheet.h"
#include "UserEditRules.h"
#include "UserFieldLimits.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

namespace {

// The characters a password may hold: ASCII letters, digits and 29 marks (no blank, backslash,
// square brackets or anything beyond ASCII).
const char kPasswordPattern[] = "[a-zA-Z0-9\\-`=;',./~!@#$%^&*()_+|{}:\"<>?]*";

const QString kTitleIndent = QStringLiteral("     "); // five blanks before the right column's title

} // namespace

CUsersWidget::CUsersWidget(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);

    // The three -1 arguments are passed through unchanged to FlowLayout; the info flow holds the
    // menu-right labels of Updatewidget and the edit flow the check boxes of BuildMenuChecks.
    m_infoFlow = new FlowLayout(ui.wndRight_1, -1, -1, -1);
    m_editFlow = new FlowLayout(ui.wndRight_2, -1, -1, -1);
    for (FlowLayout* flow : {m_infoFlow, m_editFlow}) {
        flow->setContentsMargins(0, 0, 0, 0);
        // Both flows give each label or check box the same 120 x 23 cell, so their rows line up
        // the same way on both pages.
        flow->setItemSize(QSize(120, 23));
    }

    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/usersheet.qss")));
    // Tristate lets stateCheckAll show PartiallyChecked when only some menu boxes are checked; a
    // click on the box can also cycle into that state, which onStateChanged ignores.
    ui.checkRightAll_2->setTristate(true);

    auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(kPasswordPattern)), this);
    for (CPasswordlineEdit* edit : {ui.linePassword_2, ui.lineConfirm_2}) {
        edit->setValidator(validator);
        edit->setMaxLength(kMaxPasswordBytes); // ASCII only: characters are bytes
    }
    // Names are enciphered as the suffix of passwords and rights: bounded in UTF-8 bytes.
    ui.lineName_2->setValidator(new CUtf8LengthValidator(kMaxUserNameBytes, ui.lineName_2));

    // This title has four blanks; the right column's title uses the five of kTitleIndent.
    ui.labTitle->setText(QStringLiteral("    ") + Translate("User.User And Rule"));
    ui.labTitle_2->setText(kTitleIndent + Translate("User.Rule Info"));
    ui.btnAddRole->setToolTip(Translate("User.Add Rule"));
    ui.btnAddUser->setToolTip(Translate("User.Add User"));
    ui.btnDel->setToolTip(Translate("User.Delete Curren User or Rule"));
    ui.labRole_1->setText(Translate("User.Role:"));
    ui.labRemake_1->setText(Translate("User.Remake:"));
    ui.labMenuRight_1->setText(Translate("User.Menu Rights:"));
    ui.labChannel_1->setText(Translate("User.Channel Rights:"));
    ui.labRole_2->setText(Translate("User.Role:"));
    ui.labPassword_2->setText(Translate("User.Password:"));
    ui.labConfirm_2->setText(Translate("User.Confirm:"));
    ui.labRemark_2->setText(Translate("User.Remake:"));
    ui.labMenuRight_2->setText(Translate("User.MenuRights:"));
    ui.checkRightAll_2->setText(Translate("User.Check All"));
    ui.labChannel_2->setText(Translate("User.Channel Rights:"));
    ui.btnSave->setText(Translate("User.Save"));
    ui.btnCancel->setText(Translate("User.Cancel"));
    // Index k is the right kind throughout the page: 0 Preview, 1 Playback, 2 Backup, 3 PTZ, 4
    // E_focus. The button arrays here, in SelectRightKind and in btnclick, and the trees of
    // rightsTrees, must keep this order.
    const QString kinds[5] = {Translate("User.Preview"), Translate("User.Playback"), Translate("User.Backup"),
                              Translate("User.PTZ"), Translate("User.E_focus")};
    QPushButton* const info[5] = {ui.btnPreview_1, ui.btnPlayback_1, ui.btnBackup_1, ui.btnPTZ_1,
                                  ui.btnEfocus_1};
    QPushButton* const edit[5] = {ui.btnPreview_2, ui.btnPlayback_2, ui.btnBackup_2, ui.btnPTZ_2,
                                  ui.btnEfocus_2};
    for (int k = 0; k < 5; ++k) {
        info[k]->setText(kinds[k]);
        edit[k]->setText(kinds[k]);
    }

    // Runs before currentItemChanged is connected, so its setCurrentItem does not reach
    // ShowInfoOfCurrent; its closing Updatewidget call shows the first info page instead.
    LoadUserTree();
    ui.lineSearch->setTreeWidget(ui.userstree);

    // Only the Preview and Playback trees are offered; the others are still filled and read.
    for (QPushButton* b :
         {ui.btnBackup_1, ui.btnPTZ_1, ui.btnEfocus_1, ui.btnBackup_2, ui.btnPTZ_2, ui.btnEfocus_2})
        b->hide();

    connect(ui.checkRightAll_2, &QCheckBox::stateChanged, this, &CUsersWidget::onStateChanged);
    connect(ui.linePassword_2, &QLineEdit::textChanged, this, &CUsersWidget::GradeChanged);
    connect(ui.linePassword_2, &CPasswordlineEdit::sig_focusIn, this, &CUsersWidget::clearPassword);
    connect(ui.lineConfirm_2, &CPasswordlineEdit::sig_focusIn, this, &CUsersWidget::clearPassword);
    connect(ui.btnAddRole, &QPushButton::clicked, this, &CUsersWidget::addRole);
    connect(ui.btnAddUser, &QPushButton::clicked, this, &CUsersWidget::addUser);
    connect(ui.btnDel, &QPushButton::clicked, this, &CUsersWidget::deleteRoleOrUser);
    connect(ui.btnCancel, &QPushButton::clicked, this, &CUsersWidget::quit);
    connect(ui.btnSave, &QPushButton::clicked, this, &CUsersWidget::save);
    for (int k = 0; k < 5; ++k) {
        // Both pages' buttons share one slot, and btnclick finds the kind from sender(), so a
        // click on either page selects that kind on both pages.
        connect(info[k], &QPushButton::clicked, this, &CUsersWidget::btnclick);
        connect(edit[k], &QPushButton::clicked, this, &CUsersWidget::btnclick);
    }
    connect(ui.userstree, &CUsertreewidget::sig_drop, this, &CUsersWidget::slo_drop);

    // One delegate for the tree's life: its edit button opens the editor, a click the info page.
    auto* delegate = new CEditDelegate(ui.userstree);
    // The delegate is parented to the tree and lives as long as it, so its signals are connected
    // once here.
    ui.userstree->setItemDelegateForColumn(0, delegate);
    connect(delegate, &CEditDelegate::edit, this, &CUsersWidget::Updatewidgetedit);
    connect(delegate, &CEditDelegate::click, this, &CUsersWidget::ShowInfoOfCurrent);
    // The info page follows the current item however it moves (arrow keys and type-ahead too): the
    // edit, delete and drop actions act on the current item, so the page must show that one.
    connect(ui.userstree, &QTreeWidget::currentItemChanged, this, &CUsersWidget::ShowInfoOfCurrent);
}

void CUsersWidget::ShowInfoOfCurrent()
{
    // While the editor is open the tree is disabled, and the editor leaves through Updatewidget.
    if (ui.stackedRight->currentWidget() == ui.page_2 || ui.userstree->currentItem() == m_infoItem)
        return;
    // Updatewidget records the item in m_infoItem, so the next call for the same item returns
    // early.
    Updatewidget();
}

CUsersWidget::~CUsersWidget()
{
    // Deletes the menu check boxes the edit page built; the labels follow with qDeleteAll.
    ClearMenuChecks();
    qDeleteAll(m_menuLabels);
}

QList<CUserDeviceTree*> CUsersWidget::rightsTrees(int page) const
{
    // Any page value other than 1 gives the edit page's trees.
    if (page == 1)
        return {ui.Preview_1, ui.Playback_1, ui.Backup_1, ui.PTZ_1, ui.Efocus_1};
    return {ui.Preview_2, ui.Playback_2, ui.Backup_2, ui.PTZ_2, ui.Efocus_2};
}

QString CUsersWidget::CurrentName() const
{
    const QTreeWidgetItem* item = ui.userstree->currentItem();
    // An empty name when nothing is current, which the stores are then asked about.
    return item ? item->text(0) : QString();
}

bool CUsersWidget::CurrentIsUser() const
{
    const QTreeWidgetItem* item = ui.userstree->currentItem();
    // Roles are top-level items and users their children, so having a parent is what makes an item
    // a user.
    return item && item->parent();
}

void CUsersWidget::LoadUserTree()
{
    CUsertreewidget* tree = ui.userstree;
    // Deletes every item; m_infoItem may still hold an old address, which is only compared.
    tree->clear();
    QMap<QString, QString> roles;
    XMLRoleInfo::GetRoleList(roles);

    CAppContext* ctx = CAppContext::GetInstance();
    // Skin type 1 passes 0 as the last argument, every other skin 2, for both icons.
    const int strip = ctx->nSkinType == 1 ? 0 : 2;
    const QIcon roleIcon(
        ctx->CutPixmapColumn(ctx->strSkinPath + QStringLiteral("/User/TreeRole.png"), 3, strip));
    const QIcon userIcon(
        ctx->CutPixmapColumn(ctx->strSkinPath + QStringLiteral("/User/TreeUser.png"), 3, strip));
    // Every role and user item gets the same flags.
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

    // Ascending id text (so the id 10 comes between 1 and 2), users likewise.
    for (const QString& roleName : roles) {
        auto* roleItem = new QTreeWidgetItem(tree);
        roleItem->setText(0, roleName);
        roleItem->setToolTip(0, roleName);
        roleItem->setIcon(0, roleIcon);
        roleItem->setFlags(flags);
        QMap<QString, QString> users;
        // Users are looked up by the role's id, which is found from its name.
        XMLUserInfo::GetUsersOfRole(users, XMLRoleInfo::GetRoleId(roleName));
        for (const QString& userName : users) {
            auto* userItem = new QTreeWidgetItem(roleItem);
            userItem->setText(0, userName);
            userItem->setToolTip(0, userName);
            userItem->setIcon(0, userIcon);
            userItem->setFlags(flags);
        }
    }
    tree->header()->hide();
    tree->setMouseTracking(true);
    // Makes the item at the viewport's top-left current, which is the first role; on an empty tree
    // this is null and Updatewidget takes the role branch with an empty name.
    tree->setCurrentItem(tree->itemAt(0, 0));
    tree->expandAll();
    // Needed on the first call, before currentItemChanged is connected; on later calls the signal
    // may already have shown the new current item.
    Updatewidget();
}

void CUsersWidget::Updatewidget()
{
    // Every showing of the info page starts on the Preview kind on both pages.
    SelectRightKind(0);
    ui.stackedRight->setCurrentIndex(0);
    // Set before anything else, so ShowInfoOfCurrent recognises this item even if the steps below
    // move the current item.
    m_infoItem = ui.userstree->currentItem();

    const QString name = CurrentName();
    int mask = 0;
    if (CurrentIsUser()) {
        ui.labTitle_2->setText(kTitleIndent + Translate("User.User Info"));
        ui.labName_1->setText(Translate("User.User Name:"));
        ui.labRole_1->show();
        ui.lineRole_1->show();
        ui.linename_1->setText(name);
        ui.lineRole_1->setText(XMLRoleInfo::GetRoleName(XMLUserInfo::GetUserRoleId(name)));
        ui.lineRemark_1->setText(XMLUserInfo::GetUserDesc(name));
        // The stored right is deciphered with the name as its key, as for roles below, so the same
        // name must be used as when it was written.
        mask = MenuRights::DecipherMask(XMLUserInfo::GetUserRight(name), name);
    } else {
        ui.labTitle_2->setText(kTitleIndent + Translate("User.Rule Info"));
        ui.labName_1->setText(Translate("User.Rule Name:"));
        ui.labRole_1->hide();
        ui.lineRole_1->hide();
        ui.linename_1->setText(name);
        ui.lineRemark_1->setText(XMLRoleInfo::GetRoleDesc(name));
        mask = MenuRights::DecipherMask(XMLRoleInfo::GetRoleRight(name), name);
    }

    // The previous item's labels are deleted first, so the flow shows only the bits of this item.
    while (!m_menuLabels.isEmpty())
        delete m_menuLabels.takeLast();
    for (int bit : MenuRights::BitsOf(mask, true))
        m_menuLabels << new QLabel(Translate(MenuRights::Key(bit)));
    for (QLabel* label : m_menuLabels)
        m_infoFlow->addItemWidget(label);

    ChannelRightsMap map;
    // The admin name shows every channel whatever its stored rights hold.
    if (UserEditRules::IsAdmin(name))
        map = m_allChannels;
    else if (CurrentIsUser())
        XMLUserInfo::GetUserChannelRights(map, name);
    else
        XMLRoleInfo::GetRoleChannelRights(map, name);
    // The info page is read-only, and passing the same map as available and checked makes each
    // tree show exactly the granted channels, all checked.
    FillTrees(1, 0, map, map);
}

void CUsersWidget::FillTrees(int page, int editable, const ChannelRightsMap& available,
                             const ChannelRightsMap& checked)
{
    const QList<CUserDeviceTree*> trees = rightsTrees(page);
    // The tree's index is the right kind it is filled for, so trees[0] gets kind 0 (Preview) and
    // so on.
    for (int k = 0; k < trees.size(); ++k)
        trees[k]->FillRights(k, editable, available, checked);
}

void CUsersWidget::SelectRightKind(int kind)
{
    const bool dark = CAppContext::GetInstance()->nSkinType == 1;
    const QString selectedBack = dark ? QStringLiteral("2A2E33") : QStringLiteral("c4cbd5");
    const QString plainText = dark ? QStringLiteral("b1b1b1") : QStringLiteral("787878");
    const QString selectedText = dark ? QStringLiteral("ffffff") : QStringLiteral("000000");
    QPushButton* const info[5] = {ui.btnPreview_1, ui.btnPlayback_1, ui.btnBackup_1, ui.btnPTZ_1,
                                  ui.btnEfocus_1};
    QPushButton* const edit[5] = {ui.btnPreview_2, ui.btnPlayback_2, ui.btnBackup_2, ui.btnPTZ_2,
                                  ui.btnEfocus_2};
    // Every button on both pages is reset to the plain style first, so only the selected kind
    // keeps the selected style.
    const QString plain =
        QStringLiteral("QPushButton{background-color: transparent;color:#%1;}").arg(plainText);
    for (int k = 0; k < 5; ++k) {
        info[k]->setStyleSheet(plain);
        edit[k]->setStyleSheet(plain);
    }
    // An out-of-range kind leaves all buttons plain and both stacks on their current page.
    if (kind < 0 || kind > 4)
        return;
    const QString selected =
        QStringLiteral("QPushButton{background-color: #%1;color:#%2;}").arg(selectedBack, selectedText);
    info[kind]->setStyleSheet(selected);
    edit[kind]->setStyleSheet(selected);
    // The stacked page index equals the kind, so each channel stack must hold its five trees in
    // kind order.
    ui.stackedChannel_1->setCurrentIndex(kind);
    ui.stackedChannel_2->setCurrentIndex(kind);
}

void CUsersWidget::btnclick()
{
    const QObject* from = sender();
    const QPushButton* const info[5] = {ui.btnPreview_1, ui.btnPlayback_1, ui.btnBackup_1, ui.btnPTZ_1,
                                        ui.btnEfocus_1};
    const QPushButton* const edit[5] = {ui.btnPreview_2, ui.btnPlayback_2, ui.btnBackup_2, ui.btnPTZ_2,
                                        ui.btnEfocus_2};
    // The sender is compared with both pages' buttons; a sender that is none of them selects
    // nothing.
    for (int k = 0; k < 5; ++k)
        if (from == info[k] || from == edit[k])
            SelectRightKind(k);
}

int CUsersWidget::ShowMessage(const QString& text, bool withCancel)
{
    CInformation box(this);
    box.setText(text);
    if (withCancel)
        box.showCancel();
    // Callers treat a result of 1 as accepted, as for ShowMessage's declaration.
    return box.exec();
}
