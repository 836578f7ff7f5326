/*
 * A side pane of the playback page, built in one of two modes: a device pane, which lists online
 * devices and searches them, and a local pane, which lists every device and searches the local
 * record index. The tree's ticked channels are kept in m_checked as device and channel keys, never
 * as items, so the tree can drop and rebuild items while the ticks remain. In the device pane, a
 * device that logs out is parked with its ticked channels and gets them back when it logs in
 * again. A device search with more than one tick builds m_queryList and issues one query at a
 * time, through IssueQuery and then QueryNextChannel, keeping the search button disabled until the
 * chain ends. A single search, and every local search, uses m_singleQuery, and a timer reports the
 * active window's local play position.
 */
#include "CPlaybackMenuwnd.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDecodeChannel.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "CRecordIndex.h"
#include "CSearchEdit.h"
#include "ChannelRights.h"
#include "DataNotifier.h"
#include "DecodeChannelPool.h"
#include "DefDateTimeEdit.h"
#include "FieldText.h"
#include "PlaybackNames.h"
#include "TextKey.h"
#include "UserRights.h"

namespace {

// Skin type whose query-condition button text is light (#ebebeb) rather than black.
constexpr int kSkinBlank = 1;

int KindOf(const QTreeWidgetItem* item)
{
    // A null item gives -1, which is compared against the node kinds.
    return item ? item->data(0, ItemRoleKind).toInt() : -1;
}

QByteArray AddressOf(const DEVICE_INFO* device)
{
    // The IP field is turned into bytes with its length given, so the array holds exactly the
    // text.
    const std::string text = FieldString(device->szDevIP);
    return QByteArray(text.data(), int(text.size()));
}

QIcon BlankIcon()
{
    // A transparent 24 by 24 icon, so entries without an image line up with the combos' 24 by 24
    // icon size.
    QPixmap blank(24, 24);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

CPlaybackMenuwnd::CPlaybackMenuwnd(QWidget* parent, int mode)
    : QWidget(parent), m_mode(mode == kLocalPane ? kLocalPane : kDevicePane), m_tree(nullptr, false)
{
    BuildForm();
    // Built after BuildForm, which creates Backtree.
    m_tree = DeviceTreeBuilder(Backtree, false);
    // Only channels the user has the playback right for are shown.
    m_tree.SetChannelFilter(
        [](int devId, int channel) { return HasPlaybackRight(ChannelRights::Key(devId, channel)); });
    m_tree.SetChannelItemStyle([](int channel) { return PlaybackChannelName(QString(), channel); },
                               m_mode == kDevicePane);

    spacebtn->hide();
    lineSearch->setTreeWidget(Backtree);
    Backtree->header()->hide();
    Backtree->setMouseTracking(true);

    btnDevicetree->setText(Translate("PlayBack.Device Tree"));
    btnQueryCondition->setText(Translate("PlayBack.Query Condition"));
    CAppContext* context = CAppContext::GetInstance();
    m_checkedColor = context->nSkinType == kSkinBlank ? QStringLiteral("#ebebeb") : QStringLiteral("#000000");
    m_uncheckedColor = QStringLiteral("#7e7e7e");
    m_conditionsOpen = true;
    ApplyConditionStyle();

    btnSearch->setText(Translate("PlayBack.Search"));
    btnSearchResults->setText(Translate("PlayBack.Results"));
    rdoRecord->setText(Translate("PlayBack.Record"));
    rdoPicture->setText(Translate("PlayBack.Picture"));
    rdoRecord->setChecked(true);
    // setChecked does not raise clicked, and the signals are connected only later, so the record
    // state is set by this direct call.
    rdoRecord_click();

    labRecordType->setText(Translate("PlayBack.Record Type:"));
    // The record types are filled before the local pane below selects index 1 among them.
    FillRecordTypes();
    labStreamType->setText(Translate("PlayBack.Stream Type:"));
    cmbStreamType->setIconSize(QSize(24, 24));
    cmbStreamType->addItem(BlankIcon(), Translate("PlayBack.Main Stream"));
    cmbStreamType->addItem(BlankIcon(), Translate("PlayBack.Sub Stream"));

    labStartTime->setText(Translate("PlayBack.Start Time:"));
    labFinishTime->setText(Translate("PlayBack.Finish Time:"));
    // A search covers one day: today from midnight to the last second.
    const QDate today = QDate::currentDate();
    dateTimeEditStart->getDateTime(QDateTime(today, QTime(0, 0, 0)));
    dateTimeEditFinish->getDateTime(QDateTime(today, QTime(23, 59, 59)));

    LoadGroups();
    // The timer drives timerEvent, which reports the position of a local play.
    m_timerId = startTimer(kTimerMs);

    DataNotifier* data = DataNotifier::Instance();
    // The local pane keeps the spacer label in the results button's place, hides the stream type,
    // lists every device and only refreshes an item's text on login.
    if (m_mode == kLocalPane) {
        cmbRecordType->setCurrentIndex(1);
        btnSearchResults->hide();
        spacebtn->show();
        labStreamType->hide();
        cmbStreamType->hide();
        LoadAllDevices();
        connect(data, &DataNotifier::sig_DeviceAdded, this, &CPlaybackMenuwnd::slot_InsertDevice);
        connect(data, &DataNotifier::sig_DeviceLoggedIn, this, &CPlaybackMenuwnd::slot_UpDateDevice);
    } else {
        // The device pane lists online devices only; a login inserts a device and gives back its
        // parked ticks, and a logout parks it.
        LoadOnlineDevices();
        connect(data, &DataNotifier::sig_DeviceLoggedIn, this,
                &CPlaybackMenuwnd::slot_insertDeviceToPlaybackDlg);
        connect(data, &DataNotifier::sig_DeviceLoggedOut, this,
                &CPlaybackMenuwnd::slot_delDeviceToPlaybackDlg);
    }
    // The index-change connection is made afterwards in ConnectSignals, so the type code is set
    // here by hand for the combo's initial choice, index 1 in the local pane.
    slot_OnChangeType(cmbRecordType->currentIndex());
    ConnectSignals();
}

CPlaybackMenuwnd::~CPlaybackMenuwnd() = default;

void CPlaybackMenuwnd::BuildForm()
{
    setObjectName(QStringLiteral("CPlaybackMenuwnd"));
    // The widgets are built by hand: the device tree button and frame, the query-condition button
    // and frame, then a row with the spacer, search and results buttons.
    resize(281, 594);
    setWindowTitle(QStringLiteral("CPlaybackMenuwnd"));
    verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);

    btnDevicetree = new QPushButton(this);
    btnDevicetree->setObjectName(QStringLiteral("btnDevicetree"));
    btnDevicetree->setFixedHeight(40);
    verticalLayout->addWidget(btnDevicetree);

    frameDevicetree = new QFrame(this);
    frameDevicetree->setObjectName(QStringLiteral("frameDevicetree"));
    frameDevicetree->setFrameShape(QFrame::StyledPanel);
    frameDevicetree->setFrameShadow(QFrame::Raised);
    frameDevicetree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout_4 = new QVBoxLayout(frameDevicetree);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);
    verticalLayout_4->setContentsMargins(11, 11, 11, 11);
    lineSearch = new CSearchEdit(frameDevicetree);
    lineSearch->setObjectName(QStringLiteral("lineSearch"));
    lineSearch->setMinimumHeight(23);
    verticalLayout_4->addWidget(lineSearch);
    Backtree = new QTreeWidget(frameDevicetree);
    Backtree->setObjectName(QStringLiteral("Backtree"));
    Backtree->setColumnCount(1);
    Backtree->setStyleSheet(QString());
    verticalLayout_4->addWidget(Backtree);
    verticalLayout->addWidget(frameDevicetree);

