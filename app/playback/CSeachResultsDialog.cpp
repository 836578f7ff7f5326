/*
 * Lists the recordings or pictures found by a search in a check-box table, and plays or downloads
 * the chosen entries. Entries arrive through slot_InsertRecords and become the shown entries. Each
 * row's ID cell keeps the index of its entry, so every action reads the entry through EntryOfRow
 * rather than the row text. The header's check box and the rows' check boxes follow each other
 * through sig_HeardCheck and cellChanged. The caption labels keep separate texts for device and
 * local searches, so SetSource can switch between the two and either refill the local rows or ask
 * for the device result again.
 */
#include "CSeachResultsDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CCheckBoxHeaderView.h"
#include "CDataManager.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "DeviceTreeBuilder.h"
#include "DownloadRules.h"

namespace {

constexpr int kEntryRole = Qt::UserRole; // column 0: index of the row's entry in the shown entries

// t is seconds since the epoch, shown as a local time of day; the date is dropped, so a span
// crossing midnight shows only the clock times.
QString TimeOfDay(uint32_t t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t)).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

// The header's box sets every row's box, and each cell change of the ID column sets the header's
// tri-state box back from the rows.
CSeachResultsDialog::CSeachResultsDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setTitle(Translate("PlayBack.Seach Results"));
    BuildForm();
    connect(header, &CCheckBoxHeaderView::sig_HeardCheck, this, &CSeachResultsDialog::slot_HeardCheck);
    connect(tableWidget, &QTableWidget::cellChanged, this, &CSeachResultsDialog::slot_setHeardCheck);
    connect(btnPlayselected, &QPushButton::clicked, this, &CSeachResultsDialog::slot_Playselected);
    connect(btnDownSeleted, &QPushButton::clicked, this, &CSeachResultsDialog::slot_Downselected);
}

CSeachResultsDialog::~CSeachResultsDialog() = default;

void CSeachResultsDialog::BuildForm()
{
    centralWidget = addInnerForm(QSize(600, 400));
    centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(centralWidget);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));

    auto* row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    labRecordSource = new QLabel(Translate("PlayBack.Record Source:"), centralWidget);
    labRecordSource->setObjectName(QStringLiteral("labRecordSource"));
    labRecordSource->setFixedHeight(23);
    labRecordSource_d = new QLabel(Translate("PlayBack.Remote Device"), centralWidget);
    labRecordSource_d->setObjectName(QStringLiteral("labRecordSource_d"));
    row2->addWidget(labRecordSource);
    row2->addWidget(labRecordSource_d);
    row2->addStretch();
    layout->addLayout(row2);

    auto* row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout"));
    labQueryTime = new QLabel(Translate("PlayBack.Query Time:"), centralWidget);
    labQueryTime->setObjectName(QStringLiteral("labQueryTime"));
    labQueryTime_d = new QLabel(centralWidget);
    labQueryTime_d->setObjectName(QStringLiteral("labQueryTime_d"));
    labQueryChannel = new QLabel(Translate("PlayBack.Query Channel:"), centralWidget);
    labQueryChannel->setObjectName(QStringLiteral("labQueryChannel"));
    labQueryChannel->setFixedHeight(23);
    labQueryChannel_d = new QLabel(centralWidget);
    labQueryChannel_d->setObjectName(QStringLiteral("labQueryChannel_d"));
    row1->addWidget(labQueryTime);
    row1->addWidget(labQueryTime_d);
    row1->addStretch();
    row1->addWidget(labQueryChannel);
    row1->addWidget(labQueryChannel_d);
    layout->addLayout(row1);

    tableWidget = new QTableWidget(centralWidget);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setColumnCount(kColumns);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->verticalHeader()->setVisible(false);
    // The columns take a hundredth more than the width they share (see resizeEvent); what lies past
    // the edge is the empty end of the button column, not worth a scroll bar.
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableWidget->verticalHeader()->setDefaultSectionSize(kRowHeight);
    header = new CCheckBoxHeaderView(kColId, Qt::Horizontal, tableWidget);
    tableWidget->setHorizontalHeader(header);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("ID"), Translate("PlayBack.File"),
                                            Translate("PlayBack.Size(KB)"), Translate("PlayBack.Type")});
    // Only the ID column gets a fixed width here; resizeEvent then sets all four columns from the
    // dialog's width.
    tableWidget->setColumnWidth(kColId, 25);
    layout->addWidget(tableWidget);

    auto* row3 = new QHBoxLayout;
    row3->setObjectName(QStringLiteral("horizontalLayout_3"));
    row3->addStretch();
    btnPlayselected = new QPushButton(Translate("PlayBack.Play selected"), centralWidget);
    btnPlayselected->setObjectName(QStringLiteral("btnPlayselected"));
    btnDownSeleted = new QPushButton(Translate("PlayBack.Down Seleted"), centralWidget);
    btnDownSeleted->setObjectName(QStringLiteral("btnDownSeleted"));
    for (QPushButton* b : {btnPlayselected, btnDownSeleted}) {
        b->setFixedHeight(23);
        b->setMinimumWidth(75);
        row3->addWidget(b);
    }
    layout->addLayout(row3);
}

