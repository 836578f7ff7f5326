/*
 * Builds and runs the tour task editor: a device tree, a 75-pane tour video window with stay-time
 * and stream inputs on its tool bar, and a table listing the active pane's channels. SetTask loads
 * a task's split, pane counts and table. The pane signals keep table and task in step:
 * slot_saveTable writes the table into a pane's window and slot_updateTable refills it from the
 * active pane. Drops append rows, the row buttons reorder or delete them, and setTour keeps each
 * pane's shown count. OK saves the active table, checks name and time, writes them into the task
 * and accepts.
 */
#include "CTaskEditDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CPaneron.h"
#include "CPortTable.h"
#include "CmbStreamDelegate.h"
#include "SkinStyleSheet.h"
#include "TextKey.h"
#include "TimeDelegate.h"
#include "TourTaskRules.h"
#include "XMLTourRecords.h"

namespace {

// Pane count of the tour window; RefreshCounts never sets a count past it.
constexpr int kPanes = 75;
// Stream values kept in channels, combo items and table items; only kMainStream is told apart, and
// every other value is shown and stored as the sub stream.
constexpr int kMainStream = 1;
constexpr int kSubStream = 2;
// Whole seconds without a leading zero, at most five digits (the bound, a day, has five).
const char* const kSecondsPattern = "[1-9][0-9]{0,4}";

// The device's shown name, or null when the data manager does not know the device.
bool DeviceName(int devId, QString* name)
{
    // Looks the device up through a DeviceRef and copies its name under the manager's lock;
    // qstrnlen stops at the buffer's size if no terminator is found. On a miss *name is left
    // untouched.
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef device(mgr->GetDevice(devId));
    if (!device)
        return false;
    mgr->Lock();
    *name = QString::fromUtf8(device->szDevName, qstrnlen(device->szDevName, sizeof device->szDevName));
    mgr->Unlock();
    return true;
}

// Same lookup as DeviceName, with the name thrown away.
bool DeviceKnown(int devId)
{
    QString unused;
    return DeviceName(devId, &unused);
}

QString StreamText(int stream)
{
    // Any value other than kMainStream gets the sub stream text.
    return stream == kMainStream ? Translate("TourTask.Main Stream") : Translate("TourTask.Sub Stream");
}

// The item has no owner until setItem hands it to the table.
QTableWidgetItem* CentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// BuildForm has to run before the connects, which need the pane window and buttons it creates.
// Saving on the pane-change signal and refilling on the active-pane signal is what lets each pane
// keep its own rows.
CTaskEditDialog::CTaskEditDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    BuildForm();
    setStyleSheet(styleSheet() + ReadSkinStyleSheet(QStringLiteral("/tourtasksheet.qss")));
    setTitle(Translate("TourTask.Task Editor"));
    connect(m_paneron, &CPaneron::sig_wndNumberChanged, this, &CTaskEditDialog::slot_wndNumberChanged);
    connect(m_paneron, &CPaneron::sig_activeWnd, this, &CTaskEditDialog::slot_updateTable);
    connect(m_paneron, &CPaneron::sig_ChangeWnd, this, &CTaskEditDialog::slot_ChangeWnd);
    connect(m_paneron, &CPaneron::sig_Activechangebefor, this, &CTaskEditDialog::slot_saveTable);
    connect(m_paneron, &CPaneron::sig_DragEvent, this, &CTaskEditDialog::slot_DragEvent);
    connect(m_btnOk, &QPushButton::clicked, this, &CTaskEditDialog::slot_btnOkclick);
    connect(m_btnCancel, &QPushButton::clicked, this, &CTaskEditDialog::slot_btnCancelclick);
}

CTaskEditDialog::~CTaskEditDialog() = default;

