/*
 * Implements the cruise-tour editor of one live page: a stack of kCruises tables, one per cruise,
 * chosen by the tour combo, each row a preset number, a dwell time and a cell of add and delete
 * buttons. SetChannel asks the logic layer for the channel's presets and cruises when the data
 * manager has none cached, and otherwise fills the tables at once. OnPtzMsgAck fills them when the
 * cruise answer arrives and still matches the page's active window. LoadTours reads the camera of
 * m_page's active window under the window-state lock. OK sends the shown cruise to the camera as
 * one delete followed by one add per row, then closes.
 */
#include "CToollistdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CRealPlayMdl.h"
#include "ComboboxDelegate.h"
#include "DelegateEditors.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "MsgPayloads.h"
#include "RuntimeRecords.h"
#include "TimeDelegate.h"

namespace {
constexpr int kColumnWidthPx = 142;
constexpr int kCellButtonPx = 25;

// Live pages are numbered 0 to kLivePages - 1; m_page is checked before it indexes the context's
// per-page arrays.
bool ValidPage(int page)
{
    return page >= 0 && page < CAppContext::kLivePages;
}

// The cache checks in SetChannel and the reads in LoadTours both go through this one key.
std::string ChannelKey(int devId, int channel)
{
    return CRealPlayMdl::SessionKey(devId, channel);
}
} // namespace

// The designer form: the cruise selector and name on top, one table per cruise in a stack, OK and
// Cancel at the bottom.
struct CToollistdialogClass {
    QLabel* labTourID = nullptr;
    QComboBox* comTourID = nullptr;
    QLabel* labTourname = nullptr;
    QLineEdit* lineTourline = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    // tables[i] serves cruise i + 1 and sits on stack page i, which combo index i selects.
    QTableWidget* tables[CToollistdialog::kCruises] = {};
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void setupUi(QWidget* central)
    {
        central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* column = new QVBoxLayout(central);
        column->setObjectName(QStringLiteral("verticalLayout_8"));
        column->setContentsMargins(9, 9, 9, 9);
        column->setSpacing(6);

        auto* top = new QHBoxLayout;
        top->setObjectName(QStringLiteral("horizontalLayout_3"));
        labTourID = new QLabel(central);
        labTourID->setObjectName(QStringLiteral("labTourID"));
        labTourID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        top->addWidget(labTourID);
        comTourID = new QComboBox(central);
        comTourID->setObjectName(QStringLiteral("comTourID"));
        comTourID->setMinimumWidth(100);
        top->addWidget(comTourID);
        top->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        labTourname = new QLabel(central);
        labTourname->setObjectName(QStringLiteral("labTourname"));
        labTourname->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        top->addWidget(labTourname);
        lineTourline = new QLineEdit(central);
        lineTourline->setObjectName(QStringLiteral("lineTourline"));
        lineTourline->setMinimumHeight(23);
        top->addWidget(lineTourline);
        top->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        column->addLayout(top);

        stackedWidget = new QStackedWidget(central);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
        for (int i = 0; i < CToollistdialog::kCruises; ++i) {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("page_%1").arg(i + 1));
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            // Each table starts with no rows and three columns; SetupTable gives it its first row.
            tables[i] = new QTableWidget(0, 3, page);
            tables[i]->setObjectName(QStringLiteral("tableTour_%1").arg(i + 1));
            layout->addWidget(tables[i]);
            stackedWidget->addWidget(page);
        }
        column->addWidget(stackedWidget);

        auto* bottom = new QHBoxLayout;
        bottom->setObjectName(QStringLiteral("horizontalLayout_4"));
        bottom->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnOk = new QPushButton(central);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setFixedSize(75, 23);
        bottom->addWidget(btnOk);
        btnCancel = new QPushButton(central);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setFixedSize(75, 23);
        bottom->addWidget(btnCancel);
        column->addLayout(bottom);
    }
};

