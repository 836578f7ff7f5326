/*
 * Runs the LAN device search window, from the search request to adding devices and changing one
 * device's network settings. Search and Refresh post a search message to the logic layer for the
 * chosen model family; ConfigureService then delivers result notices that fill the table one
 * family group at a time. Add asks for credentials and a group through CDeviceLogindialog, stores
 * the ticked rows and removes them from the table. Modify runs CDeviceModifyDialog for the
 * selected row, sends the change and records it as pending. The answer is applied only when it
 * matches a pending change by row and old address.
 */
#include "CDeviceSearchDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cstring>

#include "CAppContext.h"
#include "CCheckBoxHeaderView.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CHintDialog.h"
#include "CIPLineEdit.h"
#include "CIPTableWidgetItem.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CWaitingDialog.h"
#include "ComboRowIcon.h"
#include "ConfigureService.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "LogicRoutes.h"
#include "NetSettingsRules.h"
#include "TextKey.h"

namespace {

// The enum values are the table's column indexes, and kColumns sizes both the header key array and
// the column width shares.
enum Column { kColCheck = 0, kColAddress, kColModel, kColType, kColMac, kColPort, kColumns };

QPushButton* Button(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(Translate(key), parent);
    button->setObjectName(QString::fromLatin1(name));
    // 75 x 23, wider when a translated text (with its icon) needs it.
    button->setFixedHeight(23);
    button->setMinimumWidth(75);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Returns the result of exec(), which callers compare with QDialog::Accepted; without Cancel the
// box offers only its OK.
int Ask(QWidget* parent, const char* key, bool withCancel)
{
    CInformation box(parent);
    box.setText(Translate(key));
    if (withCancel)
        box.showCancel();
    return box.exec();
}

QTableWidgetItem* Centred(QTableWidgetItem* item)
{
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// The skin's 4-strip button picture: the first strip in skin 1, the last in the others.
QIcon StripIcon(const char* picture)
{
    const CAppContext* context = CAppContext::GetInstance();
    return QIcon(context->CutPixmapColumn(context->strSkinPath + QLatin1String(picture), 4,
                                          context->nSkinType == 1 ? 0 : 3));
}

// Unlike Ask, the hint is shown without waiting for the operator.
void ShowHint(QWidget* parent, const char* key)
{
    auto* hint = new CHintDialog(parent);
    hint->addHint(Translate(key), 0);
    hint->myShow();
}

} // namespace

CDeviceSearchDialog::CDeviceSearchDialog(QWidget* parent) : CTitleDialog(parent)
{
    // Cancel and the title bar both close the dialog, and closing deletes it, so the pointer Open
    // returned is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget* form = addInnerForm(QSize(788, 423));
    form->setObjectName(QStringLiteral("CDeviceSearchDialogClass"));
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(form);

    // Search row; the address range stays hidden: it is never sent and filters nothing.
    auto* searchRow = new QHBoxLayout;
    searchRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    searchRow->addWidget(Label(form, "labDeviceModel", Translate("Device.Device Model:")));
    m_cmbDeviceModel = new QComboBox(form);
    m_cmbDeviceModel->setObjectName(QStringLiteral("cmbDeviceModel"));
    m_cmbDeviceModel->setMinimumSize(80, 23);
    searchRow->addWidget(m_cmbDeviceModel);
    searchRow->addStretch();
    QLabel* labSegment = Label(form, "labSegment", Translate("Device.Device Segment:"));
    m_lineIPstart = new CIPLineEdit(form);
    m_lineIPstart->setObjectName(QStringLiteral("lineIPstart"));
    QLabel* dash = Label(form, "label_2", QStringLiteral(" - "));
    m_lineIPend = new CIPLineEdit(form);
    m_lineIPend->setObjectName(QStringLiteral("lineIPend"));
    for (CIPLineEdit* edit : {m_lineIPstart, m_lineIPend}) {
        edit->setFixedWidth(130);
        edit->setMinimumHeight(23);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{labSegment, m_lineIPstart, dash, m_lineIPend}) {
        searchRow->addWidget(w);
        w->hide();
    }
    m_btnSerch = Button(form, "btnSerch", TEXT_KEY("Device.Search"));
    searchRow->addWidget(m_btnSerch);
    outer->addLayout(searchRow);

    // Tool row.
    auto* autoWnd = new QWidget(form);
    autoWnd->setObjectName(QStringLiteral("AutoWnd"));
    auto* toolRow = new QHBoxLayout(autoWnd);
    toolRow->setObjectName(QStringLiteral("horizontalLayout"));
    toolRow->setSpacing(10);
    toolRow->setContentsMargins(6, 6, 6, 6);
    m_btnRefresh = Button(autoWnd, "btnRefresh", TEXT_KEY("Device.Refresh"));
    m_btnModify = Button(autoWnd, "btnModify", TEXT_KEY("Device.Modify"));
    m_btnRefresh->setIcon(StripIcon("/Devices/Refresh.png"));
    m_btnModify->setIcon(StripIcon("/Devices/edit_IP.png"));
    toolRow->addWidget(m_btnRefresh);
    toolRow->addWidget(m_btnModify);
    toolRow->addStretch();
    toolRow->addWidget(Label(autoWnd, "labNumber", Translate("Device.Search Device Number:")));
    m_labnum = Label(autoWnd, "labnum", QStringLiteral("0"));
    toolRow->addWidget(m_labnum);
    outer->addWidget(autoWnd);

    // Result table.
    m_table = new CPortTable(form);
    m_table->setObjectName(QStringLiteral("tableAuto"));
    // The header draws a check box over column 0: ticking it runs slot_setAllChecked on every row,
    // and each change in a row's check cell syncs the header box back through slot_setHeardCheck.
    m_header = new CCheckBoxHeaderView(kColCheck, Qt::Horizontal, m_table);
    m_table->setHorizontalHeader(m_header);
    m_table->setColumnCount(kColumns);
    const char* const headerKeys[kColumns] = {TEXT_KEY("Device.No."),          TEXT_KEY("Device.IP"),
                                              TEXT_KEY("Device.Device Model"), TEXT_KEY("Device.Device Type"),
                                              TEXT_KEY("Device.Mac"),          TEXT_KEY("Device.Port")};
    QStringList headers;
    for (const char* key : headerKeys)
        headers << Translate(key);
    m_table->setHorizontalHeaderLabels(headers);
    // The check column is left out of the sortable columns, so clicking its header only toggles
    // the box.
    m_header->sortableColumns = {kColAddress, kColModel, kColType, kColMac, kColPort};
    m_header->setSortIndicator(kColAddress, Qt::AscendingOrder);
    m_header->setSortIndicatorShown(true);
    m_header->setSectionsClickable(true);
    m_table->showRowNumbers();
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(m_table);
    connect(m_header, &QHeaderView::sectionClicked, m_table, qOverload<int>(&CPortTable::sortByColumn));
    connect(m_header, &CCheckBoxHeaderView::sig_HeardCheck, m_table, &CPortTable::slot_setAllChecked);
    connect(m_table, &QTableWidget::cellChanged, this, &CDeviceSearchDialog::slot_setHeardCheck);

    // Button row.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    buttonRow->addStretch();
    m_btnOk = Button(form, "btnOk", TEXT_KEY("Device.Add"));
    m_btnCancel = Button(form, "btnCancel", TEXT_KEY("Device.Cancel"));
    buttonRow->addWidget(m_btnOk);
    buttonRow->addWidget(m_btnCancel);
    outer->addLayout(buttonRow);

    m_waiting = new CWaitingDialog(form);
    m_waiting->setObjectName(QStringLiteral("waiting"));
    m_waiting->setGeometry(348, 200, 35, 35);
    // It lies over the result table: shown only while a search runs, so that it takes no click meant
    // for a row.
    m_waiting->hide();

    m_lineIPstart->setOctet(192, 0);
    m_lineIPstart->setOctet(168, 1);
    m_lineIPstart->setOctet(1, 2);
    m_lineIPstart->setOctet(1, 3);
    m_lineIPend->setOctet(192, 0);
    m_lineIPend->setOctet(168, 1);
    m_lineIPend->setOctet(1, 2);
    m_lineIPend->setOctet(255, 3);

    // Model list: all families first, then one item per known family.
    SetComboRowHeight(m_cmbDeviceModel);
    const QIcon rowIcon = ComboRowIcon();
    // The item data is the family id that ReadSelectedModel reads back and StartSearch posts as
    // param[1].
    m_cmbDeviceModel->addItem(rowIcon, Translate("Device.ALL"), DeviceSearchRules::kAllFamilies);
    CDataManager* mgr = CDataManager::GetInstance();
    const CInitLanguage* language = CInitLanguage::GetInstance();
    int fac = 0;
    MODEL_INFO model;
    // The loop goes on while the data manager returns 0 and stops at the first other result; each
    // pass adds the family fac with its translated name.
    for (int r = mgr->GetFirstModelInfo(&fac, &model); r == 0; r = mgr->GetNextModelInfo(fac, &fac, &model))
        m_cmbDeviceModel->addItem(
            rowIcon, language->Translate(QString::fromStdString(FieldString(model.szInfo))), fac);
    // When at least one family is known, the first family is preselected rather than ALL.
    if (m_cmbDeviceModel->count() > 1)
        m_cmbDeviceModel->setCurrentIndex(1);

    setTitle(Translate("Device.Auto Search"));

    m_searchTimer.setSingleShot(true);
    // The single-shot timer ends the busy state if no notice reports the search as finished within
    // kSearchTimeoutMs; SetSearching(false) stops the timer when the notice comes first.
    m_searchTimer.setInterval(DeviceSearchRules::kSearchTimeoutMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { SetSearching(false); });

    connect(m_btnRefresh, &QPushButton::clicked, this, &CDeviceSearchDialog::btnRefresh_click);
    connect(m_btnSerch, &QPushButton::clicked, this, &CDeviceSearchDialog::btnSerch_click);
    connect(m_btnModify, &QPushButton::clicked, this, &CDeviceSearchDialog::btnModify_click);
    connect(m_btnOk, &QPushButton::clicked, this, &CDeviceSearchDialog::btnAdd_click);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDeviceSearchDialog::btnCancel_click);
    // Without a service instance, no search results or change answers reach this dialog.
    if (ConfigureService* service = ConfigureService::Instance()) {
        connect(service, &ConfigureService::sig_searchResult, this, &CDeviceSearchDialog::slot_searchResult);
        connect(service, &ConfigureService::sig_ChangeDevInfoResult, this,
                &CDeviceSearchDialog::slot_ChangeDevInfoResult);
        connect(service, &ConfigureService::sig_ChangeOverNetDevInfoResult, this,
                &CDeviceSearchDialog::slot_ChangeOverNetDevInfoResult);
    }
}

CDeviceSearchDialog::~CDeviceSearchDialog() = default;

// The dialog is modal but shown with show(), so this returns at once while the window stays open.
CDeviceSearchDialog* CDeviceSearchDialog::Open(QWidget* page)
{
    auto* dialog = new CDeviceSearchDialog(page);
    dialog->resize(717, 455);
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

void CDeviceSearchDialog::resizeEvent(QResizeEvent* event)
{
    CTitleDialog::resizeEvent(event);
    // The 18 pixels are taken off before the shares are applied, and each width is truncated. For
    // example, at a width of 717, w is 699: the address column gets int(125.82) = 125, the Mac
    // column int(153.78) = 153, and each 0.15 column int(104.85) = 104.
    const double w = width() - 18;
    const double shares[kColumns] = {0.15, 0.18, 0.15, 0.15, 0.22, 0.15};
    for (int c = 0; c < kColumns; ++c)
        m_table->setColumnWidth(c, int(w * shares[c]));
}

void CDeviceSearchDialog::btnSerch_click()
{
    auto number = [](const CIPLineEdit* edit) {
        qint64 n = 0;
        for (int i = 0; i < 4; ++i)
            n = n * 1000 + edit->getOctet(i);
        return n;
    };
    if (number(m_lineIPstart) > number(m_lineIPend)) {
        Ask(this, TEXT_KEY("Device.Start IP address is beyond the end IP address!"), false);
        return;
    }
    // Only Search enters the busy state: it disables the controls, shows the waiting mark and
    // starts the timeout.
    SetSearching(true);
    StartSearch();
}

void CDeviceSearchDialog::btnRefresh_click()
{
    // Refresh starts the same search without the busy state, so the controls stay enabled and no
    // timeout runs; the m_searching check in slot_searchResult then leaves the controls untouched
    // when the finished notice arrives.
    StartSearch();
}

void CDeviceSearchDialog::StartSearch()
{
    // The progress tracker is restarted and the chosen family is read before the request is built,
    // so param[1] carries the current combo choice.
    m_progress.Start();
    ReadSelectedModel();
    Inner_Msg_t msg;
    // The message is zeroed first so that its unset fields go out as 0.
    std::memset(&msg, 0, sizeof msg);
    msg.id = MSG_SEARCH_DEVICE;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[0] = 0;
    msg.param[1] = m_family;
    PostLogicMsg(&msg);
    // The stored results and the table are emptied after the request is posted; notices for this
    // search then refill them through FillResultGroup.
    CDataManager::GetInstance()->ClearSearchResults();
    ClearResults();
}

void CDeviceSearchDialog::ReadSelectedModel()
{
    m_family = m_cmbDeviceModel->currentIndex() < 0 ? DeviceSearchRules::kAllFamilies
                                                    : m_cmbDeviceModel->currentData().toInt();
}

void CDeviceSearchDialog::ClearResults()
{
    if (m_table->rowCount() > 0) {
        m_table->clearContents();
        m_table->setRowCount(0);
    }
    // With no rows left, the header box is unticked directly; no cellChanged signal would do it.
    m_header->setCheckState(0);
    UpdateCount();
}

void CDeviceSearchDialog::UpdateCount()
{
    m_labnum->setText(QString::number(m_table->rowCount()));
}

void CDeviceSearchDialog::SetSearching(bool searching)
{
    m_searching = searching;
    // The table is disabled too, so rows cannot be ticked, selected or sorted while results are
    // still arriving.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cmbDeviceModel, m_btnSerch, m_btnRefresh, m_btnModify,
                                                      m_table, m_btnOk})
        w->setEnabled(!searching);
    if (searching) {
        m_waiting->setShowWhenStopped(true);
        m_waiting->startWaiting();
        m_waiting->show();
        m_waiting->raise();
        m_searchTimer.start();
    } else {
        m_searchTimer.stop();
        m_waiting->stopWaiting();
        m_waiting->setShowWhenStopped(false);
        m_waiting->hide();
    }
}

