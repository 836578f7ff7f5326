// The event list page: its form, the rows of arriving alarms, the freeze, handling and the totals.
#include "CEventWidget.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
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
    ResizeColumns();
}

CEventWidget::~CEventWidget() = default;

// ---- Arrival --------------------------------------------------------------------------------------

void CEventWidget::slot_InsertAlarmInfo(long entry)
{
    if (ui.ckbStopRefresh->isChecked())
        m_pendingAlarms.append(entry);
    else
        InsertAlarmRow(entry);
}

void CEventWidget::slot_ckbStopChange(int state)
{
    if (state != Qt::Unchecked)
        return;
    // Each row goes to the top, so the newest of the queued alarms ends on top.
    while (!m_pendingAlarms.isEmpty())
        InsertAlarmRow(m_pendingAlarms.takeFirst());
}

void CEventWidget::InsertAlarmRow(long entry)
{
    if (entry < INT_MIN || entry > INT_MAX)
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    const EventEntry* pooled = ctx->GetEventEntry(static_cast<int>(entry));
    if (!pooled)
        return;
    EventRowTexts texts;
    if (!EventRowTextsOf(*pooled, &texts))
        return;

    CPortTable* table = ui.tableEvent;
    // The cells are written without cellChanged; the header box is set once below.
    const bool blocked = table->blockSignals(true);
    table->insertRow(0);
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    table->setItem(0, kEventColCheck, check);
    QTableWidgetItem* occur = CentredItem(texts.occurTime);
    occur->setData(kEventRoleHandled, false);
    occur->setData(kEventRoleEntry, qint64(entry));
    table->setItem(0, kEventColOccurTime, occur);
    table->setItem(0, kEventColType, CentredItem(texts.type));
    table->setItem(0, kEventColDevice, CentredItem(texts.device));
    table->setItem(0, kEventColChannel, CentredItem(texts.channel));
    table->setItem(0, kEventColHandler, CentredItem(QStringLiteral("N/A")));
    table->setItem(0, kEventColHandleTime, CentredItem(QStringLiteral("N/A")));
    auto* remark = new QTableWidgetItem;
    remark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    table->setItem(0, kEventColRemark, remark);

    auto* cell = new QWidget(table);
    cell->setObjectName(QStringLiteral("wndDone"));
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* done = new QPushButton(cell);
    done->setObjectName(QStringLiteral("btndone"));
    done->setFixedSize(kDoneButtonSize, kDoneButtonSize);
    layout->addWidget(done);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    table->setCellWidget(0, kEventColStatus, cell);
    table->blockSignals(blocked);
    // A new unchecked row: a header that showed every row checked now shows some.
    if (m_header->checkState() == 2)
        m_header->setCheckState(1);

    ++ctx->nEventCount[kUnhandled];
    ++ctx->nEventCount[kTotal];
    RefreshTotals();
    connect(done, &QPushButton::clicked, this, &CEventWidget::slot_btndoneclick);
    ui.widget->updatePageLabel();
    emit sig_RefreshAlarmCount();
}

// ---- Handling -------------------------------------------------------------------------------------

QPushButton* CEventWidget::DoneButton(int row) const
{
    QWidget* cell = ui.tableEvent->cellWidget(row, kEventColStatus);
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
    if (QPushButton* done = DoneButton(row))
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
    }
    return QWidget::eventFilter(watched, event);
}

void CEventWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

void CEventWidget::ResizeColumns()
{
    FitTableColumns(ui.tableEvent, kColumnShares, width() - 10);
}
