// The device list page: construction, the table and its rows, the counters, the row buttons and the
// notices that keep the rows in step.
#include "CDevicesWidget.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include "CAppContext.h"
#include "CCheckBoxHeaderView.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CDeviceAddDialog.h"
#include "CDeviceSearchDialog.h"
#include "CIPTableWidgetItem.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CRealPlayHandle.h"
#include "CRecordIndex.h"
#include "DataNotifier.h"
#include "DeviceListRules.h"
#include "DeviceTexts.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "SkinStyleSheet.h"
#include "TableColumnFit.h"
#include "TextKey.h"
#include "UnwrittenFileNotice.h"
#include "UserRights.h"

namespace {

// Family whose Config button asks the device for its configuration instead of opening the page.
constexpr int kFamilyOwnConfig = 12;

// The add and modify dialog's size over the page.
constexpr QSize kAddDialogSize(468, 387);

// The operation cell: four square buttons in a row.
constexpr int kRowButtons = 4;
// Rows above and below the visible ones whose operation cells are made ahead of a scroll.
constexpr int kRowWidgetMarginRows = 10;
constexpr int kRowButtonSize = 18;
constexpr int kRowButtonSpacing = 10;
constexpr int kOperationWidth = kRowButtons * kRowButtonSize + (kRowButtons - 1) * kRowButtonSpacing;
// Room beside a header's text (and the operation cell's buttons).
constexpr int kHeaderPadding = 16;
// Room beside a state's icon and text, so that the centred text stays clear of the grid lines.
constexpr int kStatePadding = 8;

// Rows read by the walks that index a table's rows (RowVisitsForTests).
long long s_rowVisits = 0;

// Column widths as shares of the table's visible width.
constexpr double kColumnShares[CDevicesWidget::kColumns] = {0.10, 0.12, 0.12, 0.07, 0.07,
                                                            0.07, 0.15, 0.09, 0.10, 0.12};

QString FieldText(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The item of a cell, created centred when the cell has none.
QTableWidgetItem* CellItem(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item =
            column == CDevicesWidget::kColAddress ? new CIPTableWidgetItem(QString()) : new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, column, item);
    }
    return item;
}

QIcon StateIconOf(bool online)
{
    const CAppContext* ctx = CAppContext::GetInstance();
    return QIcon(ctx->CutPixmapColumn(ctx->strSkinPath + QStringLiteral("/Devices/OnlineState.png"), 2,
                                      online ? 0 : 1));
}

QString GroupName(int groupId, bool* exists)
{
    ORG_INFO org;
    *exists = CDataManager::GetInstance()->GetOrg(groupId, &org) == 0;
    return *exists ? FieldText(FieldString(org.szOrgName)) : QString();
}

} // namespace