void CDeviceSearchDialog::slot_searchResult(SearchResultNotice notice)
{
    int family = -1;
    // family stays -1 unless the notice names a result group to show; finished says whether the
    // search has ended.
    const bool finished = m_progress.OnNotice(notice, &family);
    if (family >= 0)
        ShowResultGroup(family);
    if (finished && m_searching)
        SetSearching(false);
}

void CDeviceSearchDialog::ShowResultGroup(int family)
{
    // Families outside 0..kMaxFamily are ignored rather than read.
    if (family >= 0 && family <= DeviceSearchRules::kMaxFamily)
        FillResultGroup(family);
}

void CDeviceSearchDialog::FillResultGroup(int family)
{
    // The addresses already listed are handed to NewResultRows, which is given the set of rows
    // that are already on screen.
    QSet<QString> shown;
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (const QTableWidgetItem* item = m_table->item(row, kColAddress))
            shown.insert(item->text());
    // Without the blocker, each setItem would emit cellChanged and resync the header once per
    // cell; it is synced once below instead.
    const QSignalBlocker quiet(m_table); // the header box is set once the rows are in
    for (const DeviceSearchRules::ResultRow& result : DeviceSearchRules::NewResultRows(family, &shown)) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        auto* check = Centred(new QTableWidgetItem);
        check->setCheckState(Qt::Unchecked);
        m_table->setItem(row, kColCheck, check);
        m_table->setItem(row, kColAddress, Centred(new CIPTableWidgetItem(result.address)));
        m_table->setItem(
            row, kColModel,
            Centred(new QTableWidgetItem(CInitLanguage::GetInstance()->Translate(result.modelKey))));
        m_table->setItem(row, kColType, Centred(new QTableWidgetItem(Translate(result.typeKey))));
        m_table->setItem(row, kColMac, Centred(new QTableWidgetItem(result.mac)));
        m_table->setItem(row, kColPort, Centred(new QTableWidgetItem(QString::number(result.port))));
    }
    // The row numbers are redrawn after the inserts, then the header box and the device count are
    // brought up to date.
    m_table->numberRows();
    slot_setHeardCheck(0, kColCheck);
    UpdateCount();
}

