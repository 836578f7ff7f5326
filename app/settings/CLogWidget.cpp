// The log viewer page: its form, the filters, the searches, the device filter upkeep and the export.
#include "CLogWidget.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>

#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "ComboRowIcon.h"
#include "DefDateTimeEdit.h"
#include "FileChooser.h"
#include "LogViewRules.h"
#include "NamedWidget.h"
#include "PlayWndDeviceName.h"
#include "SkinStyleSheet.h"
#include "TextKey.h"
#include "WallClock.h"

namespace {

// A modal message box without parent, with the information sign when it tells a result that went as
// asked (succeeded); true when the user pressed OK.
bool AskUser(const QString& text, bool withCancel, bool succeeded = false)
{
    // The result counts as OK only when exec() returns 1.
    CInformation box;
    box.setText(text);
    box.showCancel(withCancel);
    if (succeeded)
        box.setIcon(CInformation::Icon::Information);
    return box.exec() == 1;
}

// Callers pass keys marked with TEXT_KEY, or keys from the search result, because the English
// language file generator collects only literal keys.
void Tell(const char* key)
{
    AskUser(Translate(key), false);
}

QTableWidgetItem* CentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // The flags leave out ItemIsEditable, so the cells cannot be edited even apart from the
    // table's NoEditTriggers.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QLabel* FilterLabel(QWidget* parent, const char* name)
{
    QLabel* label = Named<QLabel>(parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton* FixedButton(QWidget* parent, const char* name)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setFixedSize(75, 23);
    return button;
}

} // namespace

void CLogWidgetClass::setupUi(QWidget* w)
{
    w->setObjectName(QStringLiteral("CLogWidget"));
    w->setWindowTitle(QStringLiteral("CLogWidget"));
    w->resize(985, 469);
    verticalLayout = new QVBoxLayout(w);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    centralWidget = Named<QWidget>(w, "centralWidget");
    auto* page = new QVBoxLayout(centralWidget);
    page->setContentsMargins(9, 9, 9, 9);
    page->setSpacing(6);

    // The filters: two rows above the table, the buttons at the right.
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(8);
    gridLayout->setVerticalSpacing(6);
    labStartTime = FilterLabel(centralWidget, "labStartTime");
    dteStartTime = Named<DefDateTimeEdit>(centralWidget, "dteStartTime");
    dteStartTime->setMinimumWidth(200);
    labLogType = FilterLabel(centralWidget, "labLogType");
    cmbLogType = Named<QComboBox>(centralWidget, "cmbLogType");
    cmbLogType->setFixedHeight(23);
    labDevice = FilterLabel(centralWidget, "labDevice");
    cmbDevice = Named<QComboBox>(centralWidget, "cmbDevice");
    cmbDevice->setMinimumWidth(100);
    btnSearch = FixedButton(centralWidget, "btnSearch");
    labLastTime = FilterLabel(centralWidget, "labLastTime");
    dteLastTime = Named<DefDateTimeEdit>(centralWidget, "dteLastTime");
    dteLastTime->setMinimumWidth(200);
    labAlarm = FilterLabel(centralWidget, "labAlarm");
    cmbAlarm = Named<QComboBox>(centralWidget, "cmbAlarm");
    btnBackup = FixedButton(centralWidget, "btnBackup");
    // Labels sit in columns 0, 2 and 4 and their fields in 1, 3 and 5. The expanding spacer in
    // column 6 pushes both buttons to column 7. Row 1 leaves columns 4 and 5 empty.
    gridLayout->addWidget(labStartTime, 0, 0);
    gridLayout->addWidget(dteStartTime, 0, 1);
    gridLayout->addWidget(labLogType, 0, 2);
    gridLayout->addWidget(cmbLogType, 0, 3);
    gridLayout->addWidget(labDevice, 0, 4);
    gridLayout->addWidget(cmbDevice, 0, 5);
    gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 6);
    gridLayout->addWidget(btnSearch, 0, 7);
    gridLayout->addWidget(labLastTime, 1, 0);
    gridLayout->addWidget(dteLastTime, 1, 1);
    gridLayout->addWidget(labAlarm, 1, 2);
    gridLayout->addWidget(cmbAlarm, 1, 3);
    gridLayout->addWidget(btnBackup, 1, 7);
    page->addLayout(gridLayout);