    btnQueryCondition = new QPushButton(this);
    btnQueryCondition->setObjectName(QStringLiteral("btnQueryCondition"));
    btnQueryCondition->setFixedHeight(40);
    verticalLayout->addWidget(btnQueryCondition);

    frameQueryCondition = new QFrame(this);
    frameQueryCondition->setObjectName(QStringLiteral("frameQueryCondition"));
    frameQueryCondition->setFrameShape(QFrame::StyledPanel);
    frameQueryCondition->setFrameShadow(QFrame::Raised);
    frameQueryCondition->setMaximumHeight(260);
    verticalLayout_2 = new QVBoxLayout(frameQueryCondition);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(3);
    verticalLayout_2->setContentsMargins(11, 11, 11, 2);

    PICWnd = new QWidget(frameQueryCondition);
    PICWnd->setObjectName(QStringLiteral("PICWnd"));
    PICWnd->setMinimumHeight(23);
    horizontalLayout_2 = new QHBoxLayout(PICWnd);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(15);
    horizontalLayout_2->setContentsMargins(11, 11, 11, 11);
    horizontalLayout_2->addStretch();
    rdoRecord = new QRadioButton(PICWnd);
    rdoRecord->setObjectName(QStringLiteral("rdoRecord"));
    horizontalLayout_2->addWidget(rdoRecord);
    rdoPicture = new QRadioButton(PICWnd);
    rdoPicture->setObjectName(QStringLiteral("rdoPicture"));
    horizontalLayout_2->addWidget(rdoPicture);
    horizontalLayout_2->addStretch();
    verticalLayout_2->addWidget(PICWnd);

