#pragma once
// The program's menus and labels as the operator meets them on a real X server: the visible popup
// menu of an object name, an entry of a running menu chosen by the keyboard, the texts a window's
// labels show, the device tree's item of a device or channel, and an entry of the tree's context
// menu chosen for an item. Header-only; for tests that link the live page (TreeItemRecord). GUI thread.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include "ModalDriver.h"
#include "TestWaits.h"
#include "TreeItemRecord.h"

// The visible popup menu of a name, or null.
inline QWidget* PopupNamed(const QString& name)
{
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->objectName() == name && popup->isVisible() ? popup : nullptr;
}

// Chooses the entry of a text in a running menu with the keyboard (highlight, Return); false when the
// menu has no such entry (the menu is closed then).
inline bool ChooseEntry(QWidget* popup, const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu)
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    }
    menu->close();
    return false;
}

// The texts of a window's visible labels.
inline QStringList ShownTexts(const QWidget* window)
{
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

// The tree's item of a device (kTreeDevice) or of a device's channel (kTreeChannel), or null.
inline QTreeWidgetItem* DeviceTreeItem(QTreeWidget* tree, int kind, int devId, int channel = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TreeItemRecord* r = TreeRecordOf(*it);
        if (r && r->nKind == kind && r->nId == devId && (kind != kTreeChannel || r->nChannel == channel))
            return *it;
    }
    return nullptr;
}

// Right-clicks the item and chooses the entry of a text in the tree's context menu ("treeMenu"); false
// when the menu never came or has no such entry. *shown, when given, gets the menu's entries.
inline bool ChooseTreeMenuEntry(QTreeWidgetItem* item, const QString& text, QStringList* shown = nullptr)
{
    QTreeWidget* tree = item->treeWidget();
    tree->scrollToItem(item);
    bool chosen = false, done = false;
    WhenWindow([] { return PopupNamed(QStringLiteral("treeMenu")); },
               [&](QWidget* menu) {
                   if (shown)
                       for (const QAction* action : menu->actions())
                           *shown << action->text();
                   chosen = ChooseEntry(menu, text);
                   done = true;
               },
               kScreenWaitMs);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(item).center());
    // A second past the driver's own bound, so the driver never runs after this returns.
    (void)QTest::qWaitFor([&] { return done; }, kScreenWaitMs + 1000);
    return chosen;
}