void CTaskEditDialog::BuildForm()
{
    // Inner form of the title dialog, sized 827 by 663.
    QWidget* central = addInnerForm(QSize(827, 663));
    auto* vertical = new QVBoxLayout(central);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);

    auto* horizontal = new QHBoxLayout;
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setContentsMargins(9, 9, 9, 9);
    horizontal->setSpacing(6);
    m_tree = new CLoginDeviceTree(central, false);
    m_tree->setObjectName(QStringLiteral("TreeWnd"));
    m_tree->setMinimumWidth(210);
    m_tree->setMaximumWidth(230);
    horizontal->addWidget(m_tree);

    auto* taskWnd = new QWidget(central);
    taskWnd->setObjectName(QStringLiteral("TaskWnd"));
    taskWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* taskLayout = new QVBoxLayout(taskWnd);
    taskLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    taskLayout->setContentsMargins(0, 0, 0, 0);
    taskLayout->setSpacing(6);

    auto* nameRow = new QWidget(taskWnd);
    nameRow->setObjectName(QStringLiteral("widget_5"));
    nameRow->setMinimumHeight(23);
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(9);
    m_labTaskName = new QLabel(Translate("TourTask.Task Name:"), nameRow);
    m_labTaskName->setObjectName(QStringLiteral("labTaskName"));
    m_lineTaskName = new QLineEdit(nameRow);
    m_lineTaskName->setObjectName(QStringLiteral("lineTaskName"));
    m_labTaskTime = new QLabel(Translate("TourTask.Task Time:"), nameRow);
    m_labTaskTime->setObjectName(QStringLiteral("labTaskTime"));
    m_lineTaskTime = new QLineEdit(nameRow);
    m_lineTaskTime->setObjectName(QStringLiteral("lineTaskTime"));
    m_lineTaskTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kSecondsPattern)), m_lineTaskTime));
    nameLayout->addWidget(m_labTaskName);
    nameLayout->addWidget(m_lineTaskName);
    nameLayout->addSpacerItem(new QSpacerItem(73, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    nameLayout->addWidget(m_labTaskTime);
    nameLayout->addWidget(m_lineTaskTime);
    nameLayout->addSpacerItem(new QSpacerItem(72, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    taskLayout->addWidget(nameRow);

    auto* videoHolder = new QWidget(taskWnd);
    videoHolder->setObjectName(QStringLiteral("widget_3"));
    videoHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* videoLayout = new QGridLayout(videoHolder);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->setSpacing(2);
    // The tour video window holds kPanes panes.
    m_paneron = new CPaneron(videoHolder, WND_TYPE_TOUR, kPanes);
    videoLayout->addWidget(m_paneron, 0, 0);
    m_paneron->SetShowWndNo(4); // pane 0 becomes active; nothing is connected yet
    taskLayout->addWidget(videoHolder, 1);

    m_table = new CPortTable(taskWnd);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setMaximumHeight(200);
    m_table->setColumnCount(kColumns);
    m_table->setHorizontalHeaderLabels({Translate("TourTask.No."), Translate("TourTask.Device Name"),
                                        Translate("TourTask.Channel No"), Translate("TourTask.Stay Time(s)"),
                                        Translate("TourTask.Stream Type"), Translate("TourTask.Operation")});
    // Pixel widths, one per column in Column order.
    const int widths[kColumns] = {90, 140, 90, 120, 140, 140};
    for (int c = 0; c < kColumns; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->showRowNumbers();
    // Stay cells are edited through TimeDelegate and stream cells through CmbStreamDelegate.
    auto* stayDelegate = new TimeDelegate(m_table);
    m_table->setItemDelegateForColumn(kColStay, stayDelegate);
    m_table->setItemDelegateForColumn(kColStream, new CmbStreamDelegate(m_table));
    taskLayout->addWidget(m_table);
    horizontal->addWidget(taskWnd, 1);
    vertical->addLayout(horizontal, 1);

    auto* buttonRow = new QWidget(central);
    buttonRow->setObjectName(QStringLiteral("widget_2222"));
    buttonRow->setMinimumHeight(30);
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setContentsMargins(11, 11, 11, 11);
    buttons->setSpacing(6);
    buttons->addSpacerItem(new QSpacerItem(626, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOk = new QPushButton(Translate("TourTask.Ok"), buttonRow);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel = new QPushButton(Translate("TourTask.Cancel"), buttonRow);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {m_btnOk, m_btnCancel}) {
        b->setMinimumSize(75, 23);
        buttons->addWidget(b);
    }
    vertical->addWidget(buttonRow);

    // The tool bar's inputs for dropped channels; each insertion lands right after the bar's first
    // item, so they are inserted last to first.
    QWidget* bar = m_paneron->ToolBar();
    m_labStayTime = new QLabel(Translate("TourTask.Stay Time(S):"), bar);
    m_labStayTime->setObjectName(QStringLiteral("labStayTime"));
    m_lineStayTime = new QLineEdit(QStringLiteral("10"), bar);
    m_lineStayTime->setObjectName(QStringLiteral("lineStayTime"));
    m_lineStayTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kSecondsPattern)), m_lineStayTime));
    m_lineStayTime->setMaximumWidth(60);
    m_labStreamType = new QLabel(Translate("TourTask.Stream Type:"), bar);
    m_labStreamType->setObjectName(QStringLiteral("labStreamType"));
    m_cmbStreamType = new QComboBox(bar);
    m_cmbStreamType->setObjectName(QStringLiteral("cmbStreamType"));
    // A transparent 1x24 icon on each combo item sets the item height through the icon size while
    // showing nothing.
    QPixmap spacer(1, 24);
    spacer.fill(Qt::transparent);
    m_cmbStreamType->setIconSize(QSize(1, 24));
    m_cmbStreamType->addItem(QIcon(spacer), Translate("TourTask.Main Stream"), kMainStream);
    m_cmbStreamType->addItem(QIcon(spacer), Translate("TourTask.Sub Stream"), kSubStream);
    // Index 1, the sub stream, is the default; slot_DragEvent maps index 0 to main and any other
    // index to sub.
    m_cmbStreamType->setCurrentIndex(1);
    for (QWidget* w : {static_cast<QWidget*>(m_cmbStreamType), static_cast<QWidget*>(m_labStreamType),
                       static_cast<QWidget*>(m_lineStayTime), static_cast<QWidget*>(m_labStayTime)})
        m_paneron->addWidget(w);
}

// A null task is stored and the form is left as it is.
void CTaskEditDialog::SetTask(XMLTask* task)
{
    m_task = task;
    if (!task)
        return;
    // The shown rows belong to the previous task: moving the active pane must not write them here.
    m_settingTask = true;
    m_table->setRowCount(0);
    m_paneron->SetShowWndNo(task->nWindows);
    m_settingTask = false;
    // Name and time are shown as stored; RefreshCounts gives every pane its channel count and
    // slot_updateTable fills the table from the active pane.
    m_lineTaskName->setText(TourTaskRules::NameText(task->strName));
    m_lineTaskTime->setText(QString::number(task->nTime));
    RefreshCounts();
    slot_updateTable();
}

// The pane must lie below both the task's window count and kMaxWindows; with nWindows 4, pane 5
// gives null.
XMLWindow* CTaskEditDialog::WindowOf(int pane) const
{
    if (!m_task || pane < 0 || pane >= m_task->nWindows || pane >= XMLTask::kMaxWindows)
        return nullptr;
    return m_task->GetWindow(pane);
}

// Applies a new split to the task; counts outside 1..kMaxWindows are ignored. An active pane left
// outside the split moves to the last pane: active 5 with count 4 makes pane 3 active.
void CTaskEditDialog::slot_wndNumberChanged(int count)
{
    if (!m_task || count > XMLTask::kMaxWindows || count < 1)
        return;
    m_task->SetWindowCount(count);
    if (m_paneron->activeWndNo() >= count)
        m_paneron->SetActiveWnd(count - 1);
    RefreshCounts();
}

// Rebuilds the table from the active pane's window; a pane with no window leaves it empty.
// RefreshView then numbers the rows.
void CTaskEditDialog::slot_updateTable()
{
    if (m_settingTask)
        return;
    m_table->setRowCount(0);
    XMLWindow* window = WindowOf(m_paneron->activeWndNo());
    if (window) {
        window->Channels().ForEach([&](const XMLChannel& channel) {
            QString name;
            // A channel of a device that is gone gets no row, so the next save drops it.
            if (!DeviceName(channel.nDevID, &name))
                return;
            AppendRow(channel.nDevID, name, channel.nChannelNo, QString::number(channel.nTimeSpan),
                      channel.nSubStream);
        });
    }
    RefreshView();
}

// Replaces the pane's channels with the table rows in table order, so row order is tour order.
// Rows missing an item or naming an unknown device are dropped; the stay text goes through
// TourTaskRules::Seconds and the ids come from each item's UserRole data.
void CTaskEditDialog::slot_saveTable(int pane)
{
    if (m_settingTask)
        return;
    XMLWindow* window = WindowOf(pane);
    if (!window)
        return;
    window->ClearChannels();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* device = m_table->item(row, kColDevice);
        const QTableWidgetItem* channel = m_table->item(row, kColChannel);
        const QTableWidgetItem* stay = m_table->item(row, kColStay);
        const QTableWidgetItem* stream = m_table->item(row, kColStream);
        if (!device || !channel || !stay || !stream)
            continue;
        const int devId = device->data(Qt::UserRole).toInt();
        if (!DeviceKnown(devId))
            continue;
        window->AddChannel(devId, channel->data(Qt::UserRole).toInt(), stream->data(Qt::UserRole).toInt(),
                           TourTaskRules::Seconds(stay->text()), 0);
    }
}