    // Each helper adds its widget to verticalLayout_2 as it is called, so the order of the calls
    // below is the form's order from top to bottom.
    auto label = [this](const char* name) {
        auto* l = new QLabel(frameQueryCondition);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumHeight(23);
        verticalLayout_2->addWidget(l);
        return l;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(frameQueryCondition);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumHeight(23);
        verticalLayout_2->addWidget(c);
        return c;
    };
    auto edit = [this](const char* name) {
        auto* e = new DefDateTimeEdit(frameQueryCondition);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumHeight(23);
        verticalLayout_2->addWidget(e);
        return e;
    };
    labRecordType = label("labRecordType");
    cmbRecordType = combo("cmbRecordType");
    labStreamType = label("labStreamType");
    cmbStreamType = combo("cmbStreamType");
    labStartTime = label("labStartTime");
    dateTimeEditStart = edit("dateTimeEditStart");
    labFinishTime = label("labFinishTime");
    dateTimeEditFinish = edit("dateTimeEditFinish");
    verticalLayout->addWidget(frameQueryCondition);

    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    horizontalLayout = new QHBoxLayout(frame);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(11, 7, 11, 9);
    spacebtn = new QLabel(frame);
    spacebtn->setObjectName(QStringLiteral("spacebtn"));
    spacebtn->setFixedSize(75, 23);
    horizontalLayout->addWidget(spacebtn);
    btnSearch = new QPushButton(frame);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setFixedSize(75, 23);
    horizontalLayout->addWidget(btnSearch);
    btnSearchResults = new QPushButton(frame);
    btnSearchResults->setObjectName(QStringLiteral("btnSearchResults"));
    btnSearchResults->setFixedSize(75, 23);
    horizontalLayout->addWidget(btnSearchResults);
    verticalLayout->addWidget(frame);

    verticalLayout_3->addLayout(verticalLayout);
}

void CPlaybackMenuwnd::FillRecordTypes()
{
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    cmbRecordType->setIconSize(QSize(24, 24));
    // An entry is kept only if its flag for this pane's mode is set; its itemData is what
    // slot_OnChangeType reads back.
    for (const RecordTypeEntry& entry : kRecordTypeEntries) {
        if (!(m_mode == kDevicePane ? entry.devicePane : entry.localPane))
            continue;
        const QString icon = QString::fromLatin1(entry.icon);
        // An icon path is relative to the skin path; an entry with no icon gets the blank one.
        cmbRecordType->addItem(icon.isEmpty() ? BlankIcon() : QIcon(skin + icon), Translate(entry.key),
                               entry.itemData);
    }
}

void CPlaybackMenuwnd::ConnectSignals()
{
    DataNotifier* data = DataNotifier::Instance();
    connect(data, &DataNotifier::sig_DeviceRemoving, this, &CPlaybackMenuwnd::slot_DelDevice);
    connect(rdoRecord, &QRadioButton::clicked, this, &CPlaybackMenuwnd::rdoRecord_click);
    connect(rdoPicture, &QRadioButton::clicked, this, &CPlaybackMenuwnd::rdoPicture_click);
    connect(btnQueryCondition, &QPushButton::clicked, this, &CPlaybackMenuwnd::btnQueryCondition_click);
    connect(btnSearch, &QPushButton::clicked, this, &CPlaybackMenuwnd::slot_btnSearch);
    connect(btnSearchResults, &QPushButton::clicked, this, &CPlaybackMenuwnd::btnSearchResults_click);
    connect(Backtree, &QTreeWidget::itemClicked, this, &CPlaybackMenuwnd::slot_itemClick);
    connect(Backtree, &QTreeWidget::itemChanged, this, &CPlaybackMenuwnd::slot_itemChange);
    connect(cmbRecordType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CPlaybackMenuwnd::slot_OnChangeType);
    connect(data, &DataNotifier::sig_DeviceChanged, this, &CPlaybackMenuwnd::slot_UpDateDevice);
    connect(data, &DataNotifier::sig_DeviceMoving, this, &CPlaybackMenuwnd::slot_DropDevice);
    connect(data, &DataNotifier::sig_GroupRemoved, this, &CPlaybackMenuwnd::slot_DelGroup);
    connect(data, &DataNotifier::sig_GroupChanged, this, &CPlaybackMenuwnd::slot_UpDateGroup);
    connect(data, &DataNotifier::sig_GroupAdded, this, &CPlaybackMenuwnd::slot_AddGroupOrg);
    connect(data, &DataNotifier::sig_GroupMoved, this, &CPlaybackMenuwnd::slot_DropGroup);
    // The search button is enabled through a signal to this widget, so a call from another thread
    // is queued to the widget's thread by Qt's automatic connection.
    connect(this, &CPlaybackMenuwnd::sig_EnableSearch, this, &CPlaybackMenuwnd::slot_EnableSearch);
}

void CPlaybackMenuwnd::ApplyConditionStyle()
{
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    // With the conditions open and skin path S, the button shows S/Playback/checkitem.png in the
    // checked colour; the hover text is always the checked colour.
    const QString item = m_conditionsOpen ? QStringLiteral("checkitem") : QStringLiteral("uncheckitem");
    const QString color = m_conditionsOpen ? m_checkedColor : m_uncheckedColor;
    btnQueryCondition->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(%1/Playback/%2.png);color:%3;}"
                       "QPushButton:hover{border-image: url(%1/Playback/%2_hover.png);color:%4;}")
            .arg(skin, item, color, m_checkedColor));
}

// ---- Form actions ---------------------------------------------------------------------------------

void CPlaybackMenuwnd::btnQueryCondition_click()
{
    // Each click flips the conditions frame between shown and hidden and restyles its button to
    // match.
    m_conditionsOpen = !m_conditionsOpen;
    frameQueryCondition->setVisible(m_conditionsOpen);
    ApplyConditionStyle();
}