CToollistdialog::CToollistdialog(int page, QWidget* parent)
    : CTitleDialog(parent, true), ui(std::make_unique<CToollistdialogClass>()), m_page(page)
{
    ui->setupUi(addInnerForm(QSize(458, 383)));
    setTitle(Translate("LiveView.Tour List"));
    ui->labTourID->setText(Translate("LiveView.Tour ID"));
    ui->comTourID->setIconSize(QSize(1, 24));
    // Entries "1" to kCruises, so combo index 0 stands for cruise 1.
    for (int i = 1; i <= kCruises; ++i)
        AddTallEntry(ui->comTourID, QString::number(i));
    ui->labTourname->setText(Translate("LiveView.Tour Name"));
    const QStringList headers{Translate("LiveView.Preset point"), Translate("LiveView.Time(second)"),
                              Translate("LiveView.Operation")};
    for (QTableWidget* table : ui->tables) {
        table->setHorizontalHeaderLabels(headers);
        SetupTable(table);
    }
    ui->btnOk->setText(Translate("LiveView.Ok"));
    ui->btnCancel->setText(Translate("LiveView.Cancel"));
    // The combo is filled before this connection exists, so construction sends no signal.
    connect(ui->comTourID, &QComboBox::currentIndexChanged, this, &CToollistdialog::comTourIDChanged);
    connect(ui->btnCancel, &QPushButton::clicked, this, &CToollistdialog::btnCancel_click);
    connect(ui->btnOk, &QPushButton::clicked, this, &CToollistdialog::btnOk_click);
}

CToollistdialog::~CToollistdialog() = default;

// Maps a 1-based cruise number to its table; 1 and every number outside 2 to kCruises give
// tables[0]. Example: tour 3 gives tables[2], tour 0 gives tables[0].
QTableWidget* CToollistdialog::GetTourTable(int tour) const
{
    return tour >= 2 && tour <= kCruises ? ui->tables[tour - 1] : ui->tables[0];
}

int CToollistdialog::CurrentTourIndex() const
{
    return ui->comTourID->currentIndex();
}

QString CToollistdialog::TourName() const
{
    return ui->lineTourline->text();
}

// Column 0 is edited through a combo delegate and column 1 through a time delegate capped at
// kMaxDwellSeconds; column 2 carries the button cell. Three 142-pixel columns, 426 in all, fit the
// 440 pixels inside the 458-pixel form's 9-pixel margins.
void CToollistdialog::SetupTable(QTableWidget* table)
{
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 3; ++c)
        table->setColumnWidth(c, kColumnWidthPx);
    // The delegates belong to the table.
    table->setItemDelegateForColumn(0, new ComboboxDelegate(table));
    auto* dwell = new TimeDelegate(table);
    dwell->maxSeconds = kMaxDwellSeconds;
    table->setItemDelegateForColumn(1, dwell);
    // Every table starts with one row, and btnDelete_click never lets it lose its last one.
    AddDefaultRow(table);
}

// Appends at the end. The row's add and delete buttons connect to shared slots and do not know
// their row, so btnDelete_click finds it again from the button's position.
void CToollistdialog::AddRow(QTableWidget* table, const QString& preset, const QString& dwell)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(preset));
    table->setItem(row, 1, new QTableWidgetItem(dwell));
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton(cell);
    add->setObjectName(QStringLiteral("btnAdd"));
    add->setFixedSize(kCellButtonPx, kCellButtonPx);
    add->setToolTip(Translate("LiveView.Add"));
    layout->addWidget(add);
    auto* del = new QPushButton(cell);
    del->setObjectName(QStringLiteral("btndelete"));
    del->setFixedSize(kCellButtonPx, kCellButtonPx);
    del->setToolTip(Translate("LiveView.Delete"));
    layout->addWidget(del);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    table->setCellWidget(row, 2, cell);
    connect(add, &QPushButton::clicked, this, &CToollistdialog::btnAdd_click);
    connect(del, &QPushButton::clicked, this, &CToollistdialog::btnDelete_click);
}