// Only channel nodes dropped on a pane that holds a window are taken, and only for a known device.
void CTaskEditDialog::slot_DragEvent(QTreeWidgetItem* item, int pane)
{
    const DraggedNode node = CDeviceTreeWidget::DraggedNodeOf(item);
    if (!node.IsChannel() || !m_task)
        return;
    // Only panes of the task's split hold a window.
    if (!WindowOf(pane))
        return;
    QString name;
    if (!DeviceName(node.devId, &name))
        return;
    // The drop pane is made active before the row is appended; the row takes the tool bar's stay
    // text and stream. It reaches the task only when the table is next saved.
    m_paneron->SetActiveWnd(pane);
    const int stream = m_cmbStreamType->currentIndex() == 0 ? kMainStream : kSubStream;
    AppendRow(node.devId, name, node.channel, m_lineStayTime->text(), stream);
    RefreshView();
    // The pane's shown count becomes the table's new row count.
    m_paneron->setTour(pane, m_table->rowCount());
}

// Saves the active pane first so the checks below see its current rows. Checks run in this order:
// empty name, empty time, time bound, name length; the first failure shows a message and keeps the
// dialog open.
void CTaskEditDialog::slot_btnOkclick()
{
    if (!m_task)
        return;
    slot_saveTable(m_paneron->activeWndNo());
    const QString name = m_lineTaskName->text();
    if (name.isEmpty()) {
        ShowMessage(TEXT_KEY("TourTask.input Task Name!"));
        return;
    }
    if (m_lineTaskTime->text().isEmpty()) {
        ShowMessage(TEXT_KEY("TourTask.input Task Time!"));
        return;
    }
    // A longer time would be stored as the bound without a word: the operator is told the limit.
    if (!TourTaskRules::TaskTimeFits(m_lineTaskTime->text())) {
        CInformation box;
        box.setText(Translate("TourTask.The task time can be %1 seconds at most!")
                        .arg(TourTaskRules::MaxTaskSeconds()));
        box.exec();
        return;
    }
    if (!TourTaskRules::TaskNameFits(name)) {
        ShowMessage(TEXT_KEY("TourTask.Task Name too long!"));
        return;
    }
    // Name and time are written into the task before the stay-time question, so they stay in the
    // task even if that question is cancelled.
    m_task->strName = TourTaskRules::FitName(name);
    m_task->nTime = TourTaskRules::Seconds(m_lineTaskTime->text());
    bool shortTime = false;
    // Stops at the first window whose stays add up past the task time: a 30 s task with stays of
    // 10, 10 and 15 gives 35 and asks.
    for (int w = 0; w < m_task->nWindows && !shortTime; ++w) {
        const XMLWindow* window = m_task->GetWindow(w);
        if (!window)
            continue;
        // A 64-bit sum, so many long stays cannot overflow it.
        qint64 sum = 0;
        window->Channels().ForEach([&](const XMLChannel& c) { sum += c.nTimeSpan; });
        shortTime = sum > m_task->nTime;
    }
    if (shortTime) {
        CInformation box;
        box.setText(
            Translate("TourTask.The task time is less than the sum of the channel time under a certain "
                      "window, which will cause certain channel rounds to fail and continue to be "
                      "saved?"));
        box.showCancel();
        // Only a result of 1 from the box goes on to accept.
        if (box.exec() != 1)
            return;
    }
    accept();
}

