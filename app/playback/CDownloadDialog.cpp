/*
 * Keeps a two-tab download list, Exporting and Exported, whose rows are tied to owned DownloadItem
 * records through an id stored in each name cell. A timer calls Pump every kPumpMs: Pump snapshots
 * each Exporting row under m_lock, lets DownloadRules::PlanPump choose playing marks and at most
 * one row to start, and StartItem hands that row to m_downloader. Only one download runs at a
 * time, recorded by m_busy and m_currentRow. Progress reports reach slot_DownLoadPose through a
 * signal, and the end of a stream goes to BeginFinish. BeginFinish passes the files to the
 * DownloadFinisher, and Finished moves the row to Exported; any failure goes through FailRow.
 */
#include "CDownloadDialog.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CCheckBoxHeaderView.h"
#include "CDataManager.h"
#include "CHintDialog.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPortTable.h"
#include "DeviceLoginRules.h"
#include "DownloadRules.h"
#include "PlayRecords.h"
#include "TextKey.h"

// Shared by every dialog, so ids only grow and start at 1; IdOfRow's 0 for a row without a name
// cell therefore never finds an item.
int CDownloadDialog::s_nextId = 0;

namespace {

// The status cell keeps a failure's reason under this role, apart from its shown text, so
// FailureOfRow can return it.
constexpr int kFailureRole = Qt::UserRole + 4;
constexpr int kCellSlackPx = 6;                // room beside a cell's text, so that it never touches the grid
constexpr int kRowSlackPx = 10;                // a row's height beyond its two lines of text
constexpr int kHeaderBoxPx = 36;               // the header's check box and its gaps left of the first label
constexpr int kOperationPx = 2 * 18 + 10 + 12; // two row buttons, their gap and the cell's margins
constexpr double kNameShare = 0.2;             // the name column's most, beyond which a name wraps

// Toolbar buttons are CIconButton, which is what lets the constructor cast them to set skin icons;
// the text is translated once, at creation.
QPushButton* ToolButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new CIconButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Translate(key));
    button->setFixedHeight(23);
    button->setMinimumWidth(75);
    return button;
}

// Row buttons are found again by object name (the member RowButton, findChild), so the names given
// here are the ones later lookups must use. With NoFocus, clicking one does not take keyboard
// focus.
QPushButton* RowButton(QWidget* parent, const char* name, const char* tipKey)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(18, 18);
    button->setToolTip(Translate(tipKey));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Reparents the buttons into a fresh cell; the expanding spacer after them pushes them to the
// left. RowOfButton finds a button's row through this cell, its parent, so the buttons must stay
// direct children of it.
QWidget* OperationCell(const std::vector<QPushButton*>& buttons)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("wndOperation"));
    auto* row = new QHBoxLayout(cell);
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : buttons) {
        button->setParent(cell);
        row->addWidget(button);
    }
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return cell;
}

QTableWidgetItem* CopyItem(const QTableWidgetItem* item)
{
    // An empty item stands in for a missing source cell, so every copied column gets an item.
    return item ? item->clone() : new QTableWidgetItem;
}

} // namespace

