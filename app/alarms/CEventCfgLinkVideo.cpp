// The Link Video tab of the alarm linkage page: the preview panes with their overlay texts, the
// record switch and time in the preview's tool bar, and the target table with its delegates. The
// rules live in LinkTargetTable; the widgets show its rows and hand it the operator's edits.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CInitLanguage.h"
#include "CPaneron.h"
#include "CmbStreamDelegate.h"
#include "ComboRowIcon.h"
#include "ComboboxDelegate.h"
#include "TextKey.h"
#include "TimeDelegate.h"

namespace {

// The data role of the device id (column 1) and the channel (column 2).
constexpr int kIdRole = 5;
// The preview is built with LinkTargetTable::kPanes panes, and a target's overlay text is written
// only when its pane index is below this count.
constexpr int kPreviewPanes = LinkTargetTable::kPanes;
// Four panes are shown when the tab is built; FillLinkVideo replaces this with the current item's
// nWndCount once an item is shown.
constexpr int kPreviewPanesShown = 4;

// The header's language key and the starting width of one column of the target table.
struct ColumnSpec {
    const char* key;
    int width;
};
// The table is indexed by column number when the headers and widths are set, so its order must
// match the LinkTargetTable column indices.
constexpr ColumnSpec kColumns[LinkTargetTable::ColCount] = {
    {TEXT_KEY("EventCfg.WindowID"), 100},    {TEXT_KEY("EventCfg.Device Name"), 150},
    {TEXT_KEY("EventCfg.Channel No"), 100},  {TEXT_KEY("EventCfg.Preset point"), 100},
    {TEXT_KEY("EventCfg.Stream Type"), 150}, {TEXT_KEY("EventCfg.Duration"), 100},
    {TEXT_KEY("EventCfg.Opreation"), 100},
};

// Stream 1 reads as the main stream and 2 as the sub stream; any other value gives an empty cell.
// The number itself is kept in the cell's Qt::UserRole.
QString StreamText(int stream)
{
    if (stream == 1)
        return Translate("EventCfg.Main Stream");
    if (stream == 2)
        return Translate("EventCfg.Sub Stream");
    return QString();
}

// A centred cell. A fixed cell loses Qt::ItemIsEditable, so a double click on it opens no editor.
QTableWidgetItem* Cell(const QString& text, bool editable)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(Qt::AlignCenter);
    if (!editable)
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

} // namespace

QWidget* CEventCfg::BuildLinkVideoTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabLinKVideo"));
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(4);

    auto* previewRow = new QWidget(tab);
    previewRow->setObjectName(QStringLiteral("widget_4"));
    auto* previewRowLayout = new QHBoxLayout(previewRow);
    previewRowLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    previewRowLayout->setContentsMargins(0, 9, 0, 0);
    auto* previewBox = new QWidget(previewRow);
    previewBox->setObjectName(QStringLiteral("widget_6"));
    auto* grid = new QGridLayout(previewBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->setSizeConstraint(QLayout::SetMaximumSize);
    m_preview = new CPaneron(previewBox, WND_TYPE_TOUR, kPreviewPanes);
    m_preview->SetShowWndNo(kPreviewPanesShown);
    grid->addWidget(m_preview, 0, 0);
    previewRowLayout->addWidget(previewBox);
    tabLayout->addWidget(previewRow, 3);

    m_record = new QCheckBox(Translate("EventCfg.Start recording in(S):"));
    m_record->setObjectName(QStringLiteral("cbkRecord"));
    m_recordTime = new QComboBox;
    m_recordTime->setObjectName(QStringLiteral("cmbRecordTime"));
    SetComboRowHeight(m_recordTime);
    // Each entry keeps its seconds as item data, which slot_cmbcurrentChanged reads back.
    // RecordTimeIndex maps a stored time to a row of this same list.
    for (int seconds : LinkTargetTable::kRecordTimes)
        m_recordTime->addItem(ComboRowIcon(), QString::number(seconds), seconds);
    // Each goes in at position 1 of the tool bar: the switch ends up left of the list.
    m_preview->addWidget(m_recordTime);
    m_preview->addWidget(m_record);

    m_table = new QTableWidget(tab);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setColumnCount(LinkTargetTable::ColCount);
    QStringList headers;
    for (const ColumnSpec& column : kColumns)
        headers << Translate(column.key);
    m_table->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < LinkTargetTable::ColCount; ++column)
        m_table->setColumnWidth(column, kColumns[column].width);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // The preset delegate offers a none entry, which matches the "None" text that ShowTargetRows
    // writes for preset 0.
    auto* presets = new ComboboxDelegate(m_table);
    presets->hasNoneItem = true;
    m_table->setItemDelegateForColumn(LinkTargetTable::ColPreset, presets);
    m_table->setItemDelegateForColumn(LinkTargetTable::ColStream, new CmbStreamDelegate(m_table));
    m_table->setItemDelegateForColumn(LinkTargetTable::ColStay, new TimeDelegate(m_table));
    tabLayout->addWidget(m_table, 2);
    return tab;
}