void CPlaybackMenuwnd::btnSearchResults_click()
{
    emit sig_ShowSearchResults();
}

void CPlaybackMenuwnd::rdoRecord_click()
{
    // The stream type is shown again only in the device pane; the local pane never shows it.
    if (m_mode == kDevicePane) {
        labStreamType->show();
        cmbStreamType->show();
    }
    m_picture = 0;
    // The current type code is turned into its record form; the picture button below turns it into
    // its picture form.
    m_recordTypeCode = RecordTypeCodeFor(m_recordTypeCode, false);
}

void CPlaybackMenuwnd::rdoPicture_click()
{
    labStreamType->hide();
    cmbStreamType->hide();
    m_picture = 1;
    m_recordTypeCode = RecordTypeCodeFor(m_recordTypeCode, true);
}

void CPlaybackMenuwnd::slot_OnChangeType(int index)
{
    // The code comes from the entry's item data together with the record or picture choice.
    m_recordTypeCode = RecordTypeCode(cmbRecordType->itemData(index).toInt(), m_picture != 0);
}

void CPlaybackMenuwnd::slot_ShowWndNo(int count)
{
    // Stored only; nothing here reads it.
    m_shownWndCount = count;
}

void CPlaybackMenuwnd::slot_EnableSearch(bool on)
{
    btnSearch->setEnabled(on);
}

void CPlaybackMenuwnd::EnableSearch(bool on)
{
    emit sig_EnableSearch(on);
}

// ---- Results of the last search -------------------------------------------------------------------

int CPlaybackMenuwnd::GetQueryNumber(int index, bool strict) const
{
    // An index in range gives that query's number. Out of range, strict gives 0, and otherwise the
    // single query's number is given only when the list is empty: with two queries, index 5 gives
    // 0.
    if (index >= 0 && size_t(index) < m_queryList.size())
        return m_queryList[size_t(index)].nQueryNo;
    if (strict)
        return 0;
    return m_queryList.empty() ? m_singleQuery.nQueryNo : 0;
}

void CPlaybackMenuwnd::slot_itemClick(QTreeWidgetItem* item, int)
{
    // Under the tick lock, only a channel that is both listed and checked shows its results on a
    // click.
    QMutexLocker lock(&m_checkLock);
    if (IsChannelItem(item) && m_checked.Contains(KeyOf(item)) && item->checkState(0) == Qt::Checked)
        slot_chanelListChange(item);
}

void CPlaybackMenuwnd::slot_chanelListChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int devId = item->data(0, ItemRoleDevice).toInt();
    const int channel = item->data(0, ItemRoleId).toInt();
    // Nothing is shown for a device the data manager no longer has.
    if (!DeviceRef(CDataManager::GetInstance()->GetDevice(devId)))
        return;
    for (const VG_Record_Query_Info& q : m_queryList) {
        if (q.nDeviceId != devId || q.nChannel != channel)
            continue;
        // Every query for this channel is matched; a query number below 1 clears the results view
        // instead of showing results.
        if (q.nQueryNo < 1)
            emit sig_ClearResult();
        else
            emit sig_chanelListChange(devId, channel, m_start, m_finish, q.nQueryNo);
    }
}

void CPlaybackMenuwnd::slot_ShowLastQueryResult()
{
    QTreeWidgetItem* item = Backtree->currentItem();
    if (KindOf(item) != NodeChannel)
        return;
    const int devId = item->data(0, ItemRoleDevice).toInt();
    if (!DeviceRef(CDataManager::GetInstance()->GetDevice(devId)))
        return;
    // In a single search, the stored query's own channel is shown, whichever channel item is
    // current.
    if (m_severalQueries)
        slot_chanelListChange(item);
    else
        emit sig_chanelListChange(devId, m_singleQuery.nChannel, m_start, m_finish, m_singleQuery.nQueryNo);
}

// ---- The search -----------------------------------------------------------------------------------

void CPlaybackMenuwnd::ShowMessage(const char* key)
{
    // A modal box with the translated text; it returns when the operator closes it.
    CInformation box;
    box.setText(Translate(key));
    box.exec();
}

bool CPlaybackMenuwnd::IsChannelItem(const QTreeWidgetItem* item) const
{
    return KindOf(item) == NodeChannel;
}

bool CPlaybackMenuwnd::Validate(bool noChannel)
{
    // The span is read from the edits into m_start and m_finish, which later searches and signals
    // reuse.
    m_start = dateTimeEditStart->dateTime();
    m_finish = dateTimeEditFinish->dateTime();
    // QueryCheckFailure returns the text key of the first problem, or null when the query may run.
    if (const char* key = QueryCheckFailure(m_start, m_finish, noChannel, HasParkedTicks())) {
        ShowMessage(key);
        return false;
    }
    return true;
}

