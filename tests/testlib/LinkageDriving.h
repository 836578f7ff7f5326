#pragma once
// Drives the Event Config page with the mouse, as an operator does: the source chosen in the page's
// tree and the alarm type in its list, a tab of a tab widget, the switches of the Notify tab. GUI
// thread.
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <initializer_list>

#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CLoginDeviceTree.h"
#include "WidgetFinders.h"

// On the Event Config page, with the mouse: the device's camera chosen as the source in the page's tree,
// then the alarm type in the type list. The type's row, -1 when the page offers no such type.
inline int ChooseLinkSource(CEventCfg* linkage, int devId, int channel, int type, int waitMs)
{
    QTreeWidget* tree = linkage->DeviceTree()->treeWidget;
    if (!QTest::qWaitFor([&] { return LoginTreeItem(tree, NodeChannel, devId, channel) != nullptr; }, waitMs))
        return -1;
    QTreeWidgetItem* source = LoginTreeItem(tree, NodeChannel, devId, channel);
    tree->expandAll();
    tree->scrollToItem(source);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(source).center());
    if (!QTest::qWaitFor([&] { return linkage->Editor().HasSource(); }, waitMs))
        return -1;
    QListWidget* types = linkage->TypeList();
    for (int row = 0; row < types->count(); ++row)
        if (types->item(row)->data(Qt::UserRole).toInt() == type) {
            QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
                              types->visualItemRect(types->item(row)).center());
            return types->currentRow() == row ? row : -1;
        }
    return -1;
}

// Clicks a tab of a tab widget on its bar; false when it did not become current.
inline bool ClickTabOf(QTabWidget* tabs, int index, int waitMs)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return QTest::qWaitFor([&] { return tabs->currentIndex() == index; }, waitMs);
}

// Turns on the named switches of the Event Config page's first tab (btnOpen, btnEmap, btnPicture...);
// the name of the first that was not there or did not turn on, empty when all did.
inline QString PressLinkSwitches(CEventCfg* linkage, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        auto* button = linkage->findChild<QPushButton*>(QLatin1String(name));
        if (!button || !button->isVisible() || button->isChecked())
            return QLatin1String(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        if (!button->isChecked())
            return QLatin1String(name);
    }
    return {};
}