CDevicesWidget::CDevicesWidget(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    const CAppContext* ctx = CAppContext::GetInstance();
    const std::pair<CIconButton*, const char*> icons[] = {{ui.btnAutoSearch, "/Devices/Search.png"},
                                                          {ui.btnAdd, "/Devices/Add.png"},
                                                          {ui.btnDelete, "/Devices/Delete.png"},
                                                          {ui.btnImport, "/Devices/Import.png"},
                                                          {ui.btnBackup, "/Devices/export.png"}};
    for (const auto& [button, icon] : icons)
        button->setIconPath(ctx->strSkinPath + QLatin1String(icon));
    ui.btnAutoSearch->setText(Translate("Device.AutoSearch"));
    ui.btnAdd->setText(Translate("Device.Add"));
    ui.btnDelete->setText(Translate("Device.Delete"));
    ui.btnImport->setText(Translate("Device.Import"));
    ui.btnBackup->setText(Translate("Device.Backup"));
    ui.AllCDevices->setText(Translate("Device.All CDevices:"));
    ui.OnlineCDevices->setText(Translate("Device.Online CDevices:"));
    ui.numAllCDevices->setText(QStringLiteral("0"));
    ui.numOnlineCDevices->setText(QStringLiteral("0"));
    ui.tabwidget->setTabText(0, Translate("Device.All Device"));

    CPortTable* table = ui.tableAll;
    table->setAlternatingRowColors(true);
    table->setHorizontalHeaderLabels({Translate("Device.No."), Translate("Device.Name"),
                                      Translate("Device.IP/Cloud ID"), Translate("Device.Device Model"),
                                      Translate("Device.Device Type"), Translate("Device.Port"),
                                      Translate("Device.MAC/SN"), Translate("Device.Group Name"),
                                      Translate("Device.Online Status"), Translate("Device.Operation")});
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_header = new CCheckBoxHeaderView(kColNumber, Qt::Horizontal, table);
    m_header->setSortIndicator(kColNumber, Qt::AscendingOrder);
    m_header->setSortIndicatorShown(true);
    m_header->setSectionsClickable(true);
    for (int column = kColName; column <= kColState; ++column)
        m_header->sortableColumns << column;
    connect(m_header, &CCheckBoxHeaderView::sig_HeardCheck, this, &CDevicesWidget::slot_HeardCheck);
    connect(m_header, &QHeaderView::sectionClicked, table, qOverload<int>(&CPortTable::sortByColumn));
    table->setHorizontalHeader(m_header);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(false);
    table->showRowNumbers();

    ResizeColumns();
    table->viewport()->installEventFilter(this);
    // Rows that come into view get their operation widgets.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScheduleRowWidgets(); });
    connect(table->model(), &QAbstractItemModel::layoutChanged, this, [this] { ScheduleRowWidgets(); });
    connect(table->model(), &QAbstractItemModel::rowsRemoved, this, [this] { ScheduleRowWidgets(); });
    // Rows that move or go leave the index of rows stale; a row appended keeps the others where they
    // were and enters the index when its device id is written.
    connect(table->model(), &QAbstractItemModel::layoutChanged, this, [this] { m_deviceRowsStale = true; });
    connect(table->model(), &QAbstractItemModel::rowsRemoved, this, [this] { m_deviceRowsStale = true; });
    connect(table->model(), &QAbstractItemModel::modelReset, this, [this] { m_deviceRowsStale = true; });
    connect(table->model(), &QAbstractItemModel::rowsInserted, this,
            [this, table](const QModelIndex&, int, int last) {
                if (last + 1 < table->rowCount())
                    m_deviceRowsStale = true;
            });
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/devicessheet.qss")));
    ui.tabwidget->removeTab(1);
    RefreshDeviceTable();

    connect(ui.btnAutoSearch, &QPushButton::clicked, this, &CDevicesWidget::btnAutoSearch_click);
    connect(ui.btnAdd, &QPushButton::clicked, this, &CDevicesWidget::btnAdd_click);
    connect(ui.btnDelete, &QPushButton::clicked, this, &CDevicesWidget::btnCheckDelete_click);
    connect(ui.btnImport, &QPushButton::clicked, this, &CDevicesWidget::btnImport_click);
    connect(ui.btnBackup, &QPushButton::clicked, this, &CDevicesWidget::btnBackup_click);
    connect(table, &QTableWidget::cellChanged, this, &CDevicesWidget::slot_setHeardCheck);
    ConnectNotifier();
}

CDevicesWidget::~CDevicesWidget() = default;

void CDevicesWidget::ConnectNotifier()
{
    // The device list is written by its saver thread: a write that fails is told here.
    UnwrittenFileNotice::ForDeviceList(this);
    DataNotifier* data = DataNotifier::Instance();
    connect(data, &DataNotifier::sig_DeviceChanged, this, &CDevicesWidget::slot_UpdateDevice);
    connect(data, &DataNotifier::sig_DeviceLoggedIn, this, &CDevicesWidget::slot_LonginDevice);
    connect(data, &DataNotifier::sig_DeviceLoggedOut, this, &CDevicesWidget::slot_LongoutDevice);
    connect(data, &DataNotifier::sig_GroupChanged, this, &CDevicesWidget::slot_EditGroupOrg);
    // The devices of a deleted group have left the data manager: their rows go with them.
    connect(data, &DataNotifier::sig_GroupRemoved, this, [this] { RefreshDeviceTable(); });
    // Announced before the store writes (removal, move) or once per device of a batch (add): the
    // rebuild runs after the current event, once.
    // During an import the page adds the rows of the devices a batch announced after the batch, not
    // one rebuild of the whole table per batch.
    connect(data, &DataNotifier::sig_DeviceAdded, this, [this](int devId) {
        if (IsImporting())
            m_importedIds.push_back(devId);
        else
            ScheduleRefresh();
    });
    connect(data, &DataNotifier::sig_DeviceRemoving, this, [this] { ScheduleRefresh(); });
    connect(data, &DataNotifier::sig_DeviceMoving, this, [this] { ScheduleRefresh(); });
}