CDownloadDialog::CDownloadDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setTitle(Translate("PlayBack.Download list"));
    QWidget* form = addInnerForm(QSize(600, 400));
    form->setObjectName(QStringLiteral("CDownloadDialogClass"));
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);

    m_tabs = new QTabWidget(form);
    m_tabs->setObjectName(QStringLiteral("Expordetab"));
    outer->addWidget(m_tabs);

    auto* exporting = new QWidget;
    exporting->setObjectName(QStringLiteral("Exportingpage"));
    auto* exportingLayout = new QVBoxLayout(exporting);
    auto* tools1 = new QHBoxLayout;
    m_btnPause1 = ToolButton(exporting, "btnPause_1", TEXT_KEY("PlayBack.Pause"));
    m_btnStart1 = ToolButton(exporting, "btnStart_1", TEXT_KEY("PlayBack.Start"));
    m_btnDelete1 = ToolButton(exporting, "btndelete_1", TEXT_KEY("PlayBack.Delete"));
    tools1->addWidget(m_btnPause1);
    tools1->addWidget(m_btnStart1);
    tools1->addWidget(m_btnDelete1);
    tools1->addStretch();
    exportingLayout->addLayout(tools1);
    m_tableExporting = MakeTable(exporting, "tablefile_1", &m_headerExporting);
    exportingLayout->addWidget(m_tableExporting);
    // Exporting is added first, as tab index 0, which CurrentTable takes to mean the Exporting
    // table.
    m_tabs->addTab(exporting, Translate("PlayBack.Exporting"));

    auto* exported = new QWidget;
    exported->setObjectName(QStringLiteral("tab_2"));
    auto* exportedLayout = new QVBoxLayout(exported);
    auto* tools2 = new QHBoxLayout;
    m_btnDelete2 = ToolButton(exported, "btndelete_2", TEXT_KEY("PlayBack.Delete"));
    tools2->addWidget(m_btnDelete2);
    tools2->addStretch();
    exportedLayout->addLayout(tools2);
    m_tableExported = MakeTable(exported, "tablefile_2", &m_headerExported);
    exportedLayout->addWidget(m_tableExported);
    m_tabs->addTab(exported, Translate("PlayBack.Exported"));

    const CAppContext* context = CAppContext::GetInstance();
    // Icons are set for skin type 1 only; the casts hold because ToolButton always creates a
    // CIconButton.
    if (context->nSkinType == 1) {
        const QString skin = context->strSkinPath;
        static_cast<CIconButton*>(m_btnPause1)
            ->setIconPath(skin + QStringLiteral("/Playback/ToolbarDownloadPause.png"));
        static_cast<CIconButton*>(m_btnStart1)
            ->setIconPath(skin + QStringLiteral("/Playback/ToolbarDownLoad.png"));
        static_cast<CIconButton*>(m_btnDelete1)
            ->setIconPath(skin + QStringLiteral("/Playback/ListDelete.png"));
        static_cast<CIconButton*>(m_btnDelete2)
            ->setIconPath(skin + QStringLiteral("/Playback/ListDelete.png"));
    }

    connect(m_btnPause1, &QPushButton::clicked, this, &CDownloadDialog::btnPause1_click);
    connect(m_btnStart1, &QPushButton::clicked, this, &CDownloadDialog::btnStart1_click);
    connect(m_btnDelete1, &QPushButton::clicked, this, &CDownloadDialog::btnDelete1_click);
    // Both tabs' Delete buttons share one handler, which picks its table from the current tab.
    connect(m_btnDelete2, &QPushButton::clicked, this, &CDownloadDialog::btnDelete1_click);
    // Progress reports enter through SetDownLoadPose and reach slot_DownLoadPose by this signal;
    // Pump's playing marks reach slot_playing the same way.
    connect(this, &CDownloadDialog::sig_downLoadPose, this, &CDownloadDialog::slot_DownLoadPose);
    connect(this, &CDownloadDialog::sig_playing, this, &CDownloadDialog::slot_playing);

    // The default downloader calls the playback handle; SetDownloader replaces the whole set.
    // StartItem keeps the request's nPlayNo after start as the row's download number, and stop
    // takes that number back.
    m_downloader.start = [](Series_Play_Info_t* info, const QString& path) {
        return CPlaybackHandle::GetInstance()->DownloadByFile(info, path);
    };
    m_downloader.stop = [](int number) { return CPlaybackHandle::GetInstance()->StopDownloadByFile(number); };

    // Finished returns true only for a successful conversion; a failed one is shown in its row by
    // FailRow and gives no notice.
    m_finisher = std::make_unique<DownloadFinisher>(this, [this](const DownloadFinisher::Result& result) {
        if (!Finished(result))
            return;
        // Downloads that finish one after another give one notice that says how many.
        CHintDialog::Notify(this, Translate("PlayBack.Download successful!"), 0,
                            Translate("PlayBack.%1 downloads successful!"));
    });
    // The program's pages may outlive its event loop: the finishing thread stops with the loop, so that
    // no conversion runs on while the program ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_finisher.reset(); });

    // The timer is the only caller of PumpQueue, so a waiting row starts at most one interval
    // after the queue frees.
    m_timer = new QTimer(this);
    m_timer->setInterval(kPumpMs);
    // Every tick, also while a download runs: the rows' "playing" marks follow the playback windows.
    connect(m_timer, &QTimer::timeout, this, &CDownloadDialog::PumpQueue);
    m_timer->start();
}

CDownloadDialog::~CDownloadDialog()
{
    // First, while every field the results would touch still lives.
    m_finisher.reset();
    RemoveAllItems();
}

void CDownloadDialog::SetDownloader(Downloader downloader)
{
    m_downloader = std::move(downloader);
}

// header is an out parameter that receives the table's check-box header. The header's check
// toggles every row through slot_setAllChecked, and each name-cell change resyncs the header
// through slot_setHeardCheck.
CPortTable* CDownloadDialog::MakeTable(QWidget* parent, const char* name, CCheckBoxHeaderView** header)
{
    auto* table = new CPortTable(parent);
    table->setObjectName(QString::fromLatin1(name));
    *header = new CCheckBoxHeaderView(kColName, Qt::Horizontal, table);
    table->setHorizontalHeader(*header);
    table->setColumnCount(kColumns);
    const char* const keys[kColumns] = {TEXT_KEY("PlayBack.All"),        TEXT_KEY("PlayBack.Start Time"),
                                        TEXT_KEY("PlayBack.Finsh Time"), TEXT_KEY("PlayBack.Size(KB)"),
                                        TEXT_KEY("PlayBack.Status"),     TEXT_KEY("PlayBack.Operation")};
    QStringList labels;
    for (const char* key : keys)
        labels << Translate(key);
    table->setHorizontalHeaderLabels(labels);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column starts narrow; FitColumns sets every column once the table has a width.
    table->setColumnWidth(kColName, 25);
    // Every row holds two lines of text: a long status, or a name or time wrapped in a narrow column.
    table->setWordWrap(true);
    // Row height follows the font: a line spacing of 16 px gives 2 × 16 + 10 = 42 px. AddRow
    // derives the progress bar's inset from this value.
    table->verticalHeader()->setDefaultSectionSize(2 * table->fontMetrics().lineSpacing() + kRowSlackPx);
    // The dialog watches the table's events so that a resize refits its columns (eventFilter).
    table->installEventFilter(this);
    connect(*header, &CCheckBoxHeaderView::sig_HeardCheck, table, &CPortTable::slot_setAllChecked);
    connect(table, &QTableWidget::cellChanged, this, &CDownloadDialog::slot_setHeardCheck);
    return table;
}

