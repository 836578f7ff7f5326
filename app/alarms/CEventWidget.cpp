// The event list page: its form, the rows of arriving alarms, the freeze, handling and the totals.
#include "CEventWidget.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <vector>

#include "CAppContext.h"
#include "CCheckBoxHeaderView.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "EventListRules.h"
#include "NamedWidget.h"
#include "SkinStyleSheet.h"
#include "TableColumnFit.h"
#include "UserRights.h"

namespace {

// The done button: a text-less square the style sheet draws (object name "btndone").
constexpr int kDoneButtonSize = 16;

// Column widths as shares of the table's visible width; no column narrower than its header text.
const std::vector<double> kColumnShares = {0.12, 0.15, 0.10, 0.10, 0.09, 0.08, 0.15, 0.12, 0.10};

// nEventCount of the application context.
enum Counter { kTotal = 0, kUnhandled = 1, kHandled = 2 };

QTableWidgetItem* CentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

void CEventWidgetClass::setupUi(QWidget* w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("CEventWidgetClass"));
    w->resize(800, 600);
    verticalLayout = new QVBoxLayout(w);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    centralWidget = Named<QWidget>(w, "centralWidget");
    gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(9, 9, 9, 9);

    horizontalLayout_7 = new QHBoxLayout;
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(25);
    horizontalLayout_7->setContentsMargins(10, 10, 10, 10);
    btnHandel = Named<QPushButton>(centralWidget, "btnHandel");
    btnHandel->setMinimumSize(75, 23);
    horizontalLayout_7->addWidget(btnHandel);
    labHandlenum = Named<QLabel>(centralWidget, "labHandlenum");
    labHandlenum->setMinimumHeight(23);
    horizontalLayout_7->addWidget(labHandlenum);
    horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ckbStopRefresh = Named<QCheckBox>(centralWidget, "ckbStopRefresh");
    ckbStopRefresh->setMinimumHeight(23);
    ckbStopRefresh->setTristate(false);
    horizontalLayout_7->addWidget(ckbStopRefresh);
    gridLayout->addLayout(horizontalLayout_7, 0, 0);

    tableEvent = Named<CPortTable>(centralWidget, "tableEvent");
    gridLayout->addWidget(tableEvent, 1, 0);
    // The pager keeps its own object name, which the skin's sheet dresses.
    widget = new CTurePageWidget(centralWidget);
    gridLayout->addWidget(widget, 2, 0);
    verticalLayout->addWidget(centralWidget);
}

CEventWidget::CEventWidget(QWidget* parent) : QWidget(parent)
{
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/logsheet.qss")));
    ui.setupUi(this);
    ui.btnHandel->setText(Translate("Event.Handel"));
    RefreshTotals();
    CPortTable* table = ui.tableEvent;
    ui.widget->setTableView(table);

    table->setColumnCount(kEventColumns);
    QStringList headers;
    for (const char* key : kEventHeaderKeys)
        headers << Translate(key);
    table->setHorizontalHeaderLabels(headers);
    m_header = new CCheckBoxHeaderView(kEventColCheck, Qt::Horizontal, table);
    table->setHorizontalHeader(m_header);

    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->showRowNumbers();

    ui.ckbStopRefresh->setText(Translate("Event.Stop Refresh"));
    connect(m_header, &CCheckBoxHeaderView::sig_HeardCheck, table, &CPortTable::slot_setAllChecked);
    connect(table, &QTableWidget::cellChanged, this, &CEventWidget::slot_setHeardCheck);
    connect(ui.btnHandel, &QPushButton::clicked, this, &CEventWidget::slot_btnHandelclick);
    connect(ui.ckbStopRefresh, &QCheckBox::stateChanged, this, &CEventWidget::slot_ckbStopChange);
    table->viewport()->installEventFilter(this);
    // Rows scrolled into view get their done cells.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MakeShownDoneCells(); });
    ResizeColumns();

    m_nextTurn.setObjectName(QStringLiteral("eventRowTurn"));
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, [this] {
        m_turnClock.invalidate();
        if (!m_arriving.isEmpty())
            AddWaitingRows();
    });
}

CEventWidget::~CEventWidget() = default;

// ---- Arrival --------------------------------------------------------------------------------------

void CEventWidget::slot_InsertAlarmInfo(long entry)
{
    if (ui.ckbStopRefresh->isChecked())
        m_pendingAlarms.append(entry);
    else
        Arrive({entry});
}

void CEventWidget::slot_ckbStopChange(int state)
{
    if (state != Qt::Unchecked)
        return;
    // Each row goes to the top, so the newest of the queued alarms ends on top.
    QList<long> queued;
    queued.swap(m_pendingAlarms);
    Arrive(std::move(queued));
}