bool CPlaybackMenuwnd::BuildMultiQuery()
{
    if (!Validate(false))
        return false;
    // The list is rebuilt from the ticks; a tick whose device is gone is skipped, and picture
    // searches use the multi-picture record type.
    m_queryList.clear();
    for (const PlaybackChannelKey& key : m_checked.Items()) {
        QueryTarget target;
        target.devId = key.devId;
        target.channel = key.channel;
        DeviceRef device(CDataManager::GetInstance()->GetDevice(target.devId));
        if (!device)
            continue;
        target.deviceFlag = device->bLoginFlag;
        target.address = AddressOf(device.get());
        const int type = m_picture ? kMultiPictureRecordType : m_recordTypeCode;
        m_queryList.push_back(MakeQueryRecord(target, m_start, m_finish, type, false));
    }
    return true;
}

bool CPlaybackMenuwnd::BuildSingleQuery()
{
    bool have = false;
    PlaybackChannelKey key;
    // The device pane searches its first tick, and the local pane searches the current tree item;
    // Validate is told when there is no channel.
    if (m_mode == kDevicePane) {
        have = !m_checked.IsEmpty();
        if (have)
            key = m_checked.Items().first();
    } else if (IsChannelItem(Backtree->currentItem())) {
        have = true;
        key = KeyOf(Backtree->currentItem());
    }
    if (!Validate(!have))
        return false;
    QueryTarget target;
    target.devId = key.devId;
    target.channel = key.channel;
    DeviceRef device(CDataManager::GetInstance()->GetDevice(target.devId));
    if (device)
        target.address = AddressOf(device.get());
    // The device pane clears the list and keeps the query even when the device is missing (then
    // with no address); its number is set later by IssueQuery.
    if (m_mode == kDevicePane) {
        m_queryList.clear();
        m_singleQuery = MakeQueryRecord(target, m_start, m_finish, m_recordTypeCode, false);
        return true;
    }
    if (!device)
        return false;
    // A local query must have its device, and it is numbered here because LocalSearch does not go
    // through IssueQuery.
    m_singleQuery = MakeQueryRecord(target, m_start, m_finish, m_recordTypeCode, true);
    m_singleQuery.nQueryNo = CAppContext::GetInstance()->NextRequestNumber();
    return true;
}

void CPlaybackMenuwnd::ClearQueryResults()
{
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    // m_severalQueries still holds the previous search's choice, since slot_btnSearch calls this
    // before setting it again.
    if (m_severalQueries) {
        for (const VG_Record_Query_Info& q : m_queryList)
            store->RemoveQueryResult(q.nQueryNo);
    } else {
        store->RemoveQueryResult(m_singleQuery.nQueryNo);
    }
}

void CPlaybackMenuwnd::IssueQuery(int index)
{
    VG_Record_Query_Info* query = &m_singleQuery;
    if (m_severalQueries) {
        // In a several-channel search, an index past the list ends the chain and enables the
        // search button again.
        if (index < 0 || size_t(index) >= m_queryList.size()) {
            EnableSearch(true);
            return;
        }
        m_queryIndex = index;
        query = &m_queryList[size_t(index)];
    }
    // Each query is numbered anew, and its condition is stored under that number before the handle
    // is asked to run it.
    query->nQueryNo = CAppContext::GetInstance()->NextRequestNumber();
    CPlaybackStore::GetInstance()->PutQueryCondition(query->nQueryNo, query);
    m_currentQueryNo = query->nQueryNo;
    CPlaybackHandle::GetInstance()->QueryRecord(m_currentQueryNo, false);
}

void CPlaybackMenuwnd::QueryNextChannel()
{
    // With three queries, m_queryIndex 2 gives 3, which is not below 3, so the chain ends; a
    // single search always ends here too.
    if (m_queryIndex + 1 < 0 || size_t(m_queryIndex + 1) >= m_queryList.size() || !m_severalQueries) {
        EnableSearch(true);
        return;
    }
    IssueQuery(m_queryIndex + 1);
}

void CPlaybackMenuwnd::slot_btnSearch()
{
    if (m_mode == kLocalPane) {
        LocalSearch();
        return;
    }
    // Old results are dropped before the tick count decides whether this search uses several
    // queries.
    ClearQueryResults();
    CPlaybackStore::GetInstance()->SetStreamSelection(cmbStreamType->currentIndex());
    m_severalQueries = m_checked.Size() > 1;
    // The button stays off until the query chain ends, or is turned on again at once when building
    // fails.
    btnSearch->setEnabled(false);
    const bool built = m_severalQueries ? BuildMultiQuery() : BuildSingleQuery();
    if (!built) {
        btnSearch->setEnabled(true);
        return;
    }
    // Ticks of a device that is not online wait for its login out of the tree and are not searched:
    // the operator hears why before the ticks the tree shows are searched.
    if (HasParkedTicks())
        ShowMessage(TEXT_KEY("toolFuction.The device is not online!"));
    // The chain starts at the first query; QueryNextChannel carries it on.
    m_queryIndex = 0;
    IssueQuery(0);
    // With no ticks, no channel is made current and no search is announced.
    if (m_checked.IsEmpty())
        return;
    const PlaybackChannelKey first = m_checked.Items().first();
    if (QTreeWidgetItem* item = ChannelItemOf(first))
        Backtree->setCurrentItem(item);
    emit sig_Searched(first.devId, first.channel, QuerySpanText(m_start, m_finish), kDevicePane);
}