// ---- Rows -----------------------------------------------------------------------------------------

void CSeachResultsDialog::ClearRows()
{
    // Row 0 is removed once per row counted at the start, so the loop never indexes past a
    // shrinking table.
    for (int n = tableWidget->rowCount(); n > 0; --n)
        tableWidget->removeRow(0);
}

void CSeachResultsDialog::slot_ClearResult()
{
    ClearRows();
}

void CSeachResultsDialog::slot_InsertRecords(VG_Record_Result_Info result)
{
    // An empty result leaves the table and the source as they were, so an empty answer does not
    // clear the rows already shown.
    if (result.files.empty())
        return;
    // The source is taken from the first entry only. The local entries are kept so SetSource(1)
    // can show them again after a device result has replaced them.
    m_source = result.files.front().byLocal;
    if (m_source == 1)
        m_local = result.files;
    FillRows(result.files);
}

void CSeachResultsDialog::FillRows(const std::vector<VG_Record_File_Info>& entries)
{
    ClearRows();
    // m_shown is replaced before the rows are added, because AddRow and RowDownloadable read the
    // new entries by index.
    m_shown = entries;
    const QSignalBlocker block(tableWidget); // the header box is set once, after the rows
    for (int i = 0; i < int(m_shown.size()); ++i)
        AddRow(i);
    slot_setHeardCheck(0, kColId);
}

bool CSeachResultsDialog::RowDownloadable(int row) const
{
    const VG_Record_File_Info* entry = EntryOfRow(row);
    // Only entries of a device result can qualify; a missing row, an empty list or a local result
    // gives false.
    if (!entry || m_shown.empty() || m_shown.front().byLocal != 0)
        return false;
    DeviceRef device(CDataManager::GetInstance()->GetDevice(entry->nDeviceId));
    return !(device && device->bLoginFlag != 0 && entry->byPicture == 0);
}

void CSeachResultsDialog::AddRow(int row)
{
    const VG_Record_File_Info& entry = m_shown[size_t(row)];
    tableWidget->insertRow(row);
    // The ID text counts from 1, while the stored role value is the 0-based entry index. Row 0
    // shows "1" and stores 0.
    auto* id = new QTableWidgetItem(QString::number(row + 1));
    id->setFlags(id->flags() | Qt::ItemIsUserCheckable);
    id->setCheckState(Qt::Unchecked);
    id->setData(kEntryRole, row);
    tableWidget->setItem(row, kColId, id);
    tableWidget->setItem(
        row, kColFile,
        new QTableWidgetItem(QStringLiteral("%1---%2").arg(TimeOfDay(entry.tStart), TimeOfDay(entry.tEnd))));
    // A device gives bytes; the local index keeps whole KiB already.
    tableWidget->setItem(row, kColSize,
                         new QTableWidgetItem(entry.byLocal != 0
                                                  ? QString::number(entry.nFileSize)
                                                  : DownloadRules::SizeCellText(entry.nFileSize)));

    // The Type column holds a widget, not an item: a play button always, a download button only
    // when RowDownloadable allows it. A spacer follows, which pushes the buttons to the left.
    auto* cell = new QWidget(tableWidget);
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* play = new QPushButton(cell);
    play->setObjectName(QStringLiteral("btnPlay"));
    play->setToolTip(Translate("PlayBack.Play"));
    play->setFixedSize(18, 18);
    layout->addWidget(play);
    connect(play, &QPushButton::clicked, this, &CSeachResultsDialog::slot_btnPlay);
    if (RowDownloadable(row)) {
        auto* down = new QPushButton(cell);
        down->setObjectName(QStringLiteral("btnDownload"));
        down->setToolTip(Translate("PlayBack.Download"));
        down->setFixedSize(18, 18);
        layout->addWidget(down);
        connect(down, &QPushButton::clicked, this, &CSeachResultsDialog::slot_btnDown);
    }
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    tableWidget->setCellWidget(row, kColType, cell);
}