void CDevicesWidget::ScheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshQueued)
            RefreshDeviceTable();
    });
}

// ---- The table ------------------------------------------------------------------------------------

bool CDevicesWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A new font (the skin's sheet applied at the first show) changes what the state texts need.
    if (watched == ui.tableAll->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        m_stateWidth = -1;
        ResizeColumns();
        ScheduleRowWidgets();
    }
    // Rows added while the page was hidden get their widgets when it comes back.
    if (watched == ui.tableAll->viewport() && event->type() == QEvent::Show) {
        // Shown, the table is polished by the skin's sheet: its cells are measured again.
        m_stateWidth = -1;
        ScheduleRowWidgets();
    }
    return QWidget::eventFilter(watched, event);
}

void CDevicesWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

void CDevicesWidget::ResizeColumns()
{
    // The shares fill the table's visible width; a column never gets narrower than its header's text
    // (the operation column than its buttons).
    std::vector<int> least(kColumns, 0);
    least[kColOperation] = kOperationWidth + kHeaderPadding;
    // The state column shows its longest text whole ("Offline(Wrong password)").
    least[kColState] = StateColumnWidth();
    FitTableColumns(ui.tableAll, std::vector<double>(std::begin(kColumnShares), std::end(kColumnShares)),
                    ui.widgetDevice->width(), least);
}

void CDevicesWidget::ClearDeviceTable()
{
    if (ui.tableAll->rowCount() > 0) {
        ui.tableAll->clearContents();
        ui.tableAll->setRowCount(0);
    }
    m_deviceRows.clear();
    m_deviceRowsStale = false;
    m_onlineRows = 0;
    m_stateWidth = -1;
    ui.numAllCDevices->setText(QString::number(ui.tableAll->rowCount()));
}

void CDevicesWidget::RefreshDeviceTable()
{
    m_refreshQueued = false;
    CPortTable* table = ui.tableAll;
    // One header update after the rebuild instead of one per cell.
    const bool blocked = table->blockSignals(true);
    ClearDeviceTable();
    CDataManager* mgr = CDataManager::GetInstance();
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        DeviceRef device(d);
        bool groupExists = false;
        mgr->Lock();
        const DEVICE_INFO copy = *device;
        mgr->Unlock();
        const QString groupName = GroupName(copy.nOrgID, &groupExists);
        if (groupExists)
            InsertDeviceRow(table->rowCount(), copy, groupName);
        d = mgr->GetNextDevice(copy.nDevID);
    }
    table->blockSignals(blocked);
    ui.numAllCDevices->setText(QString::number(table->rowCount()));
    UpdateOnlineCounter();
    ResizeColumns();
    slot_setHeardCheck(0, kColNumber);
}

void CDevicesWidget::AppendAddedRows()
{
    std::vector<int> ids;
    ids.swap(m_importedIds);
    CPortTable* table = ui.tableAll;
    const bool blocked = table->blockSignals(true);
    CDataManager* mgr = CDataManager::GetInstance();
    for (const int id : ids) {
        DeviceRef device(mgr->GetDevice(id));
        // A device the table shows already (a rebuild came first) keeps its row.
        if (!device || FindDeviceRow(id) >= 0)
            continue;
        mgr->Lock();
        const DEVICE_INFO copy = *device;
        mgr->Unlock();
        bool groupExists = false;
        const QString groupName = GroupName(copy.nOrgID, &groupExists);
        if (groupExists)
            InsertDeviceRow(table->rowCount(), copy, groupName);
        CRecordIndex::PostOperationLog(DeviceLogText(DeviceLogAction::Add, copy));
    }
    table->blockSignals(blocked);
    ui.numAllCDevices->setText(QString::number(table->rowCount()));
    UpdateOnlineCounter();
    ResizeColumns();
    slot_setHeardCheck(0, kColNumber);
}

