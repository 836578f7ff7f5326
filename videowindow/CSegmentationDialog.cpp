/*
 * Runs the custom layout editor: the constructor builds the widgets, wires each layout button, the
 * grid editor and the two spin boxes, and loads the first custom layout. Picking a button
 * (slot_tabclick) sets m_selected, and refreshTabs redraws every preview and loads that layout
 * into the editor. Editing the grid (slot_update) writes it straight into the settings' custom
 * table at m_selected and saves it, while the spin boxes resize the editor's grid. m_selected is
 * the one state the slots share: it is the index into both m_tabs and the custom table.
 */
#include "CSegmentationDialog.h"

#include "CSplitButton.h"
#include "CSplitWidget.h"
#include "LibrarySettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Fill and line colours for the selected button's preview; the next two are for all the other
// buttons.
const QString kSelectedFill = QStringLiteral("#dee2e5");
const QString kSelectedLine = QStringLiteral("#aeaeae");
const QString kFill = QStringLiteral("#5c6576");
const QString kLine = QStringLiteral("#eeeeee");
constexpr int kTabColumnWidth = 150;

// The grid the editor starts from: the layout's, or for a layout without panes (a file may hold one)
// a single pane over its grid, so the operator has a border to draw from.
SplitGrid EditableGrid(const SplitLayout& layout)
{
    // Converted first, so grid.rows and grid.cols are known even for a layout with no pane, and
    // the single pane then covers that same size.
    SplitGrid grid;
    layoutToGrid(layout, grid);
    if (!layout.IsValid()) {
        SplitLayout whole;
        whole.rows = grid.rows;
        whole.cols = grid.cols;
        whole.cells = {SplitCell{0, 0, grid.rows, grid.cols}};
        whole.paneCount = 1;
        layoutToGrid(whole, grid);
    }
    return grid;
}
} // namespace

CSegmentationDialog::CSegmentationDialog(QWidget* parent) : CTitleDialog(parent)
{
    auto* content = new QWidget();
    SetupUi(content);
    contentLayout()->addWidget(content);
    setTitle(LangText(QStringLiteral("Paneron.Custom Layout")));
    resize(585, 437);
    // The spin boxes accept 1 to kMaxGrid rows and columns, so the editor is never asked for an
    // empty grid.
    m_sbxCol->setRange(1, SplitLayout::kMaxGrid);
    m_sbxRow->setRange(1, SplitLayout::kMaxGrid);
    m_labRow->setText(LangText(QStringLiteral("Paneron.Row")));
    m_labCol->setText(LangText(QStringLiteral("Paneron.Col")));
    m_btnOk->setText(LangText(QStringLiteral("Paneron.Ok")));
    m_btnCancel->setText(LangText(QStringLiteral("Paneron.Cancel")));

    LibrarySettings* settings = LibrarySettings::instance();
    // A missing preview size falls back to 30 by 30, the size CSplitButton::setPicture gives its
    // icons.
    if (!settings->previewSize().isValid())
        settings->setPreviewSize(QSize(30, 30));
    m_selected = 0;
    for (CSplitButton* tab : m_tabs)
        connect(tab, &CSplitButton::sig_clicked, this, &CSegmentationDialog::slot_tabclick);
    refreshTabs();
    // The OK and Cancel row stays hidden, and its buttons are connected to nothing.
    m_widget3->hide();
    // Connected after the first refresh, so loading the first layout stores nothing.
    connect(m_splitWidget, &CSplitWidget::sig_update, this, &CSegmentationDialog::slot_update);
    // Also connected after refreshTabs, so its first setValue calls do not resize the editor; on
    // later refreshes they do, whenever the value changes.
    connect(m_sbxCol, &QSpinBox::valueChanged, this, &CSegmentationDialog::slot_ColChange);
    connect(m_sbxRow, &QSpinBox::valueChanged, this, &CSegmentationDialog::slot_RowChange);
}