void CEventWidget::Arrive(QList<long> entries)
{
    m_arriving.append(std::move(entries));
    AddWaitingRows();
}

void CEventWidget::AddWaitingRows()
{
    if (!m_turnClock.isValid())
        m_turnClock.start();
    // The cost of a row grows with the table (the view moves every row's done cell), so the batch
    // doubles while the budget lasts: one table insert and one relayout per batch.
    int batch = 1;
    while (!m_arriving.isEmpty() && m_turnClock.elapsed() < kInsertBudgetMs) {
        const int n = std::min<int>(batch, int(m_arriving.size()));
        InsertAlarmRows(m_arriving.mid(0, n));
        m_arriving.remove(0, n);
        batch *= 2;
    }
    // The turn ends when control returns to the event loop: the next one starts a new budget (and
    // takes the rows left waiting, if any).
    if (!m_nextTurn.isActive())
        m_nextTurn.start();
}

void CEventWidget::InsertAlarmRow(long entry)
{
    InsertAlarmRows({entry});
}

void CEventWidget::InsertAlarmRows(const QList<long>& entries)
{
    CAppContext* ctx = CAppContext::GetInstance();
    struct NewRow {
        long entry;
        EventRowTexts texts;
    };
    std::vector<NewRow> rows;
    for (long entry : entries) {
        if (entry < INT_MIN || entry > INT_MAX)
            continue;
        const EventEntry* pooled = ctx->GetEventEntry(static_cast<int>(entry));
        // An alarm of what the user may not preview gets no row and no count on the badge.
        if (!pooled || !UserRights::MayHearOfAlarm(pooled->lDevID, pooled->nChannel, pooled->nEventType))
            continue;
        NewRow row{entry, {}};
        if (EventRowTextsOf(*pooled, &row.texts))
            rows.push_back(std::move(row));
    }
    if (rows.empty())
        return;

    CPortTable* table = ui.tableEvent;
    // The cells are written without cellChanged; the header box is set once below.
    const bool blocked = table->blockSignals(true);
    const int count = int(rows.size());
    table->model()->insertRows(0, count);
    for (int i = 0; i < count; ++i) {
        // The last to arrive goes on top.
        const int r = count - 1 - i;
        const NewRow& row = rows[size_t(i)];
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Unchecked);
        table->setItem(r, kEventColCheck, check);
        QTableWidgetItem* occur = CentredItem(row.texts.occurTime);
        occur->setData(kEventRoleHandled, false);
        occur->setData(kEventRoleEntry, qint64(row.entry));
        table->setItem(r, kEventColOccurTime, occur);
        table->setItem(r, kEventColType, CentredItem(row.texts.type));
        table->setItem(r, kEventColDevice, CentredItem(row.texts.device));
        table->setItem(r, kEventColChannel, CentredItem(row.texts.channel));
        table->setItem(r, kEventColHandler, CentredItem(QStringLiteral("N/A")));
        table->setItem(r, kEventColHandleTime, CentredItem(QStringLiteral("N/A")));
        auto* remark = new QTableWidgetItem;
        remark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        table->setItem(r, kEventColRemark, remark);
    }
    table->blockSignals(blocked);
    // New unchecked rows: a header that showed every row checked now shows some.
    if (m_header->checkState() == 2)
        m_header->setCheckState(1);

    ctx->nEventCount[kUnhandled] += count;
    ctx->nEventCount[kTotal] += count;
    RefreshTotals();
    ui.widget->updatePageLabel();
    MakeShownDoneCells();
    emit sig_RefreshAlarmCount();
}

// ---- Done cells -----------------------------------------------------------------------------------

QWidget* CEventWidget::MakeDoneCell(int row)
{
    CPortTable* table = ui.tableEvent;
    if (QWidget* cell = table->cellWidget(row, kEventColStatus))
        return cell;
    if (!table->item(row, kEventColOccurTime))
        return nullptr;
    auto* cell = new QWidget(table);
    cell->setObjectName(QStringLiteral("wndDone"));
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* done = new QPushButton(cell);
    done->setObjectName(QStringLiteral("btndone"));
    done->setFixedSize(kDoneButtonSize, kDoneButtonSize);
    done->setEnabled(!IsHandled(row));
    layout->addWidget(done);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    connect(done, &QPushButton::clicked, this, &CEventWidget::slot_btndoneclick);
    table->setCellWidget(row, kEventColStatus, cell);
    m_doneCells.append(QPersistentModelIndex(table->model()->index(row, kEventColStatus)));
    return cell;
}