void CDevicesWidget::InsertDeviceRow(int row, const DEVICE_INFO& device, const QString& groupName)
{
    CPortTable* table = ui.tableAll;
    table->insertRow(row);
    QTableWidgetItem* number = CellItem(table, row, kColNumber);
    number->setText(QString::number(row + 1));
    number->setCheckState(Qt::Unchecked);
    FillDeviceRow(row, device, groupName);
    FitStateCell(row);
    ScheduleRowWidgets();
}

QWidget* CDevicesWidget::EnsureRowWidget(int row) const
{
    CPortTable* table = ui.tableAll;
    if (row < 0 || row >= table->rowCount())
        return nullptr;
    if (QWidget* operation = table->cellWidget(row, kColOperation))
        return operation;
    auto* operation = new QWidget;
    operation->setObjectName(QStringLiteral("wndOperation"));
    auto* layout = new QHBoxLayout(operation);
    layout->setSpacing(kRowButtonSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> buttons[kRowButtons] = {
        {"btnModify", TEXT_KEY("Device.Modify")},
        {"btnConfig", TEXT_KEY("Device.Go to device config")},
        {"btnLogin", TEXT_KEY("Device.Login")},
        {"btndelete", TEXT_KEY("Device.Delete")}};
    QPushButton* made[kRowButtons] = {};
    for (int i = 0; i < kRowButtons; ++i) {
        auto* button = new QPushButton(operation);
        button->setObjectName(QLatin1String(buttons[i].first));
        button->setFixedSize(kRowButtonSize, kRowButtonSize);
        button->setToolTip(Translate(buttons[i].second));
        layout->addWidget(button);
        made[i] = button;
    }
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QPushButton* config = made[1];
    QPushButton* login = made[2];
    login->setCheckable(true);
    config->setVisible(UserRights::HasMenuRight(MenuRights::kDevicesCfg));
    const bool online = RowOnline(row);
    config->setEnabled(online);
    login->setChecked(online);
    login->setToolTip(Translate(online ? "Device.LogOut" : "Device.Login"));
    auto* self = const_cast<CDevicesWidget*>(this);
    connect(made[0], &QPushButton::clicked, self, &CDevicesWidget::btnModify_click);
    connect(config, &QPushButton::clicked, self, &CDevicesWidget::btnConfig_click);
    connect(login, &QPushButton::clicked, self, &CDevicesWidget::btnLogInOrOut_click);
    connect(made[3], &QPushButton::clicked, self, &CDevicesWidget::btnDelete_click);
    table->setCellWidget(row, kColOperation, operation);
    return operation;
}

void CDevicesWidget::ScheduleRowWidgets()
{
    if (m_rowWidgetsQueued)
        return;
    m_rowWidgetsQueued = true;
    QTimer::singleShot(0, this, [this] { MakeShownRowWidgets(); });
}

void CDevicesWidget::MakeShownRowWidgets()
{
    m_rowWidgetsQueued = false;
    CPortTable* table = ui.tableAll;
    const int rows = table->rowCount();
    // A hidden table makes its rows' widgets when it is shown (its viewport's resize).
    if (rows == 0 || !table->isVisible())
        return;
    int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    if (first < 0)
        return;
    if (last < 0)
        last = rows - 1;
    // A few rows beyond each edge, so that a scroll by a step finds its buttons made.
    first = std::max(0, first - kRowWidgetMarginRows);
    last = std::min(rows - 1, last + kRowWidgetMarginRows);
    for (int row = first; row <= last; ++row)
        EnsureRowWidget(row);
}

const QIcon& CDevicesWidget::StateIcon(bool online)
{
    // Made once and shared by every row: a picture per row would cost a copy of it per device.
    QIcon& icon = m_stateIcons[online ? 0 : 1];
    if (icon.isNull())
        icon = StateIconOf(online);
    return icon;
}

bool CDevicesWidget::RowOnline(int row) const
{
    const QTableWidgetItem* state = ui.tableAll->item(row, kColState);
    return state && state->data(Qt::UserRole).toBool();
}

void CDevicesWidget::FillDeviceRow(int row, const DEVICE_INFO& device, const QString& groupName)
{
    CPortTable* table = ui.tableAll;
    QTableWidgetItem* name = CellItem(table, row, kColName);
    name->setText(DeviceDisplayName(device));
    name->setData(Qt::UserRole, device.nDevID);
    if (!m_deviceRowsStale)
        m_deviceRows[device.nDevID] = row;
    CellItem(table, row, kColAddress)->setText(FieldText(FieldString(device.szDevIP)));
    CellItem(table, row, kColModel)->setText(DeviceFamilyText(device.devcFac));
    CellItem(table, row, kColType)->setText(Translate(DeviceTypeKey(device.devcType)));
    // A number, so that the column sorts by value.
    CellItem(table, row, kColPort)->setData(Qt::DisplayRole, device.dwPort);
    CellItem(table, row, kColMac)->setText(FieldText(FieldString(device.szMac)));
    QTableWidgetItem* group = CellItem(table, row, kColGroup);
    group->setText(groupName);
    group->setData(Qt::UserRole, device.nOrgID);
    const bool loggedIn = device.lLoginHandle != 0;
    const DeviceStateText state = DeviceLoginStateText(device.nLoginState, loggedIn);
    SetStateCell(row, Translate(state.key), state.online);
    SetRowOnlineFlag(row, loggedIn);
    if (QPushButton* config = MadeRowButton(row, "btnConfig"))
        config->setEnabled(loggedIn);
    if (QPushButton* login = MadeRowButton(row, "btnLogin")) {
        login->setChecked(loggedIn);
        login->setToolTip(Translate(loggedIn ? "Device.LogOut" : "Device.Login"));
    }
}

void CDevicesWidget::SetRowOnline(int row, bool online)
{
    if (QPushButton* config = MadeRowButton(row, "btnConfig"))
        config->setEnabled(online);
    SetStateCell(row, Translate(online ? "Device.Online" : "Device.Offline"), online);
    SetRowOnlineFlag(row, online);
    if (QPushButton* login = MadeRowButton(row, "btnLogin")) {
        login->setChecked(online);
        login->setToolTip(Translate(online ? "Device.LogOut" : "Device.Login"));
    }
    UpdateOnlineCounter();
    if (FitStateCell(row))
        ResizeColumns();
}

void CDevicesWidget::SetRowOnlineFlag(int row, bool online)
{
    QTableWidgetItem* state = CellItem(ui.tableAll, row, kColState);
    const bool was = state->data(Qt::UserRole).toBool();
    state->setData(Qt::UserRole, online);
    if (was != online)
        m_onlineRows += online ? 1 : -1;
}

void CDevicesWidget::SetStateCell(int row, const QString& text, bool online)
{
    QTableWidgetItem* state = CellItem(ui.tableAll, row, kColState);
    state->setText(text);
    // The whole reason of an offline state, also where the column cannot show all of it.
    state->setToolTip(text);
    state->setIcon(StateIcon(online));
}

int CDevicesWidget::StateColumnWidth()
{
    if (ui.tableAll->rowCount() == 0)
        return 0;
    // The view's own measure of its cells (font, icon and the skin's padding as they are drawn).
    const QAbstractItemView* view = ui.tableAll;
    if (m_stateWidth < 0)
        m_stateWidth = view->sizeHintForColumn(kColState) + kStatePadding;
    return m_stateWidth;
}

bool CDevicesWidget::FitStateCell(int row)
{
    if (m_stateWidth < 0)
        return true; // measured over the column at the next resize
    const QAbstractItemView* view = ui.tableAll;
    // As the column's measure counts a cell: its size hint and the grid line.
    const int need = view->sizeHintForIndex(ui.tableAll->model()->index(row, kColState)).width() +
                     (ui.tableAll->showGrid() ? 1 : 0) + kStatePadding;
    if (need <= m_stateWidth)
        return false;
    m_stateWidth = need;
    return true;
}

QPushButton* CDevicesWidget::RowButton(int row, const char* objectName) const
{
    QWidget* operation = EnsureRowWidget(row);
    return operation ? operation->findChild<QPushButton*>(QLatin1String(objectName)) : nullptr;
}

QPushButton* CDevicesWidget::MadeRowButton(int row, const char* objectName) const
{
    QWidget* operation = ui.tableAll->cellWidget(row, kColOperation);
    return operation ? operation->findChild<QPushButton*>(QLatin1String(objectName)) : nullptr;
}

int CDevicesWidget::FindDeviceRow(long devId) const
{
    if (devId == 0)
        return -1;
    // A second try after a row was found elsewhere than the index said (rows moved unannounced).
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_deviceRowsStale)
            IndexRows();
        const auto found = m_deviceRows.find(int(devId));
        if (found == m_deviceRows.end())
            return -1;
        if (RowDeviceId(found->second) == devId)
            return found->second;
        m_deviceRowsStale = true;
    }
    return -1;
}