const VG_Record_File_Info* CSeachResultsDialog::EntryOfRow(int row) const
{
    // A negative row, a row without an ID item, a role that is not an int, or an index past
    // m_shown all give nullptr. Callers therefore skip such rows instead of reading out of range.
    const QTableWidgetItem* item = row >= 0 ? tableWidget->item(row, kColId) : nullptr;
    if (!item)
        return nullptr;
    bool ok = false;
    const int index = item->data(kEntryRole).toInt(&ok);
    if (!ok || index < 0 || size_t(index) >= m_shown.size())
        return nullptr;
    return &m_shown[size_t(index)];
}

int CSeachResultsDialog::RowOfButton() const
{
    // Only valid inside a slot called by a cell button. The button's parent is the cell widget,
    // and the cell's centre is mapped into the viewport to find the row; an invalid index gives
    // -1.
    const auto* button = qobject_cast<const QWidget*>(sender());
    if (!button || !button->parentWidget())
        return -1;
    const QWidget* cell = button->parentWidget();
    return tableWidget->indexAt(cell->mapTo(tableWidget->viewport(), cell->rect().center())).row();
}

QList<int> CSeachResultsDialog::CheckedRows() const
{
    QList<int> rows;
    for (int r = 0; r < tableWidget->rowCount(); ++r) {
        const QTableWidgetItem* item = tableWidget->item(r, kColId);
        if (item && item->checkState() == Qt::Checked)
            rows << r;
    }
    return rows;
}

// ---- Captions -------------------------------------------------------------------------------------

void CSeachResultsDialog::slot_onSearched(long lID, int nChannel, QString str, int nSource)
{
    // The download button is shown for every source except 1, including the -1 used by
    // slot_chanelListChange.
    btnDownSeleted->show();
    // Captions change only when the device id is known to the data manager. The per-source texts
    // are stored only for sources 0 and 1, which are the ones SetSource restores.
    if (DeviceRef device{CDataManager::GetInstance()->GetDevice(int(lID))}) {
        const QString channelText =
            QStringLiteral("%1:%2").arg(DeviceTreeBuilder::DeviceText(device.get())).arg(nChannel + 1);
        labQueryChannel_d->setText(channelText);
        labQueryTime_d->setText(str);
        if (nSource == 0) {
            labRecordSource_d->setText(Translate("PlayBack.Remote Device"));
            m_deviceChannelText = channelText;
            m_deviceTimeText = str;
        } else if (nSource == 1) {
            labRecordSource_d->setText(Translate("Playback.Local Record"));
            m_localChannelText = channelText;
            m_localTimeText = str;
        }
    }
    if (nSource == 1)
        btnDownSeleted->hide();
}

// Source -1 updates the visible captions without storing them for either source. For example, beg
// 2024.01.02 08:00:00 gives a time caption of the form "2024.01.02 08:00:00-…".
void CSeachResultsDialog::slot_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end, int)
{
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    slot_onSearched(lDevID, nChannel, QStringLiteral("%1-%2").arg(beg.toString(format), end.toString(format)),
                    -1);
}

void CSeachResultsDialog::SetSource(int source)
{
    // Asking for the current source does nothing, so no rows are cleared and no new request is
    // made.
    if (source == m_source)
        return;
    m_source = source;
    if (source == 0) {
        labRecordSource_d->setText(Translate("Playback.Remote Device"));
        labQueryChannel_d->setText(m_deviceChannelText);
        labQueryTime_d->setText(m_deviceTimeText);
        // The device rows are not kept here: the table is emptied and sig_ShowDevQueryResult asks
        // for the device result to be sent again.
        ClearRows();
        emit sig_ShowDevQueryResult();
    } else if (source == 1) {
        labRecordSource_d->setText(Translate("Playback.Local Record"));
        labQueryChannel_d->setText(m_localChannelText);
        labQueryTime_d->setText(m_localTimeText);
        FillRows(m_local);
    }
}

// ---- Check boxes ----------------------------------------------------------------------------------