void CDeviceSearchDialog::slot_setHeardCheck(int /*row*/, int column)
{
    if (column == kColCheck)
        m_table->syncHeaderCheck();
}

void CDeviceSearchDialog::btnAdd_click()
{
    bool any = false;
    // The scan stops at the first ticked row; only the yes-or-no answer is needed here.
    for (int row = 0; row < m_table->rowCount() && !any; ++row)
        if (const QTableWidgetItem* item = m_table->item(row, kColCheck))
            any = item->checkState() == Qt::Checked;
    if (!any) {
        Ask(this, DeviceSearchRules::kNothingTicked, false);
        return;
    }
    // Nothing is stored unless the operator confirms in the box that offers Cancel.
    if (Ask(this, DeviceSearchRules::kConfirmAdd, true) == QDialog::Accepted)
        AddTickedDevices();
}

void CDeviceSearchDialog::AddTickedDevices()
{
    std::vector<DeviceSearchRules::TickedRow> ticked;
    int tickedRows = 0;
    // Every ticked row is counted, but at most kMaxBulkAdd rows are collected, so tickedRows can
    // be larger than ticked.size().
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* check = m_table->item(row, kColCheck);
        const QTableWidgetItem* address = m_table->item(row, kColAddress);
        if (!check || !address || check->checkState() != Qt::Checked)
            continue;
        ++tickedRows;
        if (int(ticked.size()) < DeviceSearchRules::kMaxBulkAdd)
            ticked.push_back(DeviceSearchRules::TickedRow{row, address->text()});
    }
    // When AnyStillStored finds none of the collected rows, the method returns before asking for
    // credentials.
    if (ticked.empty() || !DeviceSearchRules::AnyStillStored(ticked))
        return;
    CDeviceLogindialog login;
    // A rejected login dialog leaves every row and tick as they were.
    if (login.exec() != QDialog::Accepted)
        return;
    const DeviceSearchRules::AddedDevices added = DeviceSearchRules::AddTicked(
        ticked, login.userName(), login.password(), login.groupId(), LogicPort<IMainFrame>::Get());
    for (int row : added.rows) // from the last row up, so the indices left stay valid
        m_table->removeRow(row);
    // The page hears of the change only when at least one device was stored.
    if (!added.rows.empty())
        emit sig_devicesAdded();
    const int stored = int(added.rows.size());
    // For example, with 3 rows ticked and 3 stored, the short hint is shown. With 3 ticked and 2
    // stored, the box shows AddedNotice(3, 3, 2), and the row that was not stored stays in the
    // table, ticked.
    if (stored == tickedRows) {
        ShowHint(this, DeviceSearchRules::kAddedNotice);
    } else {
        // Rows stay ticked: a box the operator reads says how many were added and why not the rest.
        CInformation box(this);
        box.setText(DeviceSearchRules::AddedNotice(tickedRows, int(ticked.size()), stored));
        box.exec();
    }
    // Removing rows does not pass through the blocked insert path, so the header box and the count
    // are brought up to date here.
    slot_setHeardCheck(0, kColCheck);
    UpdateCount();
}