void CDevicesWidget::IndexRows() const
{
    m_deviceRows.clear();
    const int rows = ui.tableAll->rowCount();
    m_deviceRows.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        // The first row of a device id, should a device show twice.
        if (const int id = RowDeviceId(row))
            m_deviceRows.emplace(id, row);
    }
    s_rowVisits += rows;
    m_deviceRowsStale = false;
}

long long CDevicesWidget::RowVisitsForTests()
{
    return s_rowVisits;
}

int CDevicesWidget::RowDeviceId(int row) const
{
    const QTableWidgetItem* cell = ui.tableAll->item(row, kColName);
    return cell ? cell->data(Qt::UserRole).toInt() : 0;
}

int CDevicesWidget::CountOnlineRows() const
{
    return m_onlineRows;
}

void CDevicesWidget::UpdateOnlineCounter()
{
    ui.numOnlineCDevices->setText(QString::number(CountOnlineRows()));
}

// ---- Notices ----------------------------------------------------------------------------------------

void CDevicesWidget::slot_UpdateDevice(long devId)
{
    CDataManager* mgr = CDataManager::GetInstance();
    if (DeviceRef device{mgr->GetDevice(static_cast<int>(devId))}) {
        const int row = FindDeviceRow(devId);
        if (row >= 0) {
            mgr->Lock();
            const DEVICE_INFO copy = *device;
            mgr->Unlock();
            bool groupExists = false;
            FillDeviceRow(row, copy, GroupName(copy.nOrgID, &groupExists));
            FitStateCell(row);
        }
    }
    UpdateOnlineCounter();
    ResizeColumns();
}