void CTaskEditDialog::slot_btnCancelclick()
{
    reject();
}

// Both panes must hold windows. The target becomes active, the two windows trade places in the
// task, and the counts and table are reloaded from the swapped task.
void CTaskEditDialog::slot_ChangeWnd(int source, int target)
{
    if (!WindowOf(source) || !WindowOf(target))
        return;
    m_paneron->SetActiveWnd(target);
    m_task->SwapWindows(source, target);
    RefreshCounts();
    slot_updateTable();
}

// Operation buttons are children of their row's cell widget, so the row is the one whose cell is
// the button's parent; -1 when nothing matches or no button is given.
int CTaskEditDialog::RowOfButton(QObject* button) const
{
    if (!button)
        return -1;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QWidget* cell = m_table->cellWidget(row, kColOperation);
        if (cell && button->parent() == cell)
            return row;
    }
    return -1;
}

// The first row is only selected.
void CTaskEditDialog::btnup_click()
{
    const int row = RowOfButton(sender());
    if (row < 0)
        return;
    m_table->selectRow(row);
    if (row > 0)
        MoveRow(row, row - 1);
}

// Moves the row below up one place, which moves this row down: row 2 of 5 gives MoveRow(3, 2), and
// the old row 2 ends at row 3, which is then selected. The last row is only selected.
void CTaskEditDialog::btndown_click()
{
    const int row = RowOfButton(sender());
    if (row < 0)
        return;
    m_table->selectRow(row);
    if (row + 1 < m_table->rowCount()) {
        MoveRow(row + 1, row);
        m_table->selectRow(row + 1);
    }
}