void CDeviceSearchDialog::btnModify_click()
{
    const int row = m_table->currentRow();
    const QTableWidgetItem* address = row < 0 ? nullptr : m_table->item(row, kColAddress);
    // The selected row must have both its address and its check cell; otherwise the operator is
    // asked to select a device.
    if (!address || !m_table->item(row, kColCheck)) {
        Ask(this, DeviceSearchRules::kSelectDevice, false);
        return;
    }
    SEARCH_DEVICE_INFO result;
    std::memset(&result, 0, sizeof result);
    const QByteArray utf8 = address->text().toUtf8();
    // The address is copied as UTF-8 into the zeroed fixed-size field, bounded by sizeof szDevIP,
    // and then used as the lookup key.
    CopyUtf8Field(result.szDevIP, sizeof result.szDevIP, utf8.constData(), size_t(utf8.size()));
    // The method returns without a message when no stored result has this address, or when the
    // result's devcFac is neither 0 nor 10.
    if (CDataManager::GetInstance()->GetSearchResultByAddress(&result) != 0 ||
        (result.devcFac != 0 && result.devcFac != 10))
        return;
    CDeviceModifyDialog dialog;
    dialog.SetSearchInfo(result);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const LOGININFO login =
        DeviceSearchRules::OverNetLogin(row, result, dialog.userName(), dialog.password());
    // The change is recorded before it is sent, so an answer that arrives at any time after the
    // call can find it.
    m_pendingChanges.push_back(PendingChange{row, address->text()});
    CConfigureHandle::GetInstance()->SetConfigOverNet(dialog.netBlock(), login);
}