void CDevicesWidget::slot_LonginDevice(long devId)
{
    const int row = FindDeviceRow(devId);
    if (row >= 0)
        SetRowOnline(row, true);
}

void CDevicesWidget::slot_LongoutDevice(long devId, long /*groupId*/)
{
    const int row = FindDeviceRow(devId);
    if (row >= 0)
        SetRowOnline(row, false);
}

void CDevicesWidget::slot_EditGroupOrg(long /*groupId*/)
{
    RefreshDeviceTable();
}

// ---- Tick boxes -------------------------------------------------------------------------------------

void CDevicesWidget::slot_setHeardCheck(int /*row*/, int column)
{
    if (column == kColNumber)
        ui.tableAll->syncHeaderCheck();
}

void CDevicesWidget::slot_HeardCheck(bool checked)
{
    ui.tableAll->slot_setAllChecked(checked);
}

// ---- Row buttons ------------------------------------------------------------------------------------

int CDevicesWidget::SenderRow()
{
    int row = -1;
    if (const auto* button = qobject_cast<const QWidget*>(sender())) {
        // The row whose operation widget holds the button, wherever sorting put it.
        const QWidget* operation = button->parentWidget();
        for (int r = 0; r < ui.tableAll->rowCount() && row < 0; ++r)
            if (operation && ui.tableAll->cellWidget(r, kColOperation) == operation)
                row = r;
    } else {
        row = ui.tableAll->currentRow();
    }
    if (row >= 0)
        ui.tableAll->selectRow(row);
    return row;
}