void CEventWidget::MakeShownDoneCells()
{
    CPortTable* table = ui.tableEvent;
    const int rows = table->rowCount();
    // Out of sight (the tab not open) no row is in view; showing the page makes the cells.
    if (rows == 0 || !table->isVisible())
        return;
    const int first = std::max(0, table->rowAt(0));
    int last = table->rowAt(table->viewport()->height() - 1);
    if (last < 0)
        last = rows - 1;
    // Rows that left the view give their cells back: new rows go in at the top, so on a shown page
    // every row passes through the view, and the view moves each cell it holds at every insert.
    for (auto it = m_doneCells.begin(); it != m_doneCells.end();) {
        const int row = it->row(); // -1 once the row is gone
        if (row >= first && row <= last) {
            ++it;
            continue;
        }
        if (row >= 0)
            table->removeCellWidget(row, kEventColStatus);
        it = m_doneCells.erase(it);
    }
    for (int row = first; row <= last && row < rows; ++row)
        MakeDoneCell(row);
}

// ---- Handling -------------------------------------------------------------------------------------

QPushButton* CEventWidget::DoneButton(int row)
{
    QWidget* cell = row >= 0 && row < ui.tableEvent->rowCount() ? MakeDoneCell(row) : nullptr;
    return cell ? cell->findChild<QPushButton*>(QStringLiteral("btndone")) : nullptr;
}

bool CEventWidget::IsHandled(int row) const
{
    const QTableWidgetItem* occur = ui.tableEvent->item(row, kEventColOccurTime);
    return occur && occur->data(kEventRoleHandled).toBool();
}

bool CEventWidget::HandleAlarmRow(int row)
{
    CPortTable* table = ui.tableEvent;
    QTableWidgetItem* occur = table->item(row, kEventColOccurTime);
    if (!occur || occur->data(kEventRoleHandled).toBool())
        return false;
    occur->setData(kEventRoleHandled, true);
    // A row not shown yet has no done cell: it is made disabled when the row comes into view.
    if (QWidget* cell = table->cellWidget(row, kEventColStatus))
        if (auto* done = cell->findChild<QPushButton*>(QStringLiteral("btndone")))
            done->setEnabled(false);
    if (QTableWidgetItem* handler = table->item(row, kEventColHandler))
        handler->setText(CDataManager::GetInstance()->currentUserName);
    if (QTableWidgetItem* time = table->item(row, kEventColHandleTime))
        time->setText(EventHandleTimeText(QDateTime::currentDateTime()));
    if (QTableWidgetItem* remark = table->item(row, kEventColRemark))
        remark->setFlags(remark->flags() & ~Qt::ItemIsEditable);

    CAppContext* ctx = CAppContext::GetInstance();
    ++ctx->nEventCount[kHandled];
    --ctx->nEventCount[kUnhandled];
    RefreshTotals();
    return true;
}

void CEventWidget::slot_btndoneclick()
{
    auto* done = qobject_cast<QPushButton*>(sender());
    QWidget* cell = done ? done->parentWidget() : nullptr;
    if (!cell)
        return;
    CPortTable* table = ui.tableEvent;
    // The row under the cell; nothing when that row does not hold it.
    const int row = table->indexAt(cell->pos()).row();
    if (row < 0 || table->cellWidget(row, kEventColStatus) != cell)
        return;
    table->selectRow(row);
    if (HandleAlarmRow(row))
        emit sig_RefreshAlarmCount();
}

void CEventWidget::slot_btnHandelclick()
{
    CPortTable* table = ui.tableEvent;
    bool handled = false;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* check = table->item(row, kEventColCheck);
        if (check && check->checkState() == Qt::Checked)
            handled |= HandleAlarmRow(row);
    }
    if (handled)
        emit sig_RefreshAlarmCount();
}

void CEventWidget::slot_setHeardCheck(int /*row*/, int column)
{
    if (column == kEventColCheck)
        ui.tableEvent->syncHeaderCheck();
}

// ---- Totals and columns ---------------------------------------------------------------------------

void CEventWidget::RefreshTotals()
{
    const CAppContext* ctx = CAppContext::GetInstance();
    ui.labHandlenum->setText(
        EventTotalsText(ctx->nEventCount[kTotal], ctx->nEventCount[kHandled], ctx->nEventCount[kUnhandled]));
}

bool CEventWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport narrows when the vertical scroll bar appears; its height sets the rows per page.
    if (watched == ui.tableEvent->viewport() && event->type() == QEvent::Resize) {
        ResizeColumns();
        ui.widget->updatePageLabel();
        MakeShownDoneCells();
    }
    return QWidget::eventFilter(watched, event);
}

void CEventWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

void CEventWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the layout has given the table its height.
    QTimer::singleShot(0, this, [this] { MakeShownDoneCells(); });
}

void CEventWidget::ResizeColumns()
{
    FitTableColumns(ui.tableEvent, kColumnShares, width() - 10);
}
