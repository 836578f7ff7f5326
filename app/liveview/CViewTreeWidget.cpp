/*
 * Shows the view groups and their saved views, rebuilt from XMLViewInfo by slot_updatetree at
 * construction and on each sig_ViewsChanged. Right-clicks go through RunMenu, which builds a menu
 * for the item kind, runs it at the cursor and deletes it; Onmenutriggered dispatches on each
 * action's MenuId data. Renames and adds run CVideoGroupAddDialog with its sig_updateView
 * forwarded to the notifier, and deletes call ViewsChanged themselves. The tree is therefore never
 * edited item by item: every change shows through a full reload. A double-click on a view restores
 * its windows on m_page.
 */
#include "CViewTreeWidget.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMap>
#include <QMenu>

#include "CAppContext.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CVideoGroupAddDialog.h"
#include "DataNotifier.h"
#include "StoreErrors.h"
#include "UserRights.h"
#include "ViewRestore.h"
#include "XMLViewInfo.h"
#include "XmlStoreFile.h"

namespace {

// The tag of a drag started here: device trees take "0", panes "0" and "2", so no one takes it.
const char kViewDragTag[] = "1";

} // namespace

CViewTreeWidget::CViewTreeWidget(int nPage, QWidget* parent) : QWidget(parent), m_page(nPage)
{
    setObjectName(QStringLiteral("CViewTreeWidget"));
    setWindowTitle(QStringLiteral("CViewTreeWidget"));
    resize(225, 345);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    // The device tree class supplies the right-click signals and the drag tag used below.
    m_tree = new CDeviceTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setHeaderLabels({QStringLiteral("1")});
    layout->addWidget(m_tree);

    m_tree->setDragEnabled(false);
    m_tree->setAcceptDrops(false);
    m_tree->header()->hide();
    m_tree->dragTag = QString::fromLatin1(kViewDragTag);
    // Fills the tree at once rather than waiting for the first change notification.
    slot_updatetree();

    connect(m_tree, &CDeviceTreeWidget::sig_RclickAddGroup, this, &CViewTreeWidget::slot_RClickAddGroup);
    connect(m_tree, &CDeviceTreeWidget::rightClicked, this, &CViewTreeWidget::slot_rightClicked);
    connect(m_tree, &QTreeWidget::doubleClicked, this, &CViewTreeWidget::OnNMDblclkTree);
    connect(DataNotifier::Instance(), &DataNotifier::sig_ViewsChanged, this,
            &CViewTreeWidget::slot_updatetree);
}

CViewTreeWidget::~CViewTreeWidget() = default;

bool CViewTreeWidget::HasPreviewRight(const QString& key)
{
    return UserRights::HasPreviewRight(key);
}

void CViewTreeWidget::slot_updatetree()
{
    // clear() deletes every item, so the selection is lost; the expandAll at the end reopens every
    // group.
    m_tree->clear();
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    const QIcon groupIcon(skin + QStringLiteral("/TreeIcon/Group.png"));
    const QIcon viewIcon(skin + QStringLiteral("/Common/view.png"));
    QMap<QString, QString> groups;
    XMLViewInfo::GetViewGroups(groups);
    // QMap orders the ids as strings: group "10" is listed before group "2".
    for (auto g = groups.constBegin(); g != groups.constEnd(); ++g) {
        auto* groupItem = new QTreeWidgetItem(m_tree, {g.value()});
        groupItem->setIcon(0, groupIcon);
        // The id is kept as the store's text key; CurrentId parses it back into a number.
        groupItem->setData(0, ItemRoleId, g.key());
        groupItem->setData(0, ItemRoleDevice, int(kGroupItem));
        QMap<QString, QString> views;
        XMLViewInfo::GetViewsOfGroup(views, g.key());
        for (auto v = views.constBegin(); v != views.constEnd(); ++v) {
            auto* viewItem = new QTreeWidgetItem(groupItem, {v.value()});
            viewItem->setIcon(0, viewIcon);
            viewItem->setData(0, ItemRoleId, v.key());
            viewItem->setData(0, ItemRoleDevice, int(kViewItem));
        }
    }
    m_tree->expandAll();
}

QMenu* CViewTreeWidget::BuildMenu(int itemKind)
{
    auto* menu = new QMenu;
    // Each action carries its MenuId as data, which Onmenutriggered switches on.
    const auto add = [menu](const QString& text, int id) { menu->addAction(text)->setData(id); };
    if (itemKind == kGroupItem) {
        add(Translate("LiveView.Delete Group"), kDelGroup);
        add(Translate("LiveView.Edit Group"), kEditGroup);
    } else if (itemKind == kViewItem) {
        add(Translate("LiveView.Delete View"), kDelView);
        add(Translate("LiveView.Edit View"), kEditView);
    } else {
        add(Translate("LiveView.New Group"), kNewGroup);
    }
    connect(menu, &QMenu::triggered, this, &CViewTreeWidget::Onmenutriggered);
    return menu;
}

void CViewTreeWidget::RunMenu(int itemKind)
{
    QMenu* menu = BuildMenu(itemKind);
    menu->exec(QCursor::pos());
    // The menu has no parent, so it is deleted here once exec returns.
    delete menu;
}