void CToollistdialog::AddDefaultRow(QTableWidget* table)
{
    // Default entry: preset 1 with a 10-second dwell.
    AddRow(table, QStringLiteral("1"), QStringLiteral("10"));
}

void CToollistdialog::AddPointRow(int tour, PTZ_PRESET point)
{
    AddRow(GetTourTable(tour), QString::number(point.byPresetNo), QString::number(point.byDwell));
}

// Replaces the rows of all kCruises tables with the cached cruises of the camera in the page's
// active window; nothing changes when the page is invalid or that window has no state.
void CToollistdialog::LoadTours()
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (!ValidPage(m_page))
        return;
    std::string key;
    {
        // The lock covers only reading the window state; the key is copied out, so the data
        // manager is queried with the lock released.
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(m_page, ctx->nActiveWnd[m_page].load());
        if (!wnd)
            return;
        key = ChannelKey(wnd->lDevID, wnd->nChannel);
    }
    CDataManager* mgr = CDataManager::GetInstance();
    for (int tour = 1; tour <= kCruises; ++tour) {
        QTableWidget* table = GetTourTable(tour);
        table->setRowCount(0);
        std::vector<PTZ_PRESET> points;
        // No points or a failed read leave the default row, so no table is left empty.
        if (mgr->GetCruisePoints(key, tour, &points) < 1) {
            AddDefaultRow(table);
            continue;
        }
        for (const PTZ_PRESET& point : points)
            AddPointRow(tour, point);
    }
}

// Fills fixed slots of a request: channel in param[0], param1 and param2 in 1 and 2, devId in 6
// and the rest in 7 to 9; slots 3 to 5 keep the zero from ZeroMsg. OnPtzMsgAck reads context back
// from the request it is handed.
void CToollistdialog::Post(int id, int devId, int channel, int param1, int param2, int param7, int param8,
                           int param9, int context)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = id;
    msg.kind = MSG_KIND_REQUEST;
    msg.param[0] = channel;
    msg.param[1] = param1;
    msg.param[2] = param2;
    msg.param[6] = devId;
    msg.param[7] = param7;
    msg.param[8] = param8;
    msg.param[9] = param9;
    msg.context = context;
    PostLogicMsg(&msg);
}

// Records the channel and starts fetching the data the editor needs; it returns 0 in every case.
int CToollistdialog::SetChannel(int window, int deviceId, int channel)
{
    m_window = window;
    m_devId = deviceId;
    m_channel = channel;
    const std::string key = ChannelKey(deviceId, channel);
    CDataManager* mgr = CDataManager::GetInstance();
    // The preset list's answer goes to the panel, which shows the names; the editor needs none.
    if (!mgr->HasPtzPresets(key))
        Post(MSG_PTZ_GET_PRESETS, deviceId, channel, 0, 0, 0, 0, 0, 0);
    // Only the cruise request carries the window in context, which OnPtzMsgAck compares with the
    // active window; with cruises already cached the tables are filled at once instead.
    if (!mgr->HasPtzCruises(key))
        Post(MSG_PTZ_GET_CRUISES, deviceId, channel, 0, 0, 0, 0, 0, window);
    else
        LoadTours();
    return 0;
}

// Reacts only to a successful cruise answer for a valid page, and reloads only while the active
// window and its camera are still those of the request; every path returns 0.
int CToollistdialog::OnPtzMsgAck(const Inner_Msg_t& request, Inner_Msg_t& response)
{
    if (response.result != 0 || request.id != MSG_PTZ_GET_CRUISES || !ValidPage(m_page))
        return 0;
    CAppContext* ctx = CAppContext::GetInstance();
    const int active = ctx->nActiveWnd[m_page].load();
    if (request.context != active)
        return 0; // the user moved to another window meanwhile
    const PtzChannelRequest asked = PtzChannelRequest::Unpack(request);
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(m_page, active);
        if (!wnd || wnd->lDevID != asked.devId || wnd->nChannel != asked.channel)
            return 0; // the window shows another camera now
    }
    LoadTours();
    return 0;
}

