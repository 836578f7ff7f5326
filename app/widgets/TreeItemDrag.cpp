#include "TreeItemDrag.h"

#include <QDrag>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include "CDeviceTreeWidget.h"
#include "MyMimeData.h"

QPixmap TreeItemDragPixmap(const QTreeWidgetItem* item)
{
    QPixmap picture(116, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(QRect(16, 0, 100, 16), Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    painter.drawPixmap(QRect(0, 0, 16, 16), item->icon(0).pixmap(16, 16, QIcon::Normal, QIcon::Off));
    return picture;
}

MyMimeData* NewTreeItemDragData(QTreeWidget* tree, QTreeWidgetItem* item, const QString& tag)
{
    auto* data = new MyMimeData;
    data->setText(tag);
    data->SetItem(item);
    data->SetSource(tree);
    data->SetNode(CDeviceTreeWidget::DraggedNodeOf(item));
    // The tree may delete or take the item while the drag runs (a device that drops rebuilds it):
    // then the data forgets it, and every drop target refuses a drag without its item.
    if (tree) {
        const QPersistentModelIndex at(tree->indexFromItem(item));
        const auto forgetGone = [data, at] {
            if (!at.isValid())
                data->SetItem(nullptr);
        };
        QAbstractItemModel* model = tree->model();
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, data, forgetGone);
        QObject::connect(model, &QAbstractItemModel::modelReset, data, forgetGone);
    }
    return data;
}

bool RunTreeItemDrag(QTreeWidget* tree, QTreeWidgetItem* item, const QString& tag)
{
    if (!item || item->icon(0).isNull())
        return false;
    MyMimeData* data = NewTreeItemDragData(tree, item, tag);
    auto* drag = new QDrag(tree); // takes over the data
    const QPixmap picture = TreeItemDragPixmap(item);
    drag->setPixmap(picture);
    drag->setMimeData(data);
    drag->setHotSpot(QPoint(12, picture.height() / 2));
    drag->exec(Qt::MoveAction);
    return true;
}