    tableWidget = Named<CPortTable>(centralWidget, "tableWidget");
    // A stretch factor of 1 gives the table all the spare height, above the pager and the tab
    // buttons.
    page->addWidget(tableWidget, 1);
    // The pager keeps its own object name, which the skin's sheet dresses.
    TurePageWnd = new CTurePageWidget(centralWidget);
    page->addWidget(TurePageWnd);

    tabWidget = Named<QWidget>(centralWidget, "tabWidget");
    auto* tabs = new QHBoxLayout(tabWidget);
    btnClient = Named<QPushButton>(tabWidget, "btnClient");
    btnDevice = Named<QPushButton>(tabWidget, "btnDevice");
    tabs->addWidget(btnClient);
    tabs->addWidget(btnDevice);
    verticalLayout->addWidget(centralWidget);
}

CLogWidget::CLogWidget(QWidget* parent) : QWidget(parent)
{
    // The sheet is set before setupUi, so the child widgets are styled from the moment they are
    // created.
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/logsheet.qss")));
    ui.setupUi(this);
    ui.labStartTime->setText(Translate("Log.Start Time:"));
    ui.labLastTime->setText(Translate("Log.End Time:"));
    ui.labLogType->setText(Translate("Log.Log Type:"));
    ui.labAlarm->setText(Translate("Log.Alarm Type:"));
    ui.labDevice->setText(Translate("Log.Device:"));
    // The end time defaults to the last second of today; the start time keeps DefDateTimeEdit's
    // own default.
    ui.dteLastTime->setDateTime(QDateTime(WallClock::Now().date(), QTime(23, 59, 59)));

    const QIcon rowIcon = ComboRowIcon();
    for (QComboBox* combo : {ui.cmbLogType, ui.cmbAlarm, ui.cmbDevice})
        SetComboRowHeight(combo);
    // Each item's data is the choice's value, and the search reads it back through currentData.
    for (const LogChoice& c : kLogKindChoices)
        ui.cmbLogType->addItem(rowIcon, Translate(c.key), c.value);
    for (const LogChoice& c : kLogAlarmChoices)
        ui.cmbAlarm->addItem(rowIcon, Translate(c.key), c.value);
    FillDeviceFilter();
    // The alarm and device filters stay hidden until the log type is alarm; see
    // slot_cmbLogTypeChanged.
    for (QWidget* w : {static_cast<QWidget*>(ui.labAlarm), static_cast<QWidget*>(ui.cmbAlarm),
                       static_cast<QWidget*>(ui.labDevice), static_cast<QWidget*>(ui.cmbDevice)})
        w->hide();

    ui.btnSearch->setText(Translate("Log.Search"));
    ui.btnBackup->setText(Translate("Log.Backup"));
    ui.btnClient->setCheckable(true);
    ui.btnDevice->setCheckable(true);
    ui.btnClient->setChecked(true);
    connect(ui.btnClient, &QPushButton::clicked, this, &CLogWidget::slot_tabClick);
    connect(ui.btnDevice, &QPushButton::clicked, this, &CLogWidget::slot_tabClick);
    ui.tabWidget->hide();

    CPortTable* table = ui.tableWidget;
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    // The pager is given the table before the numbering and the headers are set up.
    ui.TurePageWnd->setTableView(table);
    table->showRowNumbers();
    InitTableHeader();

    // This object becomes the worker's argument, and ExportThreadProc casts it back.
    m_exportThread.SetCallback(&CLogWidget::ExportThreadProc, this);

    // This is connected only after the combo boxes are filled. Adding the first item changes the
    // current index and emits currentIndexChanged, so connecting earlier would run the slot during
    // construction.
    connect(ui.cmbLogType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLogWidget::slot_cmbLogTypeChanged);
    connect(ui.btnSearch, &QPushButton::clicked, this, &CLogWidget::slot_btnSearchClick);
    connect(ui.btnBackup, &QPushButton::clicked, this, &CLogWidget::slot_btnBackup);
    // sig_results is emitted on the export thread, so by default it reaches slot_results queued on
    // the thread that owns the page.
    connect(this, &CLogWidget::sig_results, this, &CLogWidget::slot_results);
}

CLogWidget::~CLogWidget()
{
    // The queued result of an export that ends now is dropped with the page.
    m_exportThread.wait();
}

// ---- Table ----------------------------------------------------------------------------------------