// Only the table and the pane's count change; the task changes when the table is next saved.
void CTaskEditDialog::btnDelete_click()
{
    const int row = RowOfButton(sender());
    if (row < 0)
        return;
    m_table->selectRow(row);
    m_table->removeRow(row);
    m_paneron->setTour(m_paneron->activeWndNo(), m_table->rowCount());
}

// to may equal the row count, meaning after the last row. Inserting first shifts every row at or
// below to down one, so the source is from+1 when to < from. From 3 to 1: insert at 1, take row 4,
// remove it; the row sits at 1. From 1 to 4 of 5 rows: insert at 4, take row 1, remove it; the row
// sits at 3, hence to-1.
void CTaskEditDialog::MoveRow(int from, int to)
{
    const int rows = m_table->rowCount();
    if (from == to || from < 0 || to < 0 || from >= rows || to > rows)
        return;
    m_table->insertRow(to);
    const int source = to < from ? from + 1 : from;
    // Items are taken for every column before the operation column, which holds a widget instead.
    for (int c = 0; c < kColOperation; ++c)
        m_table->setItem(to, c, m_table->takeItem(source, c));
    // The buttons find their row by their cell, so the moved row gets a cell of its own.
    m_table->setCellWidget(to, kColOperation, MakeOperationCell());
    m_table->removeRow(source);
    m_table->selectRow(to < from ? to : to - 1);
}