// ---- Items -------------------------------------------------------------------------------------------

int CDownloadDialog::RegisterItem(DownloadItem* item)
{
    // Takes ownership: the map holds the item in a unique pointer, so RemoveItem and
    // RemoveAllItems delete it.
    const int id = ++s_nextId;
    m_items[id].reset(item);
    return id;
}

DownloadItem* CDownloadDialog::FindItem(int id) const
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}

void CDownloadDialog::RemoveItem(int id)
{
    m_items.erase(id);
}

void CDownloadDialog::RemoveAllItems()
{
    m_items.clear();
}

int CDownloadDialog::IdOfRow(const CPortTable* table, int row) const
{
    const QTableWidgetItem* cell = table->item(row, kColName);
    // 0 when the row has no name cell, which FindItem turns into null.
    return cell ? cell->data(kItemIdRole).toInt() : 0;
}

const DownloadItem* CDownloadDialog::ItemOfRow(int row) const
{
    // -1 stands for the running row, m_currentRow, which is itself -1 when nothing runs and then
    // gives null.
    if (row == -1)
        row = m_currentRow;
    if (row < 0 || row >= m_tableExporting->rowCount())
        return nullptr;
    return FindItem(IdOfRow(m_tableExporting, row));
}

QString CDownloadDialog::FailureOfRow(int row) const
{
    const QTableWidgetItem* status = m_tableExporting->item(row, kColStatus);
    return status ? status->data(kFailureRole).toString() : QString();
}

void CDownloadDialog::ShowBar(int row, bool shown)
{
    if (QProgressBar* bar = ProgressBarOfRow(row))
        bar->setVisible(shown);
}

bool CDownloadDialog::BarShown(int row) const
{
    const QProgressBar* bar = ProgressBarOfRow(row);
    return bar && !bar->isHidden();
}

QProgressBar* CDownloadDialog::ProgressBarOfRow(int row) const
{
    QWidget* cell = m_tableExporting->cellWidget(row, kColStatus);
    // The bar lives inside the status cell widget AddRow makes; a row without that widget has no
    // bar.
    return cell ? cell->findChild<QProgressBar*>() : nullptr;
}