// Called from ConnectSlots, after BuildLinkVideoTab has created the preview, the table, the switch
// and the list.
void CEventCfg::ConnectLinkVideo()
{
    connect(m_preview, &CPaneron::sig_DragEvent, this, &CEventCfg::slot_DragEvent);
    connect(m_preview, &CPaneron::sig_ChangeWnd, this, &CEventCfg::slot_ChangeWnd);
    connect(m_preview, &CPaneron::sig_wndNumberChanged, this, &CEventCfg::slot_wndNumberChanged);
    connect(m_table, &QTableWidget::itemChanged, this, &CEventCfg::slot_itemChange);
    connect(m_table, &QTableWidget::currentItemChanged, this, &CEventCfg::slot_currentItemChanged);
    connect(m_record, &QCheckBox::stateChanged, this, &CEventCfg::slot_cbkStatechange);
    connect(m_recordTime, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CEventCfg::slot_cmbcurrentChanged);
}

// isEnabledTo(this) follows the enabled state up to the page. After slot_disable turns off
// m_eventWnd, or while the view is DeviceAway or Unreadable, every Link Video slot writes nothing.
bool CEventCfg::CanEditItem() const
{
    return m_editor.HasSource() && m_targets.Item() && m_eventWnd->isEnabledTo(this) &&
           m_view == LinkageView::Editing;
}

// Binding a null item, when no type is shown, leaves the switch, the list and the pane count as
// they were and only redraws the rows.
void CEventCfg::FillLinkVideo()
{
    AlarmLinkItem* item = m_editor.CurrentItem();
    m_targets.Bind(item);
    if (item) {
        m_preview->SetShowWndNo(item->nWndCount);
        // Showing the item's values writes nothing back: the slots take only the operator's changes.
        const QSignalBlocker quietSwitch(m_record);
        const QSignalBlocker quietList(m_recordTime);
        m_record->setChecked(item->nRecord != 0);
        m_recordTime->setCurrentIndex(LinkTargetTable::RecordTimeIndex(item->nTimeAfter));
        m_targets.Fill();
    }
    ShowTargetRows();
}

void CEventCfg::ShowTargetRows()
{
    // slot_itemChange ignores any change that arrives while this flag is set, on top of the
    // table's blocked signals.
    m_showingRows = true;
    {
        const QSignalBlocker quiet(m_table);
        // The table and every pane overlay are rebuilt from the rows. A pane whose target was
        // removed or moved therefore loses its old text.
        m_table->setRowCount(0);
        m_preview->clearText();
        for (int row = 0; row < m_targets.RowCount(); ++row) {
            const AlarmLinkTarget& target = m_targets.Row(row);
            QString name;
            const bool known = m_targets.IsKnownDevice(target.nDevID, &name);
            m_table->insertRow(row);
            m_table->setItem(row, LinkTargetTable::ColWindow,
                             Cell(QString::number(target.nWindow + 1), false));
            // A device the table does not know gets an empty name cell, and its pane gets no
            // overlay.
            QTableWidgetItem* device = Cell(known ? name : QString(), false);
            // The raw device id and channel stay in kIdRole beside the 1-based text shown.
            device->setData(kIdRole, qlonglong(target.nDevID));
            m_table->setItem(row, LinkTargetTable::ColDevice, device);
            QTableWidgetItem* channel = Cell(QString::number(target.nChannel + 1), false);
            channel->setData(kIdRole, int(target.nChannel));
            m_table->setItem(row, LinkTargetTable::ColChannel, channel);
            m_table->setItem(
                row, LinkTargetTable::ColPreset,
                Cell(target.nPreset == 0 ? Translate("EventCfg.None") : QString::number(target.nPreset),
                     true));
            QTableWidgetItem* stream = Cell(StreamText(target.nStream), true);
            stream->setData(Qt::UserRole, target.nStream);
            m_table->setItem(row, LinkTargetTable::ColStream, stream);
            m_table->setItem(row, LinkTargetTable::ColStay, Cell(QString::number(target.nStayTime), true));
            m_table->setItem(row, LinkTargetTable::ColOperation, Cell(QString(), false));

            // Each row gets its own delete button. slot_btnDeleteclick finds the button's row
            // through the widget parents, so no row index is stored on the button.
            auto* operation = new QWidget;
            operation->setObjectName(QStringLiteral("wndOperation"));
            auto* layout = new QHBoxLayout(operation);
            layout->setSpacing(10);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addStretch(1);
            auto* remove = new QPushButton(operation);
            remove->setObjectName(QStringLiteral("btnDelete"));
            remove->setFixedSize(18, 18);
            remove->setToolTip(Translate("EventCfg.Delete"));
            connect(remove, &QPushButton::clicked, this, &CEventCfg::slot_btnDeleteclick);
            layout->addWidget(remove);
            layout->addStretch(1);
            m_table->setCellWidget(row, LinkTargetTable::ColOperation, operation);

            // The pane must lie in the range 0 to kPreviewPanes - 1, and the device must be known,
            // before setAlarm is given its text.
            if (known && target.nWindow >= 0 && target.nWindow < kPreviewPanes)
                m_preview->setAlarm(target.nWindow, LinkTargetTable::OverlayText(name, target.nChannel));
        }
    }
    m_showingRows = false;
}

