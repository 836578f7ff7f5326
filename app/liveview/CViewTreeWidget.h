#pragma once
// The "View" tab of a live-view page: the view groups and their saved views (viewinfo.xml), with
// menus to add, rename and delete groups and views, and restore by double-click.
//
// Items: top level the groups, below them their views, both in the store's key order (ids compared
// as text). Role 33 (ItemRoleId) holds the id as decimal text, role 34 (ItemRoleDevice) the item
// kind: 1 group, 2 view. The tree starts no drag that any tree or pane accepts (drag tag "1") and
// takes no drops, so role 33 is free for the id text.
//
// Restoring a view (double-click): sig_closeAllWnd first (for any item; a group only closes the
// windows), then for a view sig_setPageNum with its split count when it has one, and its windows
// are prepared for reopening (ViewRestore.h). The page connects both signals directly: the windows
// must be closed and the split set before the records are written.
//
// Deleting a group also deletes its views, so that no view is left in the file that no tree shows
// and whose name nobody could use again.
//
// The tree reloads on the data notifier's sig_ViewsChanged (DataNotifier.h), which every change of
// views or groups raises, the group dialog's own sig_updateView included.
//
// GUI thread only. Owned by its page; menus and dialogs live only while they run.
#include <QModelIndex>
#include <QWidget>

class CDeviceTreeWidget;
class QAction;
class QMenu;
class QTreeWidgetItem;

class CViewTreeWidget : public QWidget {
    Q_OBJECT
public:
    // Menu entry ids (action data).
    enum MenuId { kDelGroup = 322, kNewGroup = 323, kEditGroup = 324, kDelView = 325, kEditView = 326 };
    // Item kinds in role 34.
    enum ItemKind { kGroupItem = 1, kViewItem = 2 };

    CViewTreeWidget(int nPage, QWidget* parent = nullptr);
    ~CViewTreeWidget() override;

    // Whether the logged-in user may watch the channel of the key "device id:channel".
    static bool HasPreviewRight(const QString& key);

    CDeviceTreeWidget* Tree() const { return m_tree; }
    int Page() const { return m_page; }

    // The context menu for an item kind (0 empty space, 1 group, 2 view), its triggered(QAction*)
    // connected to Onmenutriggered; the caller owns and deletes it.
    QMenu* BuildMenu(int itemKind);

signals:
    // The page is to close all its windows.
    void sig_closeAllWnd();
    // The page is to show that many windows (rounded up to a split layout).
    void sig_setPageNum(int count);

public slots:
    void slot_updatetree();
    void slot_RClickAddGroup();
    void slot_NewGroup_click();
    void slot_rightClicked(const QModelIndex& index);
    void OnNMDblclkTree(const QModelIndex& index);
    void slot_DelGroup_click();
    void slot_EditGroup_click();
    void slot_DelView_click();
    void slot_EditView_click();
    void Onmenutriggered(QAction* action);

private:
    // Runs the group name dialog for kind 1 (view group) or 2 (view); rename when id >= 0.
    void RunNameDialog(int kind, bool rename, int id);
    // The current item's id (role 33) as decimal text, empty without a current item.
    QString CurrentId() const;
    // Asks the question; true after OK.
    bool Confirm(const QString& text);
    void RunMenu(int itemKind);

    CDeviceTreeWidget* m_tree = nullptr;
    int m_page = 0;
};