void CSegmentationDialog::SetupUi(QWidget* content)
{
    content->setObjectName(QStringLiteral("CSegmentationDialog"));
    content->resize(512, 393);
    auto* outer = new QVBoxLayout(content);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget(content);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    column->setSpacing(6);
    column->setContentsMargins(9, 9, 9, 9);

    auto* sizes = new QHBoxLayout();
    sizes->setObjectName(QStringLiteral("horizontalLayout_2"));
    sizes->setSpacing(6);
    sizes->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const auto label = [&](const char* name) {
        auto* l = new QLabel(central);
        l->setObjectName(QLatin1String(name));
        l->setMinimumHeight(23);
        return l;
    };
    const auto spin = [&](const char* name) {
        auto* s = new QSpinBox(central);
        s->setObjectName(QLatin1String(name));
        s->setMinimumHeight(23);
        return s;
    };
    m_labRow = label("labRow");
    m_sbxRow = spin("sbxRow");
    m_labCol = label("labCol");
    m_sbxCol = spin("sbxCol");
    for (QWidget* w : {static_cast<QWidget*>(m_labRow), static_cast<QWidget*>(m_sbxRow),
                       static_cast<QWidget*>(m_labCol), static_cast<QWidget*>(m_sbxCol)})
        sizes->addWidget(w);
    column->addLayout(sizes);

    auto* widget = new QWidget(central);
    widget->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(widget);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    auto* widget1 = new QWidget(widget);
    widget1->setObjectName(QStringLiteral("widget1"));
    // One width for the column of layouts: wide enough for a preview and its pane count.
    widget1->setFixedWidth(kTabColumnWidth);
    auto* tabs = new QVBoxLayout(widget1);
    tabs->setObjectName(QStringLiteral("verticalLayout"));
    tabs->setSpacing(0);
    tabs->setContentsMargins(0, 0, 0, 0);
    // One button per custom table entry, in table order, so the button at position i of m_tabs
    // shows entry i; the names count from tab1.
    for (int i = 1; i <= LibrarySettings::kTableSize; ++i) {
        auto* tab = new CSplitButton(widget1);
        tab->setObjectName(QStringLiteral("tab%1").arg(i));
        tabs->addWidget(tab);
        m_tabs.append(tab);
    }
    auto* widget2 = new QWidget(widget);
    widget2->setObjectName(QStringLiteral("widget2"));
    widget2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* editor = new QVBoxLayout(widget2);
    editor->setObjectName(QStringLiteral("verticalLayout_2"));
    editor->setSpacing(0);
    editor->setContentsMargins(0, 0, 0, 0);
    m_splitWidget = new CSplitWidget(widget2);
    m_splitWidget->setObjectName(QStringLiteral("SplitWidget"));
    m_splitWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    editor->addWidget(m_splitWidget);
    row->addWidget(widget1);
    row->addWidget(widget2);
    column->addWidget(widget);

    m_widget3 = new QWidget(central);
    m_widget3->setObjectName(QStringLiteral("widget_3"));
    auto* buttons = new QHBoxLayout(m_widget3);
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 9, 0, 0);
    buttons->addItem(new QSpacerItem(329, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOk = new QPushButton(m_widget3);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setMinimumSize(75, 23);
    m_btnCancel = new QPushButton(m_widget3);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setMinimumSize(75, 23);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    column->addWidget(m_widget3);
}

void CSegmentationDialog::refreshTabs()
{
    LibrarySettings* settings = LibrarySettings::instance();
    for (int i = 0; i < m_tabs.size(); ++i) {
        CSplitButton* tab = m_tabs[i];
        const SplitLayout& layout = settings->layout(LibrarySettings::Custom, i);
        // Only the selected button gets the light colours and feeds the editor and the spin boxes;
        // the rest get only a dark preview.
        if (i == m_selected) {
            tab->setPicture(
                settings->drawLayoutPreview(LibrarySettings::Custom, i, kSelectedFill, kSelectedLine));
            tab->setSelected(true);
            const SplitGrid grid = EditableGrid(layout);
            m_splitWidget->setGrid(grid);
            // After the first refresh the spin boxes are connected, so a changed value here calls
            // setGridSize with the size the grid already has.
            m_sbxRow->setValue(grid.rows);
            m_sbxCol->setValue(grid.cols);
        } else {
            tab->setPicture(settings->drawLayoutPreview(LibrarySettings::Custom, i, kFill, kLine));
            tab->setSelected(false);
        }
        // Every button's caption is its layout's pane count.
        tab->setText(QString::number(layout.paneCount));
    }
}

void CSegmentationDialog::slot_tabclick()
{
    // indexOf gives -1 when the sender is not one of the buttons, including a direct call with no
    // sender; the selection then stays as it was.
    const int index = int(m_tabs.indexOf(static_cast<CSplitButton*>(sender())));
    if (index < 0)
        return;
    m_selected = index;
    refreshTabs();
}

void CSegmentationDialog::slot_RowChange(int value)
{
    // setGridSize takes 0 for rows and 1 for columns, as the two slots pass.
    m_splitWidget->setGridSize(0, value);
}

void CSegmentationDialog::slot_ColChange(int value)
{
    m_splitWidget->setGridSize(1, value);
}

void CSegmentationDialog::slot_update()
{
    LibrarySettings* settings = LibrarySettings::instance();
    SplitLayout layout;
    // The editor's grid is turned into a layout first, so it can be checked before anything is
    // stored.
    gridToLayout(m_splitWidget->grid(), layout);
    // A reference into the settings' table, so assigning to it changes the entry in place.
    SplitLayout& stored = settings->layout(LibrarySettings::Custom, m_selected);
    if (!layout.IsValid()) {
        // A layout without panes could not be shown; keep the stored one and show it again.
        const SplitGrid grid = EditableGrid(stored);
        m_splitWidget->setGrid(grid);
        // Blocked so these setValue calls do not reach slot_RowChange and slot_ColChange and
        // resize the editor again.
        const QSignalBlocker rows(m_sbxRow), cols(m_sbxCol);
        m_sbxRow->setValue(grid.rows);
        m_sbxCol->setValue(grid.cols);
        return;
    }
    // Stored before the preview is drawn, because drawLayoutPreview reads the layout from the
    // table by index.
    stored = layout;
    CSplitButton* tab = m_tabs[m_selected];
    tab->setPicture(
        settings->drawLayoutPreview(LibrarySettings::Custom, m_selected, kSelectedFill, kSelectedLine));
    tab->setText(QString::number(layout.paneCount));
    // Every accepted edit writes the split settings out at once.
    saveSplitInfo(*settings);
}