QPushButton* CDownloadDialog::RowButton(CPortTable* table, int row, const char* name) const
{
    QWidget* cell = table->cellWidget(row, kColOperation);
    return cell ? cell->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

int CDownloadDialog::RowOfId(int id) const
{
    // Searches the Exporting table only; returns the first row whose name cell holds id, or -1.
    for (int row = 0; row < m_tableExporting->rowCount(); ++row)
        if (IdOfRow(m_tableExporting, row) == id)
            return row;
    return -1;
}

int CDownloadDialog::RowOfNumber(int number) const
{
    // Matches the download number the downloader gave at start; returns the first such row or -1.
    for (int row = 0; row < m_tableExporting->rowCount(); ++row) {
        const DownloadItem* item = FindItem(IdOfRow(m_tableExporting, row));
        if (item && item->nDownloadNo == number)
            return row;
    }
    return -1;
}

// ---- Called by the page ------------------------------------------------------------------------------

bool CDownloadDialog::AddDownload(DownloadItem* item)
{
    // A null item counts as added. On false the item was folded into an existing row and deleted
    // here; on true the dialog owns it. Either way the caller must not use the pointer afterwards.
    if (!item)
        return true;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The same file queued again while its row is in the Exporting list is folded into that row: one
    // file is never fetched twice at once. A row that was paused or failed waits again, as Start does.
    for (int row = 0; row < m_tableExporting->rowCount(); ++row) {
        const DownloadItem* queued = FindItem(IdOfRow(m_tableExporting, row));
        if (!queued || !DownloadRules::SameFile(*queued, *item))
            continue;
        delete item;
        if (queued->state == DOWNLOAD_PAUSED || queued->state == DOWNLOAD_FAILED) {
            if (QPushButton* pause = RowButton(m_tableExporting, row, "btnPause"))
                pause->setChecked(false);
            SetPaused(false, row);
        }
        m_tableExporting->selectRow(row);
        return false;
    }
    // An item whose device is unknown, or that has no files, is registered but gets no row.
    const int id = RegisterItem(item);
    DeviceRef dev(CDataManager::GetInstance()->GetDevice(item->nDevId));
    if (dev && !item->files.empty())
        AddRow(id, *item);
    return true;
}

void CDownloadDialog::SetDownLoadPose(unsigned long number, int value)
{
    // Only emits; the work, and the taking of m_lock, happen in slot_DownLoadPose.
    emit sig_downLoadPose(number, value);
}

void CDownloadDialog::FlushDownLoadStatus(unsigned long number, int code, const QString& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const DownloadItem* running = ItemOfRow(-1);
    // DownloadRules::StatusFails decides, from the code, the busy flag and the running download's
    // number (0 when nothing runs), whether the report is a failure to act on.
    if (!DownloadRules::StatusFails(code, m_busy, running ? running->nDownloadNo : 0, number))
        return;
    const int row = RowOfNumber(int(number));
    if (row < 0)
        return;
    DownloadItem* item = FindItem(IdOfRow(m_tableExporting, row));
    // Only a download that runs can fail: a late report of one paused or deleted changes nothing.
    if (!item || item->state != DOWNLOAD_RUNNING)
        return;
    // A refusal, or a report without text, gets the generic "could not start" reason instead of
    // the device's text.
    const QString reason = text.isEmpty() || code == DownloadRules::kStatusRefused
                               ? Translate("PlayBack.The download could not start")
                               : text;
    FailRow(row, item, reason);
}

// ---- Rows --------------------------------------------------------------------------------------------

void CDownloadDialog::AddRow(int id, const DownloadItem& item)
{
    // The device's name is shown, or its IP when the name is empty, read under the data manager's
    // lock.
    QString deviceText;
    {
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef dev(mgr->GetDevice(item.nDevId));
        if (dev) {
            mgr->Lock();
            deviceText =
                dev->szDevName[0]
                    ? QString::fromUtf8(dev->szDevName, int(strnlen(dev->szDevName, sizeof dev->szDevName)))
                    : QString::fromUtf8(dev->szDevIP, int(strnlen(dev->szDevIP, sizeof dev->szDevIP)));
            mgr->Unlock();
        }
    }
    // Only the first file's times and size are shown; AddDownload adds a row only when files is
    // not empty.
    const VG_Record_File_Info& file = item.files.front();
    CPortTable* table = m_tableExporting;
    // Signals stay blocked while the cells are filled, so cellChanged does not run
    // slot_setHeardCheck for each new item; syncHeaderCheck at the end does it once.
    const QSignalBlocker blocker(table);
    const int row = table->rowCount();
    table->insertRow(row);

    // The name shows the device and the channel counted from 1: channel 0 of a device named Gate
    // reads "Gate:1". The id under kItemIdRole ties the row to its DownloadItem.
    auto* name = new QTableWidgetItem(QStringLiteral("%1:%2").arg(deviceText).arg(item.nChannel + 1));
    name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
    name->setCheckState(Qt::Unchecked);
    name->setData(kItemIdRole, id);
    table->setItem(row, kColName, name);
    table->setItem(row, kColStart, new QTableWidgetItem(DownloadRules::TimeCellText(time_t(file.tStart))));
    table->setItem(row, kColEnd, new QTableWidgetItem(DownloadRules::TimeCellText(time_t(file.tEnd))));
    table->setItem(row, kColSize, new QTableWidgetItem(DownloadRules::SizeCellText(file.nFileSize)));

    // Transparent (the skin's sheet), so that a status item in the same cell shows while the bar is hidden.
    auto* statusCell = new QWidget;
    statusCell->setObjectName(QStringLiteral("wndStatus"));
    auto* statusLayout = new QHBoxLayout(statusCell);
    // The bar keeps a third of the row's height above and below it.
    const int inset = m_tableExporting->verticalHeader()->defaultSectionSize() / 3 - 1;
    statusLayout->setContentsMargins(0, inset, 10, inset);
    auto* bar = new QProgressBar(statusCell);
    // The range is 0..1000 because slot_DownLoadPose sets the reported value directly; 505 shows
    // as 505 × 100 / 1000 = 50.5%.
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setToolTip(QStringLiteral("0%"));
    statusLayout->addWidget(bar);
    table->setCellWidget(row, kColStatus, statusCell);

    // The global helper is named with :: because inside a member function the member RowButton,
    // which looks buttons up, hides it.
    QPushButton* pause = ::RowButton(nullptr, "btnPause", TEXT_KEY("PlayBack.Pause"));
    // A checked pause button stands for a paused or failed row; btnPause1_click and
    // btnStart1_click pick rows by this state.
    pause->setCheckable(true);
    QPushButton* del = ::RowButton(nullptr, "btnDelete", TEXT_KEY("PlayBack.Delete"));
    table->setCellWidget(row, kColOperation, OperationCell({pause, del}));
    connect(pause, &QPushButton::clicked, this, &CDownloadDialog::btnPause_click);
    connect(del, &QPushButton::clicked, this, &CDownloadDialog::btnDelete_click);
    table->syncHeaderCheck();
    FitColumns(table);
}

void CDownloadDialog::AddExportedRow(int exportingRow, const QString& savedPath)
{
    // The Exporting row must still exist when this runs, so Finished calls it before removing that
    // row. Cloning the name cell carries its check state and id, so the Exported row still finds
    // the same DownloadItem, which stays in m_items.
    CPortTable* table = m_tableExported;
    const QSignalBlocker blocker(table);
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = kColName; column <= kColSize; ++column)
        table->setItem(row, column, CopyItem(m_tableExporting->item(exportingRow, column)));
    table->setItem(row, kColStatus, new QTableWidgetItem(Translate("PlayBack.Completed")));
    // Two downloads of one file look alike but for the name each was saved under: the row names it.
    const QString saved = QDir::toNativeSeparators(savedPath);
    for (int column = kColName; column <= kColStatus; ++column)
        if (QTableWidgetItem* cell = table->item(row, column))
            cell->setToolTip(saved);
    QPushButton* open = ::RowButton(nullptr, "btnOpen", TEXT_KEY("PlayBack.Open File"));
    QPushButton* del = ::RowButton(nullptr, "btnDelete", TEXT_KEY("PlayBack.Delete"));
    table->setCellWidget(row, kColOperation, OperationCell({open, del}));
    connect(open, &QPushButton::clicked, this, &CDownloadDialog::btnOpen_click);
    connect(del, &QPushButton::clicked, this, &CDownloadDialog::btnDelete_click);
    m_tableExported->syncHeaderCheck();
    FitColumns(m_tableExported);
}

