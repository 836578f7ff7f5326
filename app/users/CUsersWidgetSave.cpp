// The users and roles page: password grading, saving the edit page, and moving a user to another
// role by drag and drop. The rules themselves are in UserEditRules.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidgetItem>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CUserDeviceTree.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "DeviceTreeBuilder.h"
#include "StoreErrors.h"
#include "UserEditRules.h"

void CUsersWidget::GradeChanged(QString qstr)
{
    if (m_passwordUnchanged)
        return; // the field shows the stored text, not a typed password
    m_passwordGrade = UserEditRules::PasswordGrade(qstr);
    PaintGradeBars(m_passwordGrade);
}

void CUsersWidget::PaintGradeBars(int grade)
{
    const int lit = UserEditRules::LitBars(grade);
    QLabel* const bars[3] = {ui.labGrade1_2, ui.labGrade2_2, ui.labGrade3_2};
    for (int i = 0; i < 3; ++i)
        bars[i]->setStyleSheet(i < lit ? QStringLiteral("background-color:rgb(237,70,2);")
                                       : QStringLiteral("background-color:rgb(20,25,30);"));
}

void CUsersWidget::CollectChannelRights(ChannelRightsMap& out) const
{
    const QList<CUserDeviceTree*> trees = rightsTrees(2);
    trees[0]->CollectRights(out);
    for (int k = 1; k < trees.size(); ++k) {
        ChannelRightsMap kind;
        trees[k]->CollectRights(kind);
        ChannelRights::OrInto(out, kind);
    }
}

void CUsersWidget::save()
{
    UserEditRules::EditInput in;
    in.mode = m_editMode;
    in.name = ui.lineName_2->text();
    in.currentName = CurrentName();
    in.desc = ui.lineRemark_2->toPlainText();
    in.roleName = ui.comRole_2->currentText();
    in.menuMask = CheckedMenuMask();
    CollectChannelRights(in.chnl);
    in.passwordUnchanged = m_passwordUnchanged;
    in.password = ui.linePassword_2->text();
    in.confirm = ui.lineConfirm_2->text();
    in.passwordGrade = m_passwordGrade;

    if (const char* problem = UserEditRules::Save(in)) {
        ShowMessage(Translate(problem), false); // the edit page keeps everything typed
        return;
    }
    // The logged-in user renamed: the lock screen and the backup process go by the new name.
    CAppContext* ctx = CAppContext::GetInstance();
    if (in.mode == UserEditRules::kEditUser && in.currentName == ctx->strUserName)
        ctx->strUserName = in.name;
    ui.stackedRight->setCurrentIndex(0);
    ui.wndLeftContainer->setEnabled(true);
    LoadUserTree();
    Updatewidget();
}

void CUsersWidget::slo_drop(QTreeWidgetItem* child, QTreeWidgetItem* father)
{
    if (!child || !father || !child->parent())
        return;
    const QString user = child->text(0);
    const QString role = father->text(0);
    if (UserEditRules::MoveUserToRole(user, role) != 0) {
        ShowMessage(WithStoreReason(Translate(UserEditRules::kSaveFailed)), false);
        LoadUserTree(); // shows where the user still is
        return;
    }
    DeviceTreeBuilder::MoveItem(child, father);
}