// Device and channel items carry their ids as UserRole data, read back by slot_saveTable, and,
// like the number cell, cannot be edited; stay and stream cells can. The channel is shown
// one-based: channel 0 reads "channel 1".
void CTaskEditDialog::AppendRow(int devId, const QString& deviceName, int channel, const QString& stay,
                                int stream)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto* number = CentredItem(QString());
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    m_table->setItem(row, kColNo, number);
    auto* device = CentredItem(deviceName);
    device->setData(Qt::UserRole, devId);
    device->setFlags(device->flags() & ~Qt::ItemIsEditable);
    m_table->setItem(row, kColDevice, device);
    auto* channelItem =
        CentredItem(Translate("TourTask.channel") + QLatin1Char(' ') + QString::number(channel + 1));
    channelItem->setData(Qt::UserRole, channel);
    channelItem->setFlags(channelItem->flags() & ~Qt::ItemIsEditable);
    m_table->setItem(row, kColChannel, channelItem);
    m_table->setItem(row, kColStay, CentredItem(stay));
    // A stored stream other than main counts as the sub stream, the tool bar's default.
    const int shownStream = stream == kMainStream ? kMainStream : kSubStream;
    auto* streamItem = CentredItem(StreamText(shownStream));
    streamItem->setData(Qt::UserRole, shownStream);
    m_table->setItem(row, kColStream, streamItem);
    m_table->setCellWidget(row, kColOperation, MakeOperationCell());
}

// Builds the centred button row of a table line; the cell has no parent until setCellWidget takes
// it. The buttons have no text, only tool tips, and each slot finds its row from the clicked
// button's parent.
QWidget* CTaskEditDialog::MakeOperationCell()
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    struct Button {
        const char* name;
        const char* tip;
        void (CTaskEditDialog::*slot)();
    };
    const Button buttons[] = {
        {"btnMoveup", TEXT_KEY("TourTask.Move up"), &CTaskEditDialog::btnup_click},
        {"btnMovedown", TEXT_KEY("TourTask.Move down"), &CTaskEditDialog::btndown_click},
        {"btnDelete", TEXT_KEY("TourTask.Delete"), &CTaskEditDialog::btnDelete_click}};
    for (const Button& b : buttons) {
        auto* button = new QPushButton(cell);
        button->setObjectName(QLatin1String(b.name));
        button->setFixedSize(18, 18);
        button->setToolTip(Translate(b.tip));
        connect(button, &QPushButton::clicked, this, b.slot);
        layout->addWidget(button);
    }
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return cell;
}

// Sets each pane's shown count from the task's window, 0 when a window is missing; panes at or
// past the window count are not reset.
void CTaskEditDialog::RefreshCounts()
{
    if (!m_task)
        return;
    for (int w = 0; w < m_task->nWindows && w < kPanes; ++w) {
        const XMLWindow* window = m_task->GetWindow(w);
        m_paneron->setTour(w, window ? window->GetChannelCount() : 0);
    }
}

// Renumbers the rows through the table and repaints its viewport.
void CTaskEditDialog::RefreshView()
{
    m_table->numberRows();
    m_table->viewport()->update();
}

// Shows the translated text of a key in a modal box and waits for it to close.
void CTaskEditDialog::ShowMessage(const char* key)
{
    CInformation box;
    box.setText(Translate(key));
    box.exec();
}