void CDownloadDialog::ClearStatusItem(int row)
{
    // takeItem detaches the item from the table, so the delete here is what frees it; an empty
    // cell gives null, and deleting null does nothing.
    delete m_tableExporting->takeItem(row, kColStatus);
}

void CDownloadDialog::slot_playing(int row, bool playing)
{
    // Row indices come from a Pump pass; a row index no longer in the table is skipped.
    if (row < 0 || row >= m_tableExporting->rowCount())
        return;
    const QSignalBlocker blocker(m_tableExporting);
    // While the channel plays, the bar hides behind a status text; Pump reads the hidden bar as
    // barHidden on the next tick.
    if (playing) {
        auto* status = new QTableWidgetItem(Translate("Playback.It is playing and cannot be downloaded"));
        status->setToolTip(status->text());
        m_tableExporting->setItem(row, kColStatus, status);
        ShowBar(row, false);
    } else {
        ClearStatusItem(row);
        ShowBar(row, true);
    }
    FitColumns(m_tableExporting);
}

void CDownloadDialog::slot_setHeardCheck(int /*row*/, int column)
{
    // Only the name column carries the check box, so other cell changes leave the header alone.
    if (column != kColName)
        return;
    if (auto* table = qobject_cast<CPortTable*>(sender()))
        table->syncHeaderCheck();
}

// ---- The queue ---------------------------------------------------------------------------------------

void CDownloadDialog::PumpQueue()
{
    // From the timer: may start a row as well as update the playing marks.
    Pump(true);
}

void CDownloadDialog::ShowPlayingMarks()
{
    // Updates the playing marks without starting anything.
    Pump(false);
}

// Reads every row into a snapshot under the lock, then plans and emits the marks without it, then
// takes the lock again to start one row. Since the rows may change while the lock is released, the
// start is checked against the snapshot before it happens.
void CDownloadDialog::Pump(bool mayStart)
{
    std::vector<DownloadRules::PumpRow> rows;
    std::vector<DownloadItem*> items;
    bool queueFree = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        queueFree = mayStart && !m_busy;
        CDataManager* mgr = CDataManager::GetInstance();
        const CAppContext* context = CAppContext::GetInstance();
        for (int row = 0; row < m_tableExporting->rowCount(); ++row) {
            DownloadRules::PumpRow r;
            DownloadItem* item = FindItem(IdOfRow(m_tableExporting, row));
            items.push_back(item);
            r.hasItem = item != nullptr;
            if (item) {
                r.state = item->state;
                DeviceRef dev(mgr->GetDevice(item->nDevId));
                r.deviceKnown = dev != nullptr;
                // DeviceLinkUp is asked only for a device the data manager knows.
                r.online = dev && DeviceLinkUp(item->nDevId);
                // The window-state lock is held while the playback window's state is found and
                // read.
                auto wndLock = CAppContext::LockWndStates();
                const CPlayWndInfo* wnd = context->FindPlaybackWndState(item->nDevId, item->nChannel);
                // A channel without a playback window counts as not played.
                r.playedRemotely = wnd && wnd->nState == 2;
            }
            // Rows without an item are still passed, so plan indices match table rows.
            r.barHidden = !BarShown(row);
            rows.push_back(r);
        }
    }
    const DownloadRules::PumpPlan plan = DownloadRules::PlanPump(rows, queueFree);
    for (const auto& [row, playing] : plan.marks)
        emit sig_playing(row, playing);
    if (plan.start < 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DownloadItem* item = FindItem(IdOfRow(m_tableExporting, plan.start));
    // items holds the pointers from the snapshot: a different item, a state other than waiting, or
    // a download started meanwhile cancels this start.
    if (!m_busy && item && item == items[size_t(plan.start)] && item->state == DOWNLOAD_WAITING)
        StartItem(plan.start, item);
}

// Runs with m_lock held. Returns false either when the device is gone, leaving the row untouched,
// or after FailRow has marked the row; returns true once the downloader accepted the request.
bool CDownloadDialog::StartItem(int row, DownloadItem* item)
{
    const CAppContext* context = CAppContext::GetInstance();
    const VG_Record_File_Info& file = item->files.front();
    QString path;
    {
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef dev(mgr->GetDevice(item->nDevId));
        if (!dev)
            return false;
        mgr->Lock();
        // The path is built from the device's fields while the data manager's lock is held, so the
        // name and IP are read whole.
        path = DownloadRules::DownloadPath(
            context->GetStorageFolders().remoteRecord, dev->devcFac, dev->szDevName, sizeof dev->szDevName,
            dev->szDevIP, sizeof dev->szDevIP, item->nChannel, time_t(file.tStart),
            DownloadRules::FileExtension(file.byPicture != 0, dev->devcFac, context->nRecordType.load()));
        mgr->Unlock();
    }
    // The row runs from here on, so a failure below frees the queue as any failure does.
    m_busy = true;
    m_currentRow = row;
    item->state = DOWNLOAD_RUNNING;
    item->strSavedPath = path;
    // What an earlier fetch of the row (paused, failed) left goes: this one fetches the file afresh
    // under a name of its own.
    DownloadRules::DropPartial(item->strPartialPath);
    item->strPartialPath.clear();
    // 0 marks a row without a live download: SetPaused refuses to pause it, and progress and
    // status reports are compared against this number.
    item->nDownloadNo = 0;
    QString reason;
    // An empty path means DownloadPath found no folder to write to.
    if (path.isEmpty()) {
        FailRow(row, item, Translate("PlayBack.No download folder is set"));
        return false;
    }
    // made receives the target's stat; its device and inode numbers travel with the request.
    struct stat made;
    if (!DownloadRules::PrepareTarget(path, &item->strPartialPath, &reason, &made)) {
        FailRow(row, item, reason);
        return false;
    }
    Series_Play_Info_t request;
    request.nDevId = item->nDevId;
    request.nChannel = item->nChannel;
    request.files = item->files;
    request.nSaveDev = uint64_t(made.st_dev);
    request.nSaveIno = uint64_t(made.st_ino);
    // The downloader writes under the partial name; BeginFinish later hands both names to the
    // finisher.
    if (!m_downloader.start(&request, item->strPartialPath)) {
        DownloadRules::DropPartial(item->strPartialPath);
        FailRow(row, item, Translate("PlayBack.The download could not start"));
        return false;
    }
    // start fills request.nPlayNo, and progress and status reports name the download by it.
    item->nDownloadNo = request.nPlayNo;
    return true;
}