void CEventCfg::AddLinkRow(const AlarmLinkTarget& target)
{
    m_targets.AddRow(target);
    ShowTargetRows();
}

void CEventCfg::RemoveLinkRow(int row)
{
    m_targets.RemoveRow(row);
    ShowTargetRows();
}

int CEventCfg::FindRowByWindow(int pane) const
{
    return m_targets.FindRowByWindow(pane);
}

void CEventCfg::slot_DragEvent(QTreeWidgetItem* item, int pane)
{
    // The same for a channel of any device tree: the live view's, this page's own, ...
    const DraggedNode node = CDeviceTreeWidget::DraggedNodeOf(item);
    // Only a channel can be dropped: a device node or an alarm input node dragged onto a pane is
    // ignored.
    if (!node.IsChannel() || !CanEditItem())
        return;
    const int devId = node.devId;
    const int channel = node.channel;
    // A channel whose device the table does not know is dropped without any change.
    if (!m_targets.IsKnownDevice(devId))
        return;
    // The pane becomes active even when Drop changes nothing. The rows are redrawn only when Drop
    // reports a change.
    m_preview->SetActiveWnd(pane);
    if (m_targets.Drop(devId, channel, pane))
        ShowTargetRows();
}

void CEventCfg::slot_ChangeWnd(int paneA, int paneB)
{
    if (!CanEditItem())
        return;
    // The targets of the two panes trade places, and every row and overlay is redrawn to match.
    m_targets.Exchange(paneA, paneB);
    ShowTargetRows();
}

void CEventCfg::slot_wndNumberChanged(int count)
{
    // Only the stored pane count changes; the rows and overlays stay as they are.
    if (CanEditItem())
        m_targets.SetPaneCount(count);
}

void CEventCfg::slot_itemChange(QTableWidgetItem* cell)
{
    // Cells written while the rows are built are not the operator's edits.
    if (m_showingRows || !cell || !CanEditItem() || cell->row() != m_table->currentRow())
        return;
    // Only a cell of the current row counts. EditCell receives the cell's text and the translated
    // main-stream label, which is the same text StreamText writes for stream 1.
    m_targets.EditCell(cell->row(), cell->column(), cell->text(), Translate("EventCfg.Main Stream"));
}

void CEventCfg::slot_currentItemChanged(QTableWidgetItem*, QTableWidgetItem*)
{
    // Selecting a row makes its target's pane the active one in the preview.
    const int row = m_table->currentRow();
    if (row >= 0 && row < m_targets.RowCount())
        m_preview->SetActiveWnd(m_targets.Row(row).nWindow);
}

void CEventCfg::slot_btnDeleteclick()
{
    // The clicked delete button. Its row is not stored anywhere and is found below.
    const auto* button = qobject_cast<QWidget*>(sender());
    if (!button || !CanEditItem())
        return;
    // The rows are scanned for the operation widget that contains the button. This holds however
    // the rows have shifted since they were built.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QWidget* cell = m_table->cellWidget(row, LinkTargetTable::ColOperation);
        if (cell && cell->isAncestorOf(button)) {
            m_table->selectRow(row);
            // RemoveLinkRow rebuilds the whole table, so the scan stops here: the button and its
            // row widgets no longer exist.
            RemoveLinkRow(row);
            return;
        }
    }
}

void CEventCfg::slot_cbkStatechange(int state)
{
    // Only a full check turns recording on; any other state stores it as off.
    if (CanEditItem())
        m_targets.SetRecord(state == Qt::Checked);
}

void CEventCfg::slot_cmbcurrentChanged(int index)
{
    if (CanEditItem())
        m_targets.SetRecordTime(index >= 0 ? m_recordTime->itemData(index).toInt() : 0);
}