// The first match is erased and reported. Answers this dialog did not request, or a second answer
// for the same change, find nothing and are ignored.
bool CDeviceSearchDialog::TakePendingChange(int row, const QString& oldAddress)
{
    for (auto it = m_pendingChanges.begin(); it != m_pendingChanges.end(); ++it)
        if (it->row == row && it->oldAddress == oldAddress) {
            m_pendingChanges.erase(it);
            return true;
        }
    return false;
}

void CDeviceSearchDialog::slot_ChangeOverNetDevInfoResult(LanNetSettingsAnswer answer)
{
    const QString oldAddress = QString::fromStdString(FieldString(answer.login.szAddress));
    const int row = answer.login.nValue4;
    if (!TakePendingChange(row, oldAddress))
        return;
    // The pending entry is already taken at this point, so a failed change is reported once and
    // not retried.
    if (answer.result != 0) {
        Ask(this, DeviceSearchRules::kChangeFailed, false);
        return;
    }
    CDataManager::GetInstance()->UpdateSearchResultNetConfig(oldAddress.toUtf8().constData(), &answer.net);
    QTableWidgetItem* item = m_table->item(row, kColAddress);
    // Rows removed by Add can shift indices, so the cell is rewritten only while it still shows
    // the old address.
    if (item && item->text() == oldAddress)
        item->setText(NetSettingsRules::DottedText(answer.net.byIPv4));
    // The hint is shown without a parent.
    ShowHint(nullptr, DeviceSearchRules::kChangedNotice);
}

void CDeviceSearchDialog::slot_ChangeDevInfoResult(NetSettingsAnswer answer)
{
    const QString oldAddress = QString::fromStdString(FieldString(answer.login.szAddress));
    const int row = answer.login.nValue4;
    if (!TakePendingChange(row, oldAddress))
        return;
    if (answer.result != 0) {
        Ask(this, DeviceSearchRules::kChangeFailed, false);
        return;
    }
    // The stored search result is keyed by the old address, so it is updated before the table
    // shows the new one.
    CDataManager::GetInstance()->UpdateSearchResultAddress(oldAddress.toUtf8().constData(), answer.net);
    if (QTableWidgetItem* item = m_table->item(row, kColAddress)) {
        if (item->text() == oldAddress)
            item->setText(QString::fromStdString(FieldString(answer.net.szIP)));
        // The port cell of that row is set from the answer, even when the address cell no longer
        // shows the old address.
        if (QTableWidgetItem* port = m_table->item(row, kColPort))
            port->setText(QString::number(answer.net.nPort));
    }
    ShowHint(nullptr, DeviceSearchRules::kChangedNotice);
}

void CDeviceSearchDialog::btnCancel_click()
{
    // With WA_DeleteOnClose set, this close also deletes the dialog.
    close();
}