void CLogWidget::InitTableHeader()
{
    // Every call empties the table, so a change of log type or a new search always starts from
    // zero rows.
    CPortTable* table = ui.tableWidget;
    if (table->rowCount() > 0) {
        table->clearContents();
        table->setRowCount(0);
    }
    // Any index other than kLogAlarm, including −1, is treated as the operation log.
    const int kind = ui.cmbLogType->currentIndex() == kLogAlarm ? kLogAlarm : kLogOperation;
    QStringList headers;
    for (const char* key : LogHeaderKeys(kind))
        headers << Translate(key);
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    AdjustColumnWidths();
    ui.TurePageWnd->updatePageLabel();
}

void CLogWidget::AdjustColumnWidths()
{
    const int kind = ui.cmbLogType->currentIndex() == kLogAlarm ? kLogAlarm : kLogOperation;
    // The widths follow the width of the central widget. The loop stops at whichever is shorter,
    // the width list or the column count.
    const std::vector<int> widths = LogColumnWidths(kind, ui.centralWidget->width());
    for (int c = 0; c < int(widths.size()) && c < ui.tableWidget->columnCount(); ++c)
        ui.tableWidget->setColumnWidth(c, widths[size_t(c)]);
}

void CLogWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AdjustColumnWidths();
}

// ---- Filters and searches ---------------------------------------------------------------------------

void CLogWidget::slot_cmbLogTypeChanged(int index)
{
    // The alarm-type and device filters apply only to alarm logs, so they are shown only then.
    const bool alarm = index == kLogAlarm;
    ui.labAlarm->setVisible(alarm);
    ui.cmbAlarm->setVisible(alarm);
    ui.labDevice->setVisible(alarm);
    ui.cmbDevice->setVisible(alarm);
    InitTableHeader();
}

void CLogWidget::slot_btnSearchClick()
{
    // The table is emptied before the search, so a search that returns a message leaves no rows.
    InitTableHeader();
    LogSearch search;
    search.kind = ui.cmbLogType->currentIndex() == kLogAlarm ? kLogAlarm : kLogOperation;
    search.begin = ui.dteStartTime->dateTime().toSecsSinceEpoch();
    search.end = ui.dteLastTime->dateTime().toSecsSinceEpoch();
    // Both times are sent as seconds since the epoch. The device value is 0 for the "All" item.
    search.alarmTypeChosen = ui.cmbAlarm->currentIndex() >= 0;
    search.alarmType = ui.cmbAlarm->currentData().toInt();
    search.devId = ui.cmbDevice->currentData().toInt();
    const LogSearchResult result = RunLogSearch(CDataManager::GetInstance()->GetLogStore(), search);
    if (result.messageKey) {
        Tell(result.messageKey);
    } else {
        CPortTable* table = ui.tableWidget;
        table->setRowCount(int(result.rows.size()));
        for (int row = 0; row < int(result.rows.size()); ++row) {
            // Column 0 gets its row number from the table's numbering.
            table->setItem(row, 0, CentredItem(QString()));
            const QStringList& cells = result.rows[size_t(row)];
            for (int c = 0; c < cells.size(); ++c)
                table->setItem(row, c + 1, CentredItem(cells[c]));
        }
    }
    ui.TurePageWnd->updatePageLabel();
}

// ---- Device filter ----------------------------------------------------------------------------------

void CLogWidget::FillDeviceFilter()
{
    const QIcon rowIcon = ComboRowIcon();
    // "All" comes first, with id 0.
    ui.cmbDevice->addItem(rowIcon, Translate("Log.All"), 0);
    CDataManager* manager = CDataManager::GetInstance();
    QList<int> ids;
    // Each record is released right after its id is read. The walk then goes on by id, so a
    // released pointer is never used again. Devices without a display name are left out of the
    // combo box.
    for (DEVICE_INFO* d = manager->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        d->Release();
        ids << id;
        d = manager->GetNextDevice(id);
    }
    for (int id : ids) {
        QString name;
        if (GetDeviceDisplayName(id, &name))
            ui.cmbDevice->addItem(rowIcon, name, id);
    }
}

int CLogWidget::FindDeviceItem(long devId) const
{
    // The "All" item carries 0, so a devId of 0 matches it.
    for (int i = 0; i < ui.cmbDevice->count(); ++i)
        if (ui.cmbDevice->itemData(i).toLongLong() == devId)
            return i;
    return -1;
}

void CLogWidget::slot_addDevice(long lDevID)
{
    QString name;
    // The item data is an int. Ids outside 1..INT_MAX are ignored, and so is an id already listed.
    if (lDevID <= 0 || lDevID > INT_MAX || FindDeviceItem(lDevID) >= 0 ||
        !GetDeviceDisplayName(int(lDevID), &name))
        return;
    ui.cmbDevice->addItem(ComboRowIcon(), name, int(lDevID));
}