// Reports count only for the running row: EffectOfPose is given the busy flag and that row's
// number. Any effect other than Ignore or Progress ends the stream and starts the conversion.
void CDownloadDialog::slot_DownLoadPose(unsigned long lPlayID, int nPose)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DownloadItem* item = const_cast<DownloadItem*>(ItemOfRow(-1));
    const DownloadRules::PoseEffect effect =
        DownloadRules::EffectOfPose(m_busy, item ? item->nDownloadNo : 0, lPlayID, nPose);
    if (effect == DownloadRules::PoseEffect::Ignore || !item)
        return;
    const int row = m_currentRow;
    if (effect == DownloadRules::PoseEffect::Progress) {
        QProgressBar* bar = ProgressBarOfRow(row);
        if (bar) {
            bar->setValue(nPose);
            bar->setToolTip(DownloadRules::ProgressTip(nPose));
            // The text shows one decimal of the bar's share: 505 of 0..1000 reads "50.5%".
            bar->setFormat(QStringLiteral("%1%").arg(double(bar->value() - bar->minimum()) * 100.0 /
                                                         double(bar->maximum() - bar->minimum()),
                                                     0, 'f', 1));
        }
        {
            // Blocked, so removing the status item does not fire cellChanged.
            const QSignalBlocker blocker(m_tableExporting);
            ClearStatusItem(row);
        }
        ShowBar(row, true);
        return;
    }
    BeginFinish(row, item);
}

void CDownloadDialog::BeginFinish(int row, DownloadItem* item)
{
    // Stops the stream and frees the queue before conversion, so the next waiting row may start on
    // the next tick while this one converts.
    m_downloader.stop(item->nDownloadNo);
    item->state = DOWNLOAD_CONVERTING;
    m_busy = false;
    m_currentRow = -1;
    // The file is written as its type meanwhile: the row can be neither paused nor deleted.
    for (const char* name : {"btnPause", "btnDelete"})
        if (QPushButton* button = RowButton(m_tableExporting, row, name))
            button->setEnabled(false);
    {
        const QSignalBlocker blocker(m_tableExporting);
        auto* status = new QTableWidgetItem(Translate("PlayBack.Converting"));
        status->setToolTip(status->text());
        m_tableExporting->setItem(row, kColStatus, status);
    }
    ShowBar(row, false);
    FitColumns(m_tableExporting);
    // Once the program's event loop has ended, the stream stays under its partial name (cleared at the
    // next start as any partial download).
    if (m_finisher)
        m_finisher->Finish(IdOfRow(m_tableExporting, row), item->strSavedPath, item->strPartialPath,
                           m_downloader.finish);
}

// Drops results for items that are gone, rows no longer in Exporting, or items no longer
// converting. On success the Exported row is built from the Exporting one before that row is
// removed.
bool CDownloadDialog::Finished(const DownloadFinisher::Result& result)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DownloadItem* item = FindItem(result.id);
    const int row = RowOfId(result.id);
    if (!item || row < 0 || item->state != DOWNLOAD_CONVERTING)
        return false;
    if (!result.ok) {
        FailRow(row, item, result.reason);
        return false;
    }
    item->strSavedPath = result.keptPath;
    item->state = DOWNLOAD_COMPLETED;
    AddExportedRow(row, result.keptPath);
    m_tableExporting->removeRow(row);
    // m_currentRow indexes Exporting rows, so every removal there passes through this adjustment;
    // here it is already -1 unless another row has started since.
    m_currentRow = DownloadRules::CurrentRowAfterRemove(m_currentRow, row);
    m_tableExporting->syncHeaderCheck();
    FitColumns(m_tableExporting);
    return true;
}