void CViewTreeWidget::slot_RClickAddGroup()
{
    // Kind 0 gives the empty-space menu, whose only entry is New Group.
    RunMenu(0);
}

void CViewTreeWidget::slot_rightClicked(const QModelIndex& index)
{
    // An index without kind data reads as 0, which opens no menu; the empty-space menu comes only
    // through sig_RclickAddGroup.
    const int kind = index.data(ItemRoleDevice).toInt();
    if (kind == kGroupItem || kind == kViewItem)
        RunMenu(kind);
}

void CViewTreeWidget::Onmenutriggered(QAction* action)
{
    // A null action or one without data gives 0, which matches no case.
    switch (action ? action->data().toInt() : 0) {
    case kDelGroup:
        slot_DelGroup_click();
        break;
    case kNewGroup:
        slot_NewGroup_click();
        break;
    case kEditGroup:
        slot_EditGroup_click();
        break;
    case kDelView:
        slot_DelView_click();
        break;
    case kEditView:
        slot_EditView_click();
        break;
    default:
        break;
    }
}

void CViewTreeWidget::RunNameDialog(int kind, bool rename, int id)
{
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetGroupKind(kind);
    if (rename) {
        dialog.SetRenameMode();
        dialog.m_nID = id;
    }
    // Forwarding to the notifier reloads this tree and any other listener; the connection ends
    // when the dialog is destroyed.
    connect(&dialog, &CVideoGroupAddDialog::sig_updateView, DataNotifier::Instance(),
            &DataNotifier::ViewsChanged);
    dialog.resize(320, 120);
    dialog.exec();
}

QString CViewTreeWidget::CurrentId() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return QString();
    bool ok = false;
    // Parsing and reformatting turns "007" into "7"; text that is not a number gives an empty
    // result, which every caller treats as no selection.
    const qlonglong id = item->data(0, ItemRoleId).toString().toLongLong(&ok, 10);
    return ok ? QString::number(id) : QString();
}

bool CViewTreeWidget::Confirm(const QString& text)
{
    CInformation box(nullptr);
    box.setText(text);
    box.showCancel();
    // 1 is what the box returns for OK.
    return box.exec() == 1;
}

void CViewTreeWidget::slot_NewGroup_click()
{
    RunNameDialog(CVideoGroupAddDialog::kViewGroup, false, -1);
}

void CViewTreeWidget::slot_EditGroup_click()
{
    const QString id = CurrentId();
    if (!id.isEmpty())
        RunNameDialog(CVideoGroupAddDialog::kViewGroup, true, id.toInt());
}

void CViewTreeWidget::slot_EditView_click()
{
    const QString id = CurrentId();
    if (!id.isEmpty())
        RunNameDialog(CVideoGroupAddDialog::kView, true, id.toInt());
}

void CViewTreeWidget::slot_DelGroup_click()
{
    if (!Confirm(Translate("LiveView.Are you sure to delete the groud?")))
        return;
    const QString id = CurrentId();
    if (id.isEmpty())
        return;
    // The group's views go with it: kept, they would stay hidden and keep their names taken.
    QMap<QString, QString> views;
    // If the listing fails, the loop does not run and the group is not deleted.
    int result = XMLViewInfo::GetViewsOfGroup(views, id);
    for (auto v = views.constBegin(); result == kStoreOk && v != views.constEnd(); ++v) {
        const int removed = XMLViewInfo::DeleteView(v.key());
        // A view that is already gone counts as deleted.
        if (removed != kStoreOk && removed != kStoreNotFound)
            result = removed;
    }
    // The group is removed only after all its views are gone, so a failure leaves it in place with
    // the views that remain.
    if (result == kStoreOk)
        result = XMLViewInfo::DeleteViewGroup(id);
    if (result != kStoreOk && result != kStoreNotFound) {
        CInformation box(nullptr);
        box.setText(WithStoreReason(Translate("LiveView.The view file cannot be saved.")));
        box.exec();
    }
    // The reload also follows a failure, so the tree shows whatever the store now holds, including
    // a partial delete.
    DataNotifier::Instance()->ViewsChanged();
}

void CViewTreeWidget::slot_DelView_click()
{
    if (!Confirm(Translate("LiveView.Are you sure to delete the view?")))
        return;
    const QString id = CurrentId();
    if (id.isEmpty())
        return;
    const int result = XMLViewInfo::DeleteView(id);
    if (result != kStoreOk && result != kStoreNotFound) {
        CInformation box(nullptr);
        box.setText(WithStoreReason(Translate("LiveView.The view file cannot be saved.")));
        box.exec();
    }
    DataNotifier::Instance()->ViewsChanged();
}

void CViewTreeWidget::OnNMDblclkTree(const QModelIndex&)
{
    emit sig_closeAllWnd();
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->data(0, ItemRoleDevice).toInt() != kViewItem)
        return;
    const QString id = CurrentId();
    if (id.isEmpty())
        return;
    VIEW_INFO view;
    XMLViewInfo::GetView(view, id);
    const int count = ViewSplitCount(view);
    // A count of 0 keeps the page's current split.
    if (count > 0)
        emit sig_setPageNum(count);
    RestoreViewWindows(m_page, view);
}