void CPlaybackMenuwnd::LocalSearch()
{
    // The local search runs at once against the record index: the previous result and the results
    // view are cleared first.
    CPlaybackStore::GetInstance()->RemoveQueryResult(m_singleQuery.nQueryNo);
    emit sig_ClearResult();
    if (!BuildSingleQuery())
        return;
    VG_Record_Result_Info result;
    // The buffer is sized to the query's maximum and then cut to the count, with a negative count
    // as 0; with a maximum of 500 and 12 hits, 12 files and a total of 12 are left.
    result.files.resize(size_t(m_singleQuery.nMaxEntries));
    const int count = CRecordIndex::GetInstance()->QueryRecords(m_singleQuery, result.files.data(),
                                                                int(result.files.size()));
    result.files.resize(size_t(std::max(count, 0)));
    result.nTotal = int(result.files.size());
    if (count > 0)
        emit sig_InsertRecords(result);
    else
        ShowMessage(m_picture ? TEXT_KEY("PlayBack.There is no picture!")
                              : TEXT_KEY("PlayBack.There is no record!"));
    // The search is announced only for a current channel item, and the results are shown only when
    // there were hits.
    QTreeWidgetItem* item = Backtree->currentItem();
    if (IsChannelItem(item)) {
        emit sig_Searched(item->data(0, ItemRoleDevice).toInt(), item->data(0, ItemRoleId).toInt(),
                          QuerySpanText(m_start, m_finish), kLocalPane);
        if (count > 0)
            emit sig_ShowSearchResults();
    }
}

// ---- Play by time ---------------------------------------------------------------------------------

int CPlaybackMenuwnd::GetTimePlayList(Time_Play_Info_t* list, int hour, int minute, int second, bool* several)
{
    // The list must have room for kMaxCheckedChannels entries; at most that many ticks are read.
    const TimePlaySpan span =
        TimePlaySpanOf(dateTimeEditStart->dateTime(), dateTimeEditFinish->dateTime(), hour, minute, second);
    if (several)
        *several = false;
    // A play position at or past the end of the span plays nothing.
    if (span.position >= span.end) {
        ShowMessage(TEXT_KEY("PlayBack.The set time is error!"));
        return 0;
    }
    // The searched day's channels lost their ticks with their device's logout: that is what stops
    // the play, not a missing choice.
    const char* offline =
        SearchedChannelParked() ? TEXT_KEY("toolFuction.The device is not online!") : nullptr;
    if (m_checked.IsEmpty()) {
        ShowMessage(offline ? offline : TEXT_KEY("PlayBack.Please select channel to play!"));
        return 0;
    }
    int count = 0;
    const QList<PlaybackChannelKey> items = m_checked.Items();
    for (int i = 0; i < items.size() && i < kMaxCheckedChannels; ++i) {
        const int devId = items[i].devId;
        const int channel = items[i].channel;
        if (!DeviceRef(CDataManager::GetInstance()->GetDevice(devId)))
            continue;
        // A tick whose device is gone, or that has no stored search result, is skipped.
        if (!CPlaybackStore::GetInstance()->HasQueryResultFor(devId, channel))
            continue;
        Time_Play_Info_t& record = list[count++];
        record.nReserved = 0;
        record.tSpanBegin = span.dayBegin;
        record.tPlayFrom = span.position;
        record.tEnd = span.end;
        record.nDevId = devId;
        record.nChannel = channel;
    }
    // several is true only when more than one channel made it into the list.
    if (several)
        *several = count > 1;
    if (count == 0)
        ShowMessage(offline ? offline : TEXT_KEY("PlayBack.Please make sure you have searched the record!"));
    return count;
}

// ---- Position of a local file ---------------------------------------------------------------------

void CPlaybackMenuwnd::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class.
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    CAppContext* context = CAppContext::GetInstance();
    const int wnd = context->nPlaybackWnd.load();
    CPlayWndInfo* ws = context->GetPlaybackWndState(wnd);
    if (!ws)
        return;
    {
        // The lock is held only to read the state; nothing is reported unless the active window's
        // state is 3.
        auto lock = CAppContext::LockWndStates();
        if (ws->nState != 3)
            return;
    }
    CDecodeChannel* channel = DecodeChannelPool::GetInstance()->GetChannel(kLocalSlotBase + wnd);
    if (!channel)
        return;
    // The decoder at kLocalSlotBase plus the window gives its position, which LocalPlayPermille
    // turns into the value sent.
    emit sig_setWndPose(wnd, ulong(LocalPlayPermille(double(channel->GetPlayPos()))), false);
}

// ---- The device tree ------------------------------------------------------------------------------

bool CPlaybackMenuwnd::HasPlaybackRight(const QString& key)
{
    return UserRights::HasChannelRight(key, ChannelRights::kPlayback);
}