void CDevicesWidget::btnLogInOrOut_click()
{
    const int row = SenderRow();
    // Only the login notices change the button: the click's own toggle is taken back.
    if (auto* button = qobject_cast<QPushButton*>(sender()))
        button->setChecked(!button->isChecked());
    if (row < 0)
        return;
    const int devId = RowDeviceId(row);
    QPushButton* login = RowButton(row, "btnLogin");
    if (devId == 0 || !login)
        return;
    if (login->isChecked())
        CRealPlayHandle::GetInstance()->LogoutDevice(devId);
    else
        CRealPlayHandle::GetInstance()->LoginDevice(devId);
}

void CDevicesWidget::btnConfig_click()
{
    const int row = SenderRow();
    if (row < 0)
        return;
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef device(mgr->GetDevice(RowDeviceId(row)));
    if (!device)
        return;
    setCursor(Qt::WaitCursor);
    mgr->Lock();
    const int devId = device->nDevID;
    const int family = device->devcFac;
    mgr->Unlock();
    if (family == kFamilyOwnConfig)
        CConfigureHandle::GetInstance()->GetDevConfig(devId, 0, 0, 0, nullptr, 0);
    else if (IMainFrame* frame = LogicPort<IMainFrame>::Get())
        frame->ShowRemoteConfigure(devId);
    setCursor(Qt::ArrowCursor);
}

void CDevicesWidget::btnModify_click()
{
    const int row = SenderRow();
    if (row < 0)
        return;
    CDataManager* data = CDataManager::GetInstance();
    DeviceRef stored(data->GetDevice(RowDeviceId(row)));
    if (!stored)
        return;
    DEVICE_INFO device;
    data->Lock();
    device = *stored;
    data->Unlock();
    stored.reset();
    // A stored change reaches the row through the data notifier.
    CDeviceAddDialog dialog(this);
    dialog.InitDialog(0, &device);
    dialog.resize(kAddDialogSize);
    dialog.exec();
}

void CDevicesWidget::btnAdd_click()
{
    // The table follows each device added through the data notifier.
    CDeviceAddDialog dialog(this);
    dialog.InitDialog(0, nullptr);
    dialog.resize(kAddDialogSize);
    dialog.exec();
}

void CDevicesWidget::btnAutoSearch_click()
{
    CDeviceSearchDialog* dialog = CDeviceSearchDialog::Open(this);
    connect(dialog, &CDeviceSearchDialog::sig_devicesAdded, this, &CDevicesWidget::RefreshDeviceTable);
}

void CDevicesWidget::btnDelete_click()
{
    const int row = SenderRow();
    if (row < 0)
        return;
    CInformation box(this);
    box.setText(Translate("Device.Are you sure to delete the device?"));
    box.showCancel();
    if (box.exec() == 1)
        DeleteRow(row);
    RefreshDeviceTable();
}

void CDevicesWidget::btnCheckDelete_click()
{
    QList<int> rows;
    for (int row = ui.tableAll->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem* tick = ui.tableAll->item(row, kColNumber);
        if (tick && ui.tableAll->item(row, kColName) && tick->checkState() == Qt::Checked)
            rows << row;
    }
    for (int row : rows)
        DeleteRow(row);
    RefreshDeviceTable();
}

void CDevicesWidget::DeleteRow(int row)
{
    if (!ui.tableAll->item(row, kColName))
        return;
    IMainFrame* frame = LogicPort<IMainFrame>::Get();
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef device(mgr->GetDevice(RowDeviceId(row)));
    if (!device || !frame)
        return;
    mgr->Lock();
    const DEVICE_INFO copy = *device;
    mgr->Unlock();
    device.reset();
    CRecordIndex::PostOperationLog(DeviceLogText(DeviceLogAction::Delete, copy));
    frame->DelDevice(copy);
}

void CDevicesWidget::ShowMessage(const QString& text, bool succeeded)
{
    CInformation box(this);
    box.setText(text);
    if (succeeded)
        box.setIcon(CInformation::Icon::Information);
    box.exec();
}
