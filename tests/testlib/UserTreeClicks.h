#pragma once
// A click on the check box of a channel in one of the users page's rights trees, as the page sees it:
// the item's new state, then the tree's itemClicked, which the page's tree turns into the parent's and
// children's states. GUI thread. For tests that link the users page (app/users).
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include "CDeviceTreeWidget.h"
#include "CUserDeviceTree.h"

// Sets the channel's box of device devId to state; fails the running test when the tree has no such
// channel.
inline void ClickChannel(CUserDeviceTree* tree, int devId, int channel, Qt::CheckState state)
{
    for (QTreeWidgetItemIterator it(tree->treeWidget); *it; ++it) {
        if ((*it)->data(0, ItemRoleKind).toInt() == NodeChannel &&
            (*it)->data(0, ItemRoleDevice).toInt() == devId &&
            (*it)->data(0, ItemRoleId).toInt() == channel) {
            (*it)->setCheckState(0, state);
            emit tree->treeWidget->itemClicked(*it, 0);
            return;
        }
    }
    QFAIL("channel item not found");
}