void CPlaybackMenuwnd::LoadGroups()
{
    m_tree.LoadGroups();
}

void CPlaybackMenuwnd::LoadOnlineDevices()
{
    std::vector<int> online;
    CDataManager* manager = CDataManager::GetInstance();
    // A device with a nonzero login handle counts as online; the next device is fetched before the
    // current one's reference is released.
    for (DEVICE_INFO* d = manager->GetFirstDevice(); d;) {
        if (d->lLoginHandle != 0)
            online.push_back(d->nDevID);
        DEVICE_INFO* next = manager->GetNextDevice(d->nDevID);
        d->Release();
        d = next;
    }
    // Items are inserted only after the walk, from the ids gathered during it.
    for (int id : online)
        slot_insertDeviceToPlaybackDlg(id);
}

void CPlaybackMenuwnd::LoadAllDevices()
{
    std::vector<int> all;
    CDataManager* manager = CDataManager::GetInstance();
    for (DEVICE_INFO* d = manager->GetFirstDevice(); d;) {
        all.push_back(d->nDevID);
        DEVICE_INFO* next = manager->GetNextDevice(d->nDevID);
        d->Release();
        d = next;
    }
    for (int id : all)
        slot_InsertDevice(id);
    // The local pane shows the whole tree expanded.
    Backtree->expandAll();
}

QTreeWidgetItem* CPlaybackMenuwnd::FindDeviceItem(int devId, int groupId) const
{
    return m_tree.FindDeviceItem(devId, groupId);
}

void CPlaybackMenuwnd::slot_insertDeviceToPlaybackDlg(long devId)
{
    slot_InsertDevice(devId);
    // The device is inserted first, so its parked ticks have items to be set on.
    RestoreParked(int(devId));
}

void CPlaybackMenuwnd::slot_delDeviceToPlaybackDlg(long devId, long groupId)
{
    RemoveDevice(int(devId), int(groupId), true);
}

void CPlaybackMenuwnd::slot_InsertDevice(long devId)
{
    DeviceRef device(CDataManager::GetInstance()->GetDevice(int(devId)));
    // Nothing is added for a device the manager does not have, or when HasDeviceItem gives 0.
    if (!device || m_tree.HasDeviceItem(device->nDevID, device->nOrgID) == 0)
        return;
    ORG_INFO org;
    // A nonzero result from GetOrg or AddGroupItem, or a group with no tree item, stops the
    // insert.
    if (CDataManager::GetInstance()->GetOrg(device->nOrgID, &org) != 0 || m_tree.AddGroupItem(org) != 0 ||
        !org.pTreeItem)
        return;
    m_tree.AddDeviceItem(org.pTreeItem, device.get());
}

PlaybackChannelKey CPlaybackMenuwnd::KeyOf(const QTreeWidgetItem* item)
{
    // A null item gives the default key.
    PlaybackChannelKey key;
    if (item) {
        key.devId = item->data(0, ItemRoleDevice).toInt();
        key.channel = item->data(0, ItemRoleId).toInt();
    }
    return key;
}

QTreeWidgetItem* CPlaybackMenuwnd::ChannelItemOf(const PlaybackChannelKey& key) const
{
    DraggedNode node;
    node.kind = DraggedNode::Channel;
    node.devId = key.devId;
    node.channel = key.channel;
    // Null when the channel has no item in the tree.
    return m_tree.FindNodeItem(node);
}

QList<QTreeWidgetItem*> CPlaybackMenuwnd::CheckedItems() const
{
    // Ticks with no shown item are skipped, so the list can be shorter than the number of ticks.
    QList<QTreeWidgetItem*> items;
    for (const PlaybackChannelKey& key : m_checked.Items())
        if (QTreeWidgetItem* item = ChannelItemOf(key))
            items.append(item);
    return items;
}

bool CPlaybackMenuwnd::HasParkedTicks() const
{
    // A parked device that had no ticks does not count.
    for (const QList<int>& ticked : m_parked)
        if (!ticked.isEmpty())
            return true;
    return false;
}

bool CPlaybackMenuwnd::SearchedChannelParked() const
{
    const auto parked = [this](int devId, int channel) {
        const auto it = m_parked.constFind(devId);
        return it != m_parked.constEnd() && it->contains(channel);
    };
    // Several queries: any parked query channel counts; a single query counts only once it has a
    // number above 0.
    if (m_severalQueries) {
        for (const VG_Record_Query_Info& q : m_queryList)
            if (parked(q.nDeviceId, q.nChannel))
                return true;
        return false;
    }
    return m_singleQuery.nQueryNo > 0 && parked(m_singleQuery.nDeviceId, m_singleQuery.nChannel);
}

void CPlaybackMenuwnd::RemoveCheckedBelow(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The channels below item, read while the items are alive; the list itself holds no item.
    QList<PlaybackChannelKey> below;
    // Recursive walk over item and all the items below it.
    const std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* at) {
        if (IsChannelItem(at))
            below.append(KeyOf(at));
        for (int i = 0; i < at->childCount(); ++i)
            collect(at->child(i));
    };
    collect(item);
    m_checked.RemoveIf([&](const PlaybackChannelKey& key) { return below.contains(key); });
}