void CToollistdialog::comTourIDChanged(int index)
{
    // The signal goes out before the stack switches page.
    emit sig_comTourIDChanged(index);
    ui->stackedWidget->setCurrentIndex(index);
}

void CToollistdialog::SetCurrentTour(int index)
{
    // Setting the combo runs comTourIDChanged only when the index really changes; the explicit
    // stack switch also covers an unchanged index.
    ui->comTourID->setCurrentIndex(index);
    ui->stackedWidget->setCurrentIndex(index);
}

void CToollistdialog::SetTourName(const QString& name)
{
    ui->lineTourline->setText(name);
}

void CToollistdialog::btnAdd_click()
{
    // Combo index i is cruise i + 1; the default row goes to the end of that table, not after the
    // clicked row.
    AddDefaultRow(GetTourTable(ui->comTourID->currentIndex() + 1));
}

void CToollistdialog::btnDelete_click()
{
    QTableWidget* table = GetTourTable(ui->comTourID->currentIndex() + 1);
    // A cruise keeps at least one row.
    if (table->rowCount() == 1) {
        ShowNotice(Translate("LiveView.This cannot be empty"));
        return;
    }
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button || !button->parentWidget())
        return;
    // The row is the one whose cell holds the clicked button.
    const QModelIndex index = table->indexAt(button->parentWidget()->pos());
    // A cell widget is a child of the table's viewport, so its position is already in the
    // coordinates indexAt expects; an invalid index leaves the table unchanged.
    if (!index.isValid())
        return;
    table->selectRow(index.row());
    table->removeRow(index.row());
}

void CToollistdialog::btnOk_click()
{
    const int index = ui->comTourID->currentIndex();
    // The name signal goes out first and in every case, even when nothing is sent to the camera
    // below.
    emit sig_upTourname(index, ui->lineTourline->text());

    CAppContext* ctx = CAppContext::GetInstance();
    // With an invalid page the window is -1 and no per-page array is read.
    const int window = ValidPage(m_page) ? ctx->nActiveWnd[m_page].load() : -1;
    bool live = false;
    int devId = 0, channel = 0;
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(m_page, window);
        // Only a window whose nState is 1 supplies the device and channel; otherwise the edits are
        // not sent.
        if (wnd && wnd->nState == 1) {
            live = true;
            devId = wnd->lDevID;
            channel = wnd->nChannel;
        }
    }
    // A refusal is logged and shown once for the whole cruise.
    if (live && CRealPlayHandle::GetInstance()->MayDrivePtz(devId, channel)) {
        const int tour = index + 1;
        // The cruise is rewritten as a whole: deleted, then every row from the top as position 1, 2, ...
        Post(MSG_PTZ_DEL_CRUISE, devId, channel, tour, 0, 0, 0, 0, window);
        QTableWidget* table = GetTourTable(tour);
        const int speed = ctx->nPtzSpeed[m_page].load();
        // Example: three rows in cruise 2 give DEL_CRUISE for 2, then ADD_CRUISE_POINT at
        // positions 1, 2 and 3, each with the page's current PTZ speed and the window as context.
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem* preset = table->item(row, 0);
            const QTableWidgetItem* dwell = table->item(row, 1);
            // A text that is not a number counts as 0.
            const int presetNo = preset ? preset->text().toInt() : 0;
            const int seconds = dwell ? dwell->text().toInt() : 0;
            Post(MSG_PTZ_ADD_CRUISE_POINT, devId, channel, tour, presetNo, seconds, speed, row + 1, window);
        }
    }
    // The dialog closes whether or not anything was sent.
    close();
}

void CToollistdialog::btnCancel_click()
{
    close();
}
