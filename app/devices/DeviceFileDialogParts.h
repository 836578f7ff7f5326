#pragma once
// What the export and import dialogs of the device list share: their size, the "Local" tab with the
// path label and field, and the row of two buttons under the tabs. GUI thread only.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include "NamedWidget.h"

namespace DeviceFileDialog {

constexpr int kWidthPx = 419;
constexpr int kHeightPx = 238;
constexpr int kRowHeightPx = 28;

// The tab widget (named tabsName) of the dialog's form, in a column with the button row below it.
inline QTabWidget* AddTabs(QWidget* central, const char* tabsName)
{
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(10);
    auto* tabs = Named<QTabWidget>(central, tabsName);
    column->addWidget(tabs, 1);
    return tabs;
}

// A tab page with one row: a label and a path field of type Edit (261 x 28).
template <class Edit> QWidget* AddPathTab(QTabWidget* tabs, const char* pageName, QLabel** label, Edit** edit)
{
    QWidget* page = Named<QWidget>(tabs, pageName);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 20, 12, 12);
    grid->setHorizontalSpacing(8);
    *label = Named<QLabel>(page, "labLocalPath");
    grid->addWidget(*label, 0, 0);
    *edit = Named<Edit>(page, "lineLocalPath");
    (*edit)->setFixedSize(261, kRowHeightPx);
    grid->addWidget(*edit, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    tabs->addTab(page, QString());
    return page;
}

// The two buttons (75 x 23, wider for a longer text) at the right under the tabs.
inline void AddButtons(QWidget* central, const char* firstName, QPushButton** first, QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *first = Named<QPushButton>(central, firstName);
    (*first)->setMinimumSize(75, 23);
    row->addWidget(*first);
    *cancel = Named<QPushButton>(central, "btnCancel");
    (*cancel)->setMinimumSize(75, 23);
    row->addWidget(*cancel);
    static_cast<QVBoxLayout*>(central->layout())->addLayout(row);
}

} // namespace DeviceFileDialog