void CSeachResultsDialog::slot_onMultiChecked(bool checked)
{
    // Unchecking multi-selection leaves the boxes as they are. Checking it keeps only the first
    // checked row, in table order, and unchecks the others.
    if (!checked)
        return;
    bool first = true;
    for (int r : CheckedRows()) {
        if (first) {
            first = false;
            continue;
        }
        tableWidget->item(r, kColId)->setCheckState(Qt::Unchecked);
    }
}

void CSeachResultsDialog::slot_HeardCheck(bool checked)
{
    // Signals are not blocked here, so each row's change triggers slot_setHeardCheck. The header
    // ends up in the state matching the last row.
    for (int r = 0; r < tableWidget->rowCount(); ++r)
        if (QTableWidgetItem* item = tableWidget->item(r, kColId))
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CSeachResultsDialog::slot_setHeardCheck(int, int column)
{
    if (column != kColId)
        return;
    const int rows = tableWidget->rowCount();
    const int checked = int(CheckedRows().size());
    // 2 means every row is checked, 0 means none, 1 means some. With 3 rows and 2 checked the
    // state is 1; an empty table gives 0.
    header->setCheckState(rows > 0 && checked == rows ? 2 : checked == 0 ? 0 : 1);
}

// ---- Playing and downloading ----------------------------------------------------------------------

void CSeachResultsDialog::ShowSelectOne()
{
    CInformation box;
    box.setText(Translate("PlayBack.Please select one record!"));
    box.exec();
}

void CSeachResultsDialog::Play(const QList<int>& rows)
{
    // Only the first row decides whether this is a picture. A picture plays alone, even when
    // several rows are chosen, and the dialog stays open.
    const VG_Record_File_Info* first = rows.isEmpty() ? nullptr : EntryOfRow(rows.first());
    Series_Play_Info_t request;
    request.nReserved = 0;
    if (first && first->byPicture) {
        request.nPlayNo = CAppContext::GetInstance()->NextRequestNumber();
        request.byOpenAfterDownload = 1; // hidden download: a picture fetched to be shown
        request.byFlag = 1;              // picture
        request.nReserved = first->byLocal;
        request.nDevId = first->nDeviceId;
        request.nChannel = first->byChannel;
        request.files.push_back(*first);
        emit sig_startfilePlayback(request);
        return;
    }
    // Rows without an entry are skipped. The device, channel and local flag of the request are
    // those of the last valid row.
    for (int r : rows) {
        const VG_Record_File_Info* entry = EntryOfRow(r);
        if (!entry)
            continue;
        request.files.push_back(*entry);
        request.nReserved = entry->byLocal;
        request.nDevId = entry->nDeviceId;
        request.nChannel = entry->byChannel;
    }
    // No valid row asks the user to pick one and leaves the dialog open; a video request hides it.
    if (request.files.empty()) {
        ShowSelectOne();
        return;
    }
    emit sig_startfilePlayback(request);
    hide();
}

void CSeachResultsDialog::slot_btnPlay()
{
    const int row = RowOfButton();
    // A row that cannot be found gives an empty list, which leads to the select-one message in
    // Play.
    Play(row >= 0 ? QList<int>{row} : QList<int>{});
}

void CSeachResultsDialog::slot_Playselected()
{
    Play(CheckedRows());
}

void CSeachResultsDialog::Download(const QList<int>& rows)
{
    int taken = 0;
    // Each valid row is queued with its own signal, and a single notice then covers them all.
    for (int r : rows) {
        if (const VG_Record_File_Info* entry = EntryOfRow(r)) {
            emit sig_DownloadRecord(*entry);
            ++taken;
        }
    }
    if (taken == 0) {
        ShowSelectOne();
        return;
    }
    // Rows queued one after another give one notice, not a pile over the list.
    CHintDialog::Notify(this, Translate("PlayBack.Insert to the download list!"), 0);
}

void CSeachResultsDialog::slot_btnDown()
{
    const int row = RowOfButton();
    Download(row >= 0 ? QList<int>{row} : QList<int>{});
}

void CSeachResultsDialog::slot_Downselected()
{
    Download(CheckedRows());
}

void CSeachResultsDialog::resizeEvent(QResizeEvent* event)
{
    CTitleDialog::resizeEvent(event);
    // The 20 pixels are kept free of the columns. For example, a width of 420 gives w = 400, so
    // the first three columns get 100 each and the Type column gets 104.
    const int w = width() - 20;
    for (int c = kColId; c <= kColSize; ++c)
        tableWidget->setColumnWidth(c, int(w * 0.25));
    tableWidget->setColumnWidth(kColType, int(w * 0.26));
}
