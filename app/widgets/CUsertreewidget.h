#pragma once
// The tree of roles (top-level items) and their users (children) of the users and roles page. A
// user can be dragged onto another role in the "mydata" format with the tag "1"; the drop only
// reports the wish with sig_drop and the page moves the user. The role items, and the user named
// "admin", cannot be dragged. A right press reports the current item for a context menu. GUI thread
// only.
#include <QPoint>
#include <QTreeWidget>

class CUsertreewidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CUsertreewidget(QWidget* parent = nullptr);

    QPoint dragStartPoint() const { return m_dragStartPoint; }
    // The drag tag of this tree.
    static QString DragTag() { return QStringLiteral("1"); }
    // Whether item may be dragged: a user (it has a parent) other than "admin".
    static bool IsDraggableUser(const QTreeWidgetItem* item);

signals:
    // Right press while the tree has a current item: that item and column 0.
    void RclickDeviceTree(QTreeWidgetItem* item, int column);
    // A user (childpnode) was dropped on a role or on a user of that role (fatherpnode is the role).
    void sig_drop(QTreeWidgetItem* childpnode, QTreeWidgetItem* fatherpnode);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs the drag of the current user; true when a drag ran (the move that started it is then used
    // up).
    bool startItemDrag();

    QPoint m_dragStartPoint;
};