void CLogWidget::slot_delDevice(long lDevID, long /*lorgID*/)
{
    // The item is removed first. An id outside the int range then stops the function before the
    // store is asked to delete its alarm logs. A failed delete is only logged as a warning.
    const int index = FindDeviceItem(lDevID);
    if (index >= 0)
        ui.cmbDevice->removeItem(index);
    if (lDevID > INT_MAX || lDevID < INT_MIN)
        return;
    if (!CDataManager::GetInstance()->GetLogStore().DeleteAlarmLogsOfDevice(int(lDevID)))
        qWarning("log viewer: the alarm rows of deleted device %ld could not be deleted", lDevID);
}

void CLogWidget::slot_UpDateDevice(long lDevID)
{
    const int index = FindDeviceItem(lDevID);
    QString name;
    if (index < 0 || lDevID > INT_MAX || !GetDeviceDisplayName(int(lDevID), &name))
        return;
    ui.cmbDevice->setItemText(index, name);
}

void CLogWidget::slot_tabClick()
{
    // btnClient gives choice 1 and btnDevice gives 0. On a change the other button is unchecked,
    // so only one of them stays marked.
    const int choice = sender() == ui.btnClient ? 1 : 0;
    if (choice == m_tabChoice)
        return;
    m_tabChoice = choice;
    (choice == 1 ? ui.btnDevice : ui.btnClient)->setChecked(false);
}

// ---- Export -----------------------------------------------------------------------------------------

LogTableSnapshot CLogWidget::TableSnapshot() const
{
    // The snapshot holds the headers and cells as plain text, so the export thread never reads the
    // widgets.
    CPortTable* table = ui.tableWidget;
    // The numbers as the table shows them, also when it has not painted since the last fill.
    table->numberRows();
    LogTableSnapshot snapshot;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem* header = table->horizontalHeaderItem(c);
        snapshot.headers << (header ? header->text() : QString());
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            cells << (item ? item->text() : QString());
        }
        snapshot.rows.push_back(cells);
    }
    return snapshot;
}

void CLogWidget::slot_btnBackup()
{
    // An empty table gets a message, and no file chooser opens.
    if (ui.tableWidget->rowCount() == 0) {
        Tell(TEXT_KEY("Log.No date!"));
        return;
    }
    StartExport();
}

void CLogWidget::StartExport()
{
    // One export at a time: a finished one has emitted its result and is about to end.
    m_exportThread.wait();
    FileChooserRequest request;
    request.kind = FileChooserRequest::SaveFile;
    request.caption = Translate("Log.Save");
    // No start of its own: the chooser opens where the operator saved last in this run, else at home.
    request.filter = Translate(TEXT_KEY("Log.XML files(*.xml)"));
    // The writer refuses a store of the data folder, a file of the program or a device, and says why.
    m_exportFileName = ChooseFile(this, request);
    m_exportTable = TableSnapshot();
    m_exportError.clear();
    m_exportThread.start(QThread::InheritPriority);
    // The button stays disabled until slot_results turns it back on.
    ui.btnBackup->setEnabled(false);
}

// This static function is the thread callback: it turns the void pointer back into the page.
int CLogWidget::ExportThreadProc(void* page)
{
    if (page)
        static_cast<CLogWidget*>(page)->ExportToXml();
    return 0;
}

void CLogWidget::ExportToXml()
{
    // This runs on the export thread and fills m_exportError. The GUI thread reads that text only
    // after slot_results has joined the thread.
    const LogExportResult result = WriteLogExport(m_exportFileName, m_exportTable, &m_exportError);
    emit sig_results(result);
}

void CLogWidget::slot_results(int code)
{
    // The worker has emitted its last word; joining it makes its error text readable here.
    m_exportThread.wait();
    // The button comes back for every code. An unknown code shows nothing.
    ui.btnBackup->setEnabled(true);
    switch (code) {
    case kLogExportNoFile:
        Tell(TEXT_KEY("Log.file name is empty!"));
        break;
    case kLogExportWritten:
        // Pressing OK opens the written file with the desktop's default handler for it.
        if (AskUser(Translate("Log.The file has been exported. Is it open now?"), true, true))
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_exportFileName));
        break;
    case kLogExportFailed:
        AskUser(Translate("Log.The file could not be written:") + QLatin1Char('\n') + m_exportError, false);
        break;
    default:
        break;
    }
}