void CPlaybackMenuwnd::DeleteTreeItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The ticks are removed while the items can still be read, before the item is deleted.
    RemoveCheckedBelow(item);
    m_tree.DeleteItem(item, true);
}

void CPlaybackMenuwnd::RemoveDevice(int devId, int groupId, bool park)
{
    QTreeWidgetItem* item = FindDeviceItem(devId, groupId);
    // Removal for good, or any removal in the local pane, drops the parked record and deletes the
    // item; DeleteTreeItem does nothing for a null item.
    if (!park || m_mode != kDevicePane) {
        m_parked.remove(devId);
        m_tree.ForgetParked(devId);
        DeleteTreeItem(item);
        return;
    }
    if (!item)
        return;
    QList<int> ticked;
    // The device's ticked channels are kept, even if there are none, before the ticks are removed
    // and the item is parked.
    for (const PlaybackChannelKey& key : m_checked.Items())
        if (key.devId == devId)
            ticked.append(key.channel);
    m_parked.insert(devId, ticked);
    RemoveCheckedBelow(item);
    m_tree.ParkDevice(item);
}

void CPlaybackMenuwnd::RestoreParked(int devId)
{
    // Its place, expansion and current item first, then its ticks.
    if (!m_tree.RestoreParked(devId) && !FindDeviceItem(devId, 0))
        return; // not shown (no group item): kept for a later login
    // take removes the record, so a second login finds nothing parked.
    const QList<int> ticked = m_parked.take(devId);
    // Each box raises itemChanged, which lists the channel as a tick of the operator's would.
    for (int channel : ticked) {
        PlaybackChannelKey key;
        key.devId = devId;
        key.channel = channel;
        if (QTreeWidgetItem* box = ChannelItemOf(key))
            box->setCheckState(0, Qt::Checked);
    }
}

void CPlaybackMenuwnd::slot_DelDevice(long devId, long groupId)
{
    // A device removed from the data is deleted, not parked.
    RemoveDevice(int(devId), int(groupId), false);
}

void CPlaybackMenuwnd::slot_UpDateDevice(long devId)
{
    DeviceRef device(CDataManager::GetInstance()->GetDevice(int(devId)));
    if (!device)
        return;
    QTreeWidgetItem* item = FindDeviceItem(device->nDevID, device->nOrgID);
    if (!item)
        return;
    DeviceTreeBuilder::UpdateDeviceText(item, device.get());
    // The channels are refreshed after the text, since the channel count may have changed.
    slot_refreshChannel(item);
}

void CPlaybackMenuwnd::slot_refreshChannel(QTreeWidgetItem* item)
{
    if (KindOf(item) != NodeDevice)
        return;
    DeviceRef device(CDataManager::GetInstance()->GetDevice(item->data(0, ItemRoleId).toInt()));
    if (!device)
        return;
    // Channel items beyond the device's channel count are deleted by the refresh: they leave the
    // checked list first.
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->data(0, ItemRoleId).toInt() >= device->nTotalChannel)
            RemoveCheckedBelow(item->child(i));
    m_tree.RefreshChannels(item);
}

void CPlaybackMenuwnd::slot_DropDevice(long devId, long newGroupId)
{
    m_tree.MoveDeviceItem(int(devId), newGroupId);
}

void CPlaybackMenuwnd::slot_DelGroup(long groupId)
{
    // The group's ticks go before its item does.
    RemoveCheckedBelow(m_tree.FindGroupItem(groupId));
    m_tree.RemoveGroupItem(groupId);
}

void CPlaybackMenuwnd::slot_UpDateGroup(long groupId)
{
    m_tree.RenameGroupItem(groupId);
}

void CPlaybackMenuwnd::slot_AddGroupOrg(long groupId)
{
    ORG_INFO org;
    if (CDataManager::GetInstance()->GetOrg(int(groupId), &org) == 0)
        m_tree.AddGroupItem(org);
}

void CPlaybackMenuwnd::slot_DropGroup(long childId, long parentId)
{
    m_tree.MoveGroupItem(childId, parentId);
}

void CPlaybackMenuwnd::slot_itemChange(QTreeWidgetItem* item, int)
{
    if (!item || m_mode != kDevicePane || KindOf(item) != NodeChannel)
        return;
    PlaybackChannelKey dropped;
    {
        QMutexLocker lock(&m_checkLock);
        // Under the tick lock, Follow adds or removes this channel and gives back a key it
        // dropped, or the default key when none.
        dropped = m_checked.Follow(KeyOf(item), item->checkState(0) == Qt::Checked);
    }
    // Clearing the box raises itemChanged again, which finds the channel gone from the list.
    QTreeWidgetItem* box = dropped != PlaybackChannelKey() ? ChannelItemOf(dropped) : nullptr;
    // The lock is released before this, because clearing the box re-enters this slot, which takes
    // the lock again.
    if (box)
        box->setCheckState(0, Qt::Unchecked);
}