// Used for every failure. It drops the partial file, frees the queue if this row was running,
// re-enables both row buttons and checks Pause, so that Start or a repeated AddDownload can retry
// the row. The reason stays under kFailureRole for FailureOfRow.
void CDownloadDialog::FailRow(int row, DownloadItem* item, const QString& reason)
{
    item->state = DOWNLOAD_FAILED;
    DownloadRules::DropPartial(item->strPartialPath);
    if (row == m_currentRow) {
        m_busy = false;
        m_currentRow = -1;
    }
    for (const char* name : {"btnPause", "btnDelete"})
        if (QPushButton* button = RowButton(m_tableExporting, row, name))
            button->setEnabled(true);
    if (QPushButton* pause = RowButton(m_tableExporting, row, "btnPause"))
        pause->setChecked(true);
    const CAppContext* context = CAppContext::GetInstance();
    auto* status = new QTableWidgetItem(
        QIcon(context->strSkinPath + QStringLiteral("/Playback/MentionIconError.png")), reason);
    status->setToolTip(reason);
    status->setData(kFailureRole, reason);
    {
        const QSignalBlocker blocker(m_tableExporting);
        m_tableExporting->setItem(row, kColStatus, status);
    }
    ShowBar(row, false);
    FitColumns(m_tableExporting);
    m_tableExporting->viewport()->update();
}

// ---- Pause, resume, delete, open ---------------------------------------------------------------------

void CDownloadDialog::SetPaused(bool pause, int row)
{
    // Rows without an item, such as a row whose id was never registered, are ignored.
    DownloadItem* item = FindItem(IdOfRow(m_tableExporting, row));
    if (!item)
        return;
    if (pause) {
        // Pausing a row that is not running, such as a waiting one, changes nothing here.
        if (item->nDownloadNo == 0 || item->state != DOWNLOAD_RUNNING)
            return;
        item->state = DOWNLOAD_PAUSED;
        // The partial file stays where it is; StartItem deletes it when the row runs again and
        // fetches afresh.
        m_downloader.stop(item->nDownloadNo);
        if (row == m_currentRow) {
            m_busy = false;
            m_currentRow = -1;
        }
        return;
    }
    // Resuming puts a paused or failed row back to waiting; a later Pump starts it in turn.
    if (item->state == DOWNLOAD_PAUSED || item->state == DOWNLOAD_FAILED) {
        item->state = DOWNLOAD_WAITING;
        const QSignalBlocker blocker(m_tableExporting);
        ClearStatusItem(row);
        if (QProgressBar* bar = ProgressBarOfRow(row)) {
            bar->setValue(0);
            bar->setToolTip(QStringLiteral("0%"));
        }
        ShowBar(row, true);
    }
}

// exporting picks the table. Converting rows are refused, a running row asks for confirmation
// first, and any other unfinished Exporting row loses its partial file.
void CDownloadDialog::DeleteRow(int row, bool exporting)
{
    CPortTable* table = exporting ? m_tableExporting : m_tableExported;
    if (row < 0 || row >= table->rowCount())
        return;
    const int id = IdOfRow(table, row);
    DownloadItem* item = FindItem(id);
    // A converting row leaves the list by itself in a moment; its file is being written.
    if (exporting && item && item->state == DOWNLOAD_CONVERTING)
        return;
    if (exporting && item && item->state == DOWNLOAD_RUNNING) {
        const int number = item->nDownloadNo;
        CInformation box;
        box.setText(Translate("Playback.This item is loading now,are you sure to stop it?"));
        box.showCancel();
        // Anything but 1, the confirming answer, keeps the download.
        if (box.exec() != 1)
            return;
        // The box ran an event loop: the row may have completed, failed or moved meanwhile.
        item = FindItem(id);
        // The row is found again by download number, because its index may have shifted while the
        // box was open.
        row = item ? RowOfNumber(number) : -1;
        if (row < 0)
            return;
        if (item->state == DOWNLOAD_RUNNING) {
            m_downloader.stop(item->nDownloadNo);
            DownloadRules::DropPartial(item->strPartialPath);
            m_busy = false;
        }
    } else if (exporting && item && item->state != DOWNLOAD_COMPLETED) {
        DownloadRules::DropPartial(item->strPartialPath);
    }
    // Every Exporting row frees its item, but an Exported row frees it only when the item is
    // completed.
    if (exporting)
        RemoveItem(id);
    else if (item && item->state == DOWNLOAD_COMPLETED)
        RemoveItem(id);
    table->removeRow(row);
    table->syncHeaderCheck();
    if (exporting)
        m_currentRow = DownloadRules::CurrentRowAfterRemove(m_currentRow, row);
}

int CDownloadDialog::RowOfButton(CPortTable* table, QObject* button) const
{
    auto* widget = qobject_cast<QWidget*>(button);
    if (!widget || !widget->parentWidget())
        return -1;
    // The cell widget's position in the viewport locates its row; a position outside any cell
    // gives -1.
    const QModelIndex index = table->indexAt(widget->parentWidget()->pos());
    return index.isValid() ? index.row() : -1;
}

CPortTable* CDownloadDialog::CurrentTable() const
{
    // Index 0 is the Exporting tab, as the constructor adds it first.
    return m_tabs->currentIndex() == 0 ? m_tableExporting : m_tableExported;
}

void CDownloadDialog::btnPause_click()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    const int row = RowOfButton(m_tableExporting, button);
    if (row < 0)
        return;
    m_tableExporting->selectRow(row);
    SetPaused(button->isChecked(), row);
}

void CDownloadDialog::btnPause1_click()
{
    for (int row = 0; row < m_tableExporting->rowCount(); ++row) {
        const QTableWidgetItem* cell = m_tableExporting->item(row, kColName);
        QPushButton* pause = RowButton(m_tableExporting, row, "btnPause");
        // Takes only checked rows whose pause button is enabled (not converting) and not yet
        // checked; the paused state is read from the button.
        if (!cell || cell->checkState() != Qt::Checked || !pause || !pause->isEnabled() || pause->isChecked())
            continue;
        pause->setChecked(true);
        SetPaused(true, row);
    }
}

void CDownloadDialog::btnStart1_click()
{
    for (int row = 0; row < m_tableExporting->rowCount(); ++row) {
        const QTableWidgetItem* cell = m_tableExporting->item(row, kColName);
        QPushButton* pause = RowButton(m_tableExporting, row, "btnPause");
        // The mirror of Pause all: only enabled, checked pause buttons are released and their rows
        // set waiting.
        if (!cell || cell->checkState() != Qt::Checked || !pause || !pause->isEnabled() ||
            !pause->isChecked())
            continue;
        pause->setChecked(false);
        SetPaused(false, row);
    }
}

void CDownloadDialog::btnDelete_click()
{
    CPortTable* table = CurrentTable();
    const int row = RowOfButton(table, sender());
    if (row < 0)
        return;
    table->selectRow(row);
    DeleteRow(row, table == m_tableExporting);
}

void CDownloadDialog::btnDelete1_click()
{
    CPortTable* table = CurrentTable();
    // Runs backwards, so removing a row does not shift the rows still to be visited.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem* cell = table->item(row, kColName);
        if (cell && cell->checkState() == Qt::Checked)
            DeleteRow(row, table == m_tableExporting);
    }
}

void CDownloadDialog::btnOpen_click()
{
    const int row = RowOfButton(m_tableExported, sender());
    if (row < 0)
        return;
    m_tableExported->selectRow(row);
    DownloadItem* item = FindItem(IdOfRow(m_tableExported, row));
    if (!item)
        return;
    const QFileInfo saved(item->strSavedPath);
    // The stored path becomes whatever DownloadRules::OpenPath returns for it, given whether the
    // file exists with a non-zero size.
    item->strSavedPath = DownloadRules::OpenPath(item->strSavedPath, saved.exists() && saved.size() > 0);
    // Every download plays in the active playback window, whatever its extension: the program's
    // decoder reads each type a download is written as (DownloadConversion), as it reads local
    // recordings.
    emit sig_OpenDownFile(item->strSavedPath);
}

bool CDownloadDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A table fits its columns to its own width (a hidden tab's table is laid out when it shows).
    if (event->type() == QEvent::Resize && (watched == m_tableExporting || watched == m_tableExported))
        FitColumns(static_cast<CPortTable*>(watched));
    // Every event still goes on to the base filter, so the resize is handled here and passed on.
    return CTitleDialog::eventFilter(watched, event);
}

// Measures each column's one-line need, caps the name column, and computes how wide the time
// columns must be to fit on two lines. DownloadRules::FitColumnWidths then shares total among the
// columns, with the status column as its own case.
void CDownloadDialog::FitColumns(CPortTable* table)
{
    // The table's inside, less a vertical scroll bar's room, so that the columns never scroll sideways.
    const int total = table->contentsRect().width() -
                      table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    QHeaderView* header = table->horizontalHeader();
    // One-line widths as the table's delegate draws them (check box, icon and margins included).
    const QAbstractItemView* view = table;
    // Wrapping is switched off only while measuring, so sizeHintForColumn reports one-line widths.
    table->setWordWrap(false);
    std::vector<int> needs(kColumns);
    for (int column = 0; column < kColumns; ++column)
        needs[size_t(column)] =
            std::max(header->sectionSizeHint(column),
                     column == kColOperation ? 0 : view->sizeHintForColumn(column) + kCellSlackPx);
    table->setWordWrap(true);
    // The header's check box stands left of the first label.
    const int nameHeader = header->sectionSizeHint(kColName) + kHeaderBoxPx;
    // The name column is capped at a fifth of the width but never narrower than its header: with
    // total 800, a 300 px need becomes 160.
    needs[kColName] = std::max(nameHeader, std::min(needs[kColName], int(total * kNameShare)));
    needs[kColOperation] = std::max(needs[kColOperation], kOperationPx);
    // A time on two lines: the date above the time of day.
    std::vector<int> twoLines(kColumns, 0);
    const QFontMetrics metrics(table->font());
    for (int column : {int(kColStart), int(kColEnd)}) {
        int line = 0, part = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem* cell = table->item(row, column);
            if (!cell)
                continue;
            line = std::max(line, metrics.horizontalAdvance(cell->text()));
            for (const QString& word : cell->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                part = std::max(part, metrics.horizontalAdvance(word));
        }
        // The two-line width swaps the longest text for its longest word: a one-line need of 150
        // with text 130 and word 80 gives 150 - 130 + 80 = 100, unless the header needs more.
        twoLines[size_t(column)] =
            std::max(header->sectionSizeHint(column), needs[size_t(column)] - line + part);
    }
    const std::vector<int> widths = DownloadRules::FitColumnWidths(total, needs, twoLines, kColStatus,
                                                                   header->sectionSizeHint(kColStatus));
    for (int column = 0; column < kColumns; ++column)
        table->setColumnWidth(column, widths[size_t(column)]);
}
