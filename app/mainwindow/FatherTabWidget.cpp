#include "FatherTabWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include "CAlarmEventDialog.h"
#include "CAlarmHandle.h"
#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CGuiCenter.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLogicMdl.h"
#include "CMyLabel.h"
#include "CMyThread.h"
#include "CPUandRAM.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRecordIndex.h"
#include "DecodeChannelPool.h"
#include "FieldText.h"
#include "FrameRules.h"
#include "Inner_Msg_ID.h"
#include "LogRecords.h"
#include "LogicDispatcher.h"
#include "MainWindowLink.h"
#include "NewPlayer.h"
#include "PagePersistence.h"
#include "SdkRegistry.h"
#include "TextKey.h"

namespace {
FatherTabWidget* g_mainWindow = nullptr;

// Decode channels made at start: 64 live ports and the playback, download and talk ports.
constexpr int kDecodeChannels = 90;
// Tabs counted over all tab windows; a closed last tab gets a home tab only below this.
constexpr int kMaxOpenTabs = 18;
constexpr int kLiveViewType = 2;
constexpr int kDeviceCfgType = 10;
constexpr char kHomePageName[] = "HomePage";

// Indexes of the title-bar pictures in the context's tab images.
enum TitleImage {
    kImgTitle = 4,
    kImgBlank = 5,
    kImgClose = 6,
    kImgMin = 8,
    kImgMax = 10,
    kImgReinstate = 12
};

QString DataFile(const char* name)
{
    return CAppContext::GetInstance()->strDataPath + QLatin1Char('/') + QLatin1String(name);
}

// A notification about one device for the logic layer.
void PostDeviceNotify(int id, int devId)
{
    Inner_Msg_t msg{};
    msg.id = id;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[6] = devId;
    PostLogicMsg(&msg);
}
} // namespace

FatherTabWidget* MainWindow()
{
    return g_mainWindow;
}

FatherTabWidget::FatherTabWidget(QWidget* parent, Hooks hooks) : QTabWidget(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FatherTabWidget"));
    if (!m_hooks.confirmExit) {
        m_hooks.confirmExit = [] {
            CInformation box;
            box.setText(Translate("Main.Are you sure to exit application?"));
            box.showCancel();
            return box.exec() == 1;
        };
    }
    if (!m_hooks.exitLoop)
        m_hooks.exitLoop = [](int code) { QCoreApplication::exit(code); };
    if (!m_hooks.recordStopWait)
        m_hooks.recordStopWait = [](int ms) { CMyThread::MSleep(unsigned(ms)); };

    g_mainWindow = this;
    SetMainFrame(this);
    SetMainWindowObject(this);
    CAppContext* ctx = CAppContext::GetInstance();
    CPaneron::SetLanguageFile(CInitLanguage::GetInstance()->GetLanguageFile());
    ctx->LoadImages();
    CGuiCenter::GetInstance(); // also creates the event page
    NewPlayer::GetInstance();
    InitLogicLayer();
    m_clockText = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMouseTracking(true);
    setTabsClosable(true);
    setUsesScrollButtons(false);
    setMovable(true);
    setTabShape(QTabWidget::Triangular);
    connect(this, &QTabWidget::tabCloseRequested, this, &FatherTabWidget::RemoveSubTabSlot);

    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &FatherTabWidget::TimerUpdate);
    m_clock->start(1000);
    BuildTitleArea();

    m_dispatcher = new LogicDispatcher(this, this);
    m_dispatcher->Start();

    m_badge = new CAlarmEventDialog;
    m_badge->setVisible(ctx->bEventDialog.load());
    connect(m_badge, &CAlarmEventDialog::sig_OpenEventPage, this, [this] { slot_TabOpen(5, 1); });

    connect(this, &FatherTabWidget::sig_tabown, this, &FatherTabWidget::slo_tabown);
    connect(this, &FatherTabWidget::sig_previewown, this, &FatherTabWidget::slo_previewown);

    m_loadPopup = new CPUandRAM(this);
    m_loadPopup->hide();
    m_loadWarnEnabled = true;
    m_loadPopup->resize(150, 88);
    connect(m_loadPopup, &CPUandRAM::sig_red, this, &FatherTabWidget::slo_red);
    connect(m_loadPopup, &CPUandRAM::sig_normal, this, &FatherTabWidget::slo_normal);
    connect(m_loadPopup, &CPUandRAM::sig_full, this, &FatherTabWidget::slot_full);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &FatherTabWidget::SavePreview);
    connect(this, &FatherTabWidget::sig_showTipMessage, this, &FatherTabWidget::slot_showTipMessage);

    CRecordIndex::GetInstance(); // opens StoryageInfo.db

    InsertOperateInfo(FrameRules::OperationLogMessage(
        FrameRules::LoginLogText(CDataManager::GetInstance()->currentUserName),
        QDateTime::currentSecsSinceEpoch()));
    m_timeSyncTimer = startTimer(FrameRules::kTimeSyncCheckMs);

    connect(&m_client, &CClient::sig_BackStatusChange, this, &FatherTabWidget::sig_BackStatusChange);
    connect(
        &m_client, &CClient::sig_ExitResume, this, [this](bool exit) { on_closeBtn_clicked(exit, false); },
        Qt::QueuedConnection);
    connect(&m_client, &CClient::sig_Tip, this, [](const QString& text) {
        CInformation box;
        box.setText(text);
        box.exec();
    });
    if (ctx->bStartRecordPlan.load())
        StartBackUpProcess(true);

    connect(this, &FatherTabWidget::sig_showAlarmVideoDlg, this, &FatherTabWidget::slot_ShowAlarmPaneron);
    connect(this, &FatherTabWidget::sig_ShowEmap, this, &FatherTabWidget::slot_ShowEmap);
    connect(this, &FatherTabWidget::sig_CFGEnableRefresWnd, this, &FatherTabWidget::slot_CFGEnableRefresWnd);
    connect(this, &FatherTabWidget::sig_EmapEnableRefresWnd, this,
            &FatherTabWidget::slot_EmapEnableRefresWnd);
}

FatherTabWidget::~FatherTabWidget()
{
    delete m_clockLabel;
    m_clockLabel = nullptr;
    StopLocalRecordings();
    ShutdownModules();
    delete m_loadPopup;
    m_loadPopup = nullptr;
    SetMainWindowObject(nullptr);
    SetMainFrame(nullptr);
    g_mainWindow = nullptr;
    // The badge has no parent; the program ends with the window, so it goes with it here.
    delete m_badge;
}

void FatherTabWidget::InitLogicLayer()
{
    SdkRegistry::GetInstance()->LoadAll();
    DecodeChannelPool::GetInstance()->CreateChannels(kDecodeChannels);
    auto router = std::make_unique<CLogicMdl>();
    router->SetGuiCallback(&FatherTabWidget::GuiMsgCallback, this);
    CAppContext::GetInstance()->SetLogicMdl(std::move(router));
}

void FatherTabWidget::ShutdownModules()
{
    if (m_loadPopup)
        m_loadPopup->Stop();
    CAlarmHandle::DestroyInstance(); // stops the alarm filter without a time limit
    // Every router module stops its sessions as it is deleted; the pump still dispatches meanwhile.
    CAppContext::GetInstance()->DeleteLogicMdl();
    m_dispatcher->Stop();
    delete m_dispatcher;
    m_dispatcher = nullptr;
    DecodeChannelPool::DestroyInstance();
    CConfigureHandle::DestroyInstance();
    CRecordIndex::DestroyInstance();
    SdkRegistry::DestroyInstance();
    // Last: stops the data.xml saver (writing pending changes) and the log purger.
    CDataManager::DestroyInstance();
}

int FatherTabWidget::GuiMsgCallback(const Inner_Msg_Ex_t* env, void* self)
{
    if (self)
        CAppContext::GetInstance()->PostGuiMessage(env->msg);
    return 0;
}

int FatherTabWidget::PostLogicMsg(Inner_Msg_t* msg)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (msg->kind == MSG_KIND_REQUEST)
        ctx->RegisterRequest(msg);
    if (ILogicRouter* router = ctx->GetLogicMdl())
        router->PostMsg(*msg);
    return 0;
}

void FatherTabWidget::SetChannelImage(int devId, int channel, int image, int ipc, int alarm)
{
    emit sig_SetChannelImage(devId, channel, image, ipc != 0, alarm != 0);
}

// ---- Title area -----------------------------------------------------------------------------

void FatherTabWidget::BuildTitleArea()
{
    CAppContext* ctx = CAppContext::GetInstance();
    m_titleButtons = new QWidget(this);
    m_titleButtons->setObjectName(QStringLiteral("titleButtons"));
    auto* row = new QHBoxLayout(m_titleButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto addButton = [&](const char* name, int image, auto slot) {
        auto* button = new QPushButton(m_titleButtons);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        const QImage& picture = ctx->GetTabImage(image);
        if (!picture.isNull()) {
            button->setIcon(QIcon(QPixmap::fromImage(picture)));
            button->setIconSize(picture.size());
            button->setFixedSize(picture.size());
        } else {
            button->setFixedSize(28, 24);
        }
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
        return button;
    };
    addButton("btnMin", kImgMin, [this] { showMinimized(); });
    addButton("btnMax", kImgMax, [this] { isMaximized() ? showNormal() : showMaximized(); });
    addButton("btnClose", kImgClose, [this] { on_closeBtn_clicked(true); });
    setCornerWidget(m_titleButtons, Qt::TopRightCorner);

    m_clockLabel = new CMyLabel(this);
    m_clockLabel->setObjectName(QStringLiteral("labTime"));
    m_clockLabel->setText(m_clockText);
    // Left of the tab bar: the left cap of the title bar.
    const QImage& cap = ctx->GetTabImage(kImgTitle);
    tabBar()->setObjectName(QStringLiteral("FatherTabBar"));
    setStyleSheet(QStringLiteral("QTabWidget#FatherTabWidget::tab-bar { left: %1px; }")
                      .arg(cap.isNull() ? 0 : cap.width()));
}

void FatherTabWidget::paintEvent(QPaintEvent* event)
{
    CAppContext* ctx = CAppContext::GetInstance();
    const int barHeight = qMax(tabBar()->height(), m_titleButtons ? m_titleButtons->height() : 0);
    QPainter painter(this);
    const QImage& blank = ctx->GetTabImage(kImgBlank);
    const QImage& cap = ctx->GetTabImage(kImgTitle);
    if (!blank.isNull())
        painter.drawImage(QRect(0, 0, width(), barHeight), blank);
    if (!cap.isNull())
        painter.drawImage(QRect(0, 0, cap.width(), barHeight), cap);
    painter.end();
    QTabWidget::paintEvent(event);
}

void FatherTabWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    if (m_clockLabel && m_titleButtons) {
        const int labelWidth = qMax(m_titleButtons->sizeHint().width(), 80);
        m_clockLabel->setGeometry(width() - labelWidth - 4, m_titleButtons->sizeHint().height(), labelWidth,
                                  20);
        m_clockLabel->raise();
        m_clockLabel->show();
    }
}

void FatherTabWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < tabBar()->height() && !isMaximized()) {
        m_titlePressed = true;
        m_pressPos = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QTabWidget::mousePressEvent(event);
}

void FatherTabWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_titlePressed = false;
    QTabWidget::mouseReleaseEvent(event);
}

void FatherTabWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_titlePressed && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_pressPos);
    QTabWidget::mouseMoveEvent(event);
}

void FatherTabWidget::TimerUpdate()
{
    m_clockText = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (m_clockLabel)
        m_clockLabel->setText(m_clockText);
}

void FatherTabWidget::slo_red()
{
    m_loadRed = true;
    update();
}

void FatherTabWidget::slo_normal()
{
    m_loadRed = false;
    update();
}

void FatherTabWidget::slot_full(bool memory)
{
    if (!m_loadWarnEnabled || !m_loadPopup)
        return;
    // The popup is a window of its own: placed in screen coordinates under the title area's right end.
    m_loadPopup->move(mapToGlobal(QPoint(width() - m_loadPopup->width() - 10, tabBar()->height())));
    m_loadPopup->show();
    showTipMessage(memory ? QStringLiteral(TEXT_KEY("Main.Excessive memory usage!"))
                          : QStringLiteral(TEXT_KEY("Main.Excessive CPU usage!")),
                   true, 1);
}

// ---- Time sync ------------------------------------------------------------------------------

void FatherTabWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timeSyncTimer)
        CheckTimeSync(QDateTime::currentDateTime());
    else
        QTabWidget::timerEvent(event);
}

int FatherTabWidget::CheckTimeSync(const QDateTime& now)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (!FrameRules::TimeSyncDue(ctx->bIsCheck.load(), ctx->nCheckDate.load(), ctx->strCheckTime, now))
        return 0;
    int posted = 0;
    CDataManager* mgr = CDataManager::GetInstance();
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        const bool loggedIn = d->lLoginHandle != 0;
        d->Release();
        if (loggedIn) {
            PostDeviceNotify(MSG_SYNC_TIME, id);
            ++posted;
        }
        d = mgr->GetNextDevice(id);
    }
    return posted;
}

// ---- Exit -----------------------------------------------------------------------------------

void FatherTabWidget::closeEvent(QCloseEvent* event)
{
    QApplication::closeAllWindows();
    event->accept();
}

void FatherTabWidget::on_closeBtn_clicked(bool bExit, bool bShowTip)
{
    if (bShowTip && !m_hooks.confirmExit())
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    RunStateInfo state = ctx->GetRunState();
    state.bExitArg = bExit ? 1 : 0;
    ctx->SetRunState(state);
    StopLocalRecordings();
    state = ctx->GetRunState();
    if (state.nBackupState != 0) {
        state.bExiting = 1;
        ctx->SetRunState(state);
        // true: the controller resumes this exit once the helper ended (sig_ExitResume). false: no
        // helper was under control although a state was set; the exit ends here, and a second exit
        // goes straight on, as the state is 0 now.
        m_client.QuitProcess();
        emit sig_BackStatusChange();
        return;
    }
    QApplication::closeAllWindows();
    if (bExit)
        m_hooks.exitLoop(kExitCode);
}

namespace {
struct RecordStopJob {
    std::function<void(int)> wait;
    int passes = 0;
};

std::vector<FrameRules::RecordingChannel> RecordingChannels()
{
    std::vector<std::pair<std::string, uint8_t>> table;
    CDataManager* mgr = CDataManager::GetInstance();
    uint8_t flag = 0;
    std::string key;
    for (int r = mgr->GetFirstChannelRecording(&flag, &key); r == 0;) {
        table.emplace_back(key, flag);
        const std::string previous = key;
        r = mgr->GetNextChannelRecording(previous, &flag, &key);
    }
    return FrameRules::ChannelsRecording(table);
}

int RecordStopThreadProc(void* arg)
{
    auto* job = static_cast<RecordStopJob*>(arg);
    const FrameRules::RecordStopResult result = FrameRules::StopRecordings(
        RecordingChannels,
        [](const FrameRules::RecordingChannel& c) {
            Inner_Msg_t msg{};
            msg.id = MSG_RP_STOP_RECORD;
            msg.kind = MSG_KIND_REQUEST;
            msg.param[6] = c.devId;
            msg.param[0] = c.channel;
            PostLogicMsg(&msg);
        },
        job->wait);
    job->passes = result.passes;
    if (!result.stopped)
        qWarning("main window: recordings did not report their stop after %d passes; exiting without them",
                 result.passes);
    return 0;
}
} // namespace

int FatherTabWidget::StopLocalRecordings()
{
    RecordStopJob job;
    job.wait = m_hooks.recordStopWait;
    m_recordStopThread = new CMyThread;
    m_recordStopThread->SetCallback(&RecordStopThreadProc, &job);
    m_recordStopThread->start();
    m_recordStopThread->wait();
    delete m_recordStopThread;
    m_recordStopThread = nullptr;
    return job.passes;
}

// ---- Backup helper --------------------------------------------------------------------------

void FatherTabWidget::SendBackUpStart()
{
    const int state = CAppContext::GetInstance()->GetRunState().nBackupState;
    if (state != 0 && state != 2)
        m_client.SendStart();
    emit sig_BackStatusChange();
}

void FatherTabWidget::SendBackUpPause()
{
    if (CAppContext::GetInstance()->GetRunState().nBackupState == 2)
        m_client.SendPause();
    emit sig_BackStatusChange();
}

void FatherTabWidget::StartBackUpProcess(bool timeRecord)
{
    if (CAppContext::GetInstance()->GetRunState().nBackupState == 0)
        m_client.StartProcess(timeRecord);
    emit sig_BackStatusChange();
}

void FatherTabWidget::StopBackUpProcess()
{
    m_client.QuitProcess();
    CAppContext* ctx = CAppContext::GetInstance();
    RunStateInfo state = ctx->GetRunState();
    state.nBackupState = 0;
    ctx->SetRunState(state);
}

// ---- Services -------------------------------------------------------------------------------

void FatherTabWidget::showTipMessage(const QString& text, bool show, int type)
{
    if (show)
        emit sig_showTipMessage(text, type);
}

void FatherTabWidget::slot_showTipMessage(QString text, int type)
{
    auto* hint = new CHintDialog(this);
    hint->addHint(CInitLanguage::GetInstance()->Translate(text), type);
    hint->myShow();
}

void FatherTabWidget::InsertOperateInfo(const Inner_Msg_t& msg)
{
    CAppContext* ctx = CAppContext::GetInstance();
    EventEntry* entry = ctx->NewEventEntry();
    if (!entry)
        return;
    entry->nEventType = uint8_t(msg.param[1]);
    entry->bReleased = 0;
    entry->lDevID = int(msg.param[6]);
    entry->nChannel = uint8_t(msg.param[0]);
    entry->nTime = msg.param[7];
    const QString text = tr(FieldString(msg.text1).c_str());
    OPERATE_LOG_INFO info;
    info.pEvent = entry;
    const QByteArray utf8 = text.toUtf8();
    CopyUtf8Field(info.szDescription, sizeof info.szDescription, utf8.constData(), size_t(utf8.size()));
    if (msg.param[1] == 10)
        CDataManager::GetInstance()->GetLogStore().AddOperationLog(info);
    const int number = entry->nNumber;
    emit sig_InsertOperateInfo(number, text);
    // No page keeps an operation entry (the signal carries the text), so it goes back to the pool
    // at once instead of growing it by one entry per operation.
    ctx->ReleaseEventEntry(number);
}

void FatherTabWidget::InsertAlarmInfo(const Inner_Msg_t& msg)
{
    EventEntry* entry = CAppContext::GetInstance()->NewEventEntry();
    if (!entry)
        return;
    entry->nChannel = uint8_t(msg.param[0]);
    entry->nEventType = uint8_t(msg.param[1]);
    entry->bAlarm = 1;
    entry->bReleased = 0;
    entry->lDevID = int(msg.param[6]);
    entry->nTime = msg.param[7];
    CDataManager::GetInstance()->GetLogStore().AddAlarmLog(*entry);
    emit sig_InsertAlarmInfo(entry->nNumber);
}

void FatherTabWidget::RefreshEventDialog()
{
    if (m_badge)
        m_badge->setVisible(CAppContext::GetInstance()->bEventDialog.load());
}

void FatherTabWidget::RefreshAlarmCount()
{
    if (m_badge)
        m_badge->RefreshCount();
    update();
}

void FatherTabWidget::slot_ShowAlarmPaneron(bool) {}

void FatherTabWidget::slot_ShowEmap() {}

void FatherTabWidget::slot_CFGEnableRefresWnd(int, bool on)
{
    auto lock = CAppContext::LockWndStates();
    if (CPlayWndInfo* info = CAppContext::GetInstance()->GetSingleWndState(); info && info->pWnd)
        info->pWnd->setUpdatesEnabled(on);
}

void FatherTabWidget::slot_EmapEnableRefresWnd(int window, bool on)
{
    auto lock = CAppContext::LockWndStates();
    if (CPlayWndInfo* info = CAppContext::GetInstance()->GetEmapWndState(window); info && info->pWnd)
        info->pWnd->setUpdatesEnabled(on);
}

bool FatherTabWidget::HasPreviewRight(const QString& key) const
{
    const auto& rights = CAppContext::GetInstance()->mapChannelRight;
    if (rights.value(QStringLiteral("admin")) == QLatin1String("admin"))
        return true;
    const auto it = rights.find(key);
    return it != rights.end() && (it.value().toInt() & 1) != 0;
}

void FatherTabWidget::AnnounceAllDevices()
{
    CDataManager* mgr = CDataManager::GetInstance();
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        d->Release();
        PostDeviceNotify(MSG_DEVICE_ADDED, id);
        d = mgr->GetNextDevice(id);
    }
}

// ---- Receivers of the dispatcher --------------------------------------------------------------

void FatherTabWidget::RealPlayAck(const Inner_Msg_t&, const Inner_Msg_t&) {}

void FatherTabWidget::RealPlayNotify(const Inner_Msg_t& msg)
{
    Inner_Msg_t copy = msg;
    emit sig_OnLogicMsgNotify(copy);
}

void FatherTabWidget::ConfigureAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    CConfigureHandle::GetInstance()->OnLogicMsgAck(request, response);
}

void FatherTabWidget::AddAlarm(const Inner_Msg_t& msg)
{
    CAlarmHandle::GetInstance()->AddAlarm(msg);
}

void FatherTabWidget::SaveDevice(int devId)
{
    CDataManager::GetInstance()->SaveDevice(devId);
}

void FatherTabWidget::PtzAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    Inner_Msg_t answer = response;
    emit sig_ptzOnLogicMsgAck(request, answer);
}

void FatherTabWidget::ChangeDevInfoResult(int result, const LOGININFO& login, const VG_NET_CONFIGURE& net)
{
    emit sig_ChangeDevInfoResult(result, login, net);
}

void FatherTabWidget::ChangeOverNetDevInfoResult(int result, const LOGININFO& login,
                                                 const VG_CONFIG_NET_COMMON& net)
{
    emit sig_ChangeOverNetDevInfoResult(result, login, net);
}

void FatherTabWidget::SearchResult(int result, int family, int count)
{
    emit sig_searchResult(result, family, count);
}

void FatherTabWidget::ShowTip(const QString& text)
{
    showTipMessage(text, true, 1);
}

void FatherTabWidget::SetLiveWndMessage(int window, const QString& text)
{
    emit sig_SetWndMessage(window, 0, text);
}

void FatherTabWidget::UpdateDevice(long devId)
{
    emit sig_UpdateDevice(devId);
}

void FatherTabWidget::SetVoice(int volume)
{
    emit sig_setVoice(volume);
}

void FatherTabWidget::SetColor(int brightness, int contrast, int saturation, int hue)
{
    emit sig_setColor(brightness, contrast, saturation, hue);
}

// ---- Page tabs --------------------------------------------------------------------------------

QString FatherTabWidget::TabTitle(int index) const
{
    const QString data = tabBar()->tabData(index).toString();
    return data.isEmpty() ? tabText(index) : data;
}

int FatherTabWidget::TabTypeOf(int index) const
{
    return FrameRules::TabTypeOfTitle(TabTitle(index));
}

void FatherTabWidget::InsertPage(int position, QWidget* page, const QString& title)
{
    if (!page)
        return;
    const int index = insertTab(position, page, title);
    tabBar()->setTabData(index, title);
}

void FatherTabWidget::RemoveTabAt(int index)
{
    QWidget* page = widget(index);
    removeTab(index);
    // Registry pages live on; a home tab's page belongs to its tab alone.
    if (page && page->objectName() == QLatin1String(kHomePageName))
        page->deleteLater();
}

void FatherTabWidget::AddHomeTab()
{
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->nTabCount += 1;
    // The launcher comes with the page tabs; until then a home page names what it will hold.
    QWidget* home = CGuiCenter::MakePlaceholder(0);
    home->setObjectName(QLatin1String(kHomePageName));
    InsertPage(0, home, FrameRules::TabTitle(0));
    setCurrentIndex(0);
}

int FatherTabWidget::OpenTabByType(int type)
{
    if (type == kDeviceCfgType)
        return 0;
    CAppContext* ctx = CAppContext::GetInstance();
    const int n = count();
    if (type == 0) {
        AddHomeTab();
    } else if (type == kLiveViewType) {
        RecountLivePages();
        const int page = ctx->GetFreeLivePage();
        if (page >= 0) {
            ctx->bLivePageUsed[page] = true;
            InsertPage(n, CGuiCenter::GetInstance()->GetLiveViewWidget(page),
                       FrameRules::TabTitle(kLiveViewType, page + 1));
            ctx->nTabCount += 1;
        }
    } else if (CGuiCenter::IsPageType(type)) {
        InsertPage(n, CGuiCenter::GetInstance()->GetPage(type), FrameRules::TabTitle(type));
        ctx->nTabCount += 1;
    }
    return 1;
}

bool FatherTabWidget::ActivateTabTitled(const QString& title)
{
    for (int i = 0; i < count(); ++i) {
        if (TabTitle(i) == title) {
            setCurrentIndex(i);
            setWindowState(Qt::WindowActive);
            activateWindow();
            return true;
        }
    }
    return false;
}

void FatherTabWidget::slo_tabown(QString title)
{
    if (m_pageAlreadyOpen)
        return;
    if (ActivateTabTitled(title))
        m_pageAlreadyOpen = true;
}

bool FatherTabWidget::RecountLivePages()
{
    CAppContext* ctx = CAppContext::GetInstance();
    bool all = true;
    for (int n = 1; n <= CAppContext::kLivePages; ++n) {
        const QString title = FrameRules::TabTitle(kLiveViewType, n);
        bool used = false;
        for (int i = 0; i < count() && !used; ++i)
            used = TabTitle(i) == title;
        ctx->bLivePageUsed[n - 1] = used;
        all = all && used;
    }
    return all;
}

void FatherTabWidget::slo_previewown(QString title)
{
    if (RecountLivePages() && ActivateTabTitled(title + QStringLiteral(" 1")))
        m_pageAlreadyOpen = true;
}

void FatherTabWidget::slot_TabOpen(int tabType, int type)
{
    m_pageAlreadyOpen = false;
    if (tabType == kLiveViewType)
        emit sig_previewown(Translate("Main.Live View"));
    else if (CGuiCenter::IsPageType(tabType))
        emit sig_tabown(FrameRules::TabTitle(tabType));
    else
        return;
    if (m_pageAlreadyOpen)
        return;
    const int i = qMax(currentIndex(), 0);
    if (tabType == kLiveViewType) {
        const int n = CAppContext::GetInstance()->GetFreeLivePage();
        if (n < 0)
            return;
        InsertPage(i, CGuiCenter::GetInstance()->GetLiveViewWidget(n),
                   FrameRules::TabTitle(kLiveViewType, n + 1));
    } else {
        InsertPage(i, CGuiCenter::GetInstance()->GetPage(tabType), FrameRules::TabTitle(tabType));
    }
    if (type == 0 && count() > i + 1)
        RemoveTabAt(i + 1);
    else
        CAppContext::GetInstance()->nTabCount += 1;
    setCurrentIndex(i);
}

void FatherTabWidget::RemoveSubTabSlot(int index)
{
    if (index < 0 || index >= count())
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    RemoveTabAt(index);
    ctx->nTabCount -= 1;
    if (count() == 0 && ctx->nTabCount.load() < kMaxOpenTabs)
        AddHomeTab();
}

// ---- Start page and persistence ---------------------------------------------------------------

void FatherTabWidget::RestoreStartPage()
{
    CAppContext* ctx = CAppContext::GetInstance();
    switch (ctx->nInitPage.load()) {
    case 0:
        AddHomeTab();
        break;
    case 1:
        AddHomeTab();
        slot_TabOpen(kLiveViewType, 0);
        break;
    default:
        RestoreLastPages();
        break;
    }
    if (ctx->bRecoverPreview.load())
        RestorePreview();
    AnnounceAllDevices();
}

void FatherTabWidget::RestoreLastPages()
{
    std::vector<PagePersistence::SavedPage> pages;
    if (PagePersistence::ReadLastPage(DataFile("LastPage.xml"), &pages) != 0) {
        AddHomeTab();
        return;
    }
    for (const PagePersistence::SavedPage& page : pages) {
        // The secondary windows come with the tab windows; their saved tabs open in the main window.
        const int current =
            PagePersistence::ReplayTabs(page, [this](int type) { return OpenTabByType(type) == 1; });
        if (page.no == PagePersistence::kMainWindow) {
            setCurrentIndex(current);
            if (count() == 0)
                AddHomeTab();
            move(page.x, page.y);
        }
    }
}

void FatherTabWidget::RestorePreview()
{
    CAppContext* ctx = CAppContext::GetInstance();
    CGuiCenter::GetInstance()->GetLiveViewWidget(0);
    PagePersistence::SavedPreview preview;
    if (PagePersistence::ReadPreview(DataFile("preview.xml"), &preview) != 0)
        return;
    if (preview.screenNumber >= 0)
        emit sig_changePageNo(preview.screenNumber / 10, preview.screenNumber % 10);
    const auto windows =
        PagePersistence::WindowsToRestore(preview, ctx->nLiveWndCount.load(), [this](int devId, int channel) {
            return HasPreviewRight(QStringLiteral("%1:%2").arg(devId).arg(channel));
        });
    CDataManager* mgr = CDataManager::GetInstance();
    int restored = 0;
    for (const PagePersistence::SavedWindow& w : windows) {
        DeviceRef device(mgr->GetDevice(w.devId));
        if (!device)
            continue;
        auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* info = ctx->GetLiveWndState(0, w.wndNo);
        if (!info)
            continue;
        emit sig_SetWndMessage(w.wndNo, 0, Translate("Main.Connecting device now"));
        const QString title = mgr->GetChannelDisplayName(w.devId, w.channel);
        PostDeviceNotify(MSG_DEVICE_ADDED, w.devId);
        emit sig_SetWndTitle(w.wndNo, 0, title);
        info->lDevID = w.devId;
        info->nChannel = w.channel;
        info->nWndKind = WND_KIND_LIVE_USER;
        info->nStreamType = w.streamType;
        info->nState = 1;
        info->nPlayStatus = 1;
        info->bReopen = 1;
        info->bNeverFocus = w.neverFocus;
        ++restored;
    }
    if (restored > 0)
        emit sig_startReconnectTimer();
}

void FatherTabWidget::SavePreview()
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (ctx->nInitPage.load() == 2) {
        PagePersistence::SavedPage main;
        main.no = PagePersistence::kMainWindow;
        main.current = currentIndex();
        main.x = x();
        main.y = y();
        for (int i = 0; i < count(); ++i) {
            const int type = TabTypeOf(i);
            if (type >= 0)
                main.tabTypes.push_back(type);
        }
        if (!PagePersistence::WriteLastPage(DataFile("LastPage.xml"), {main}))
            qWarning("main window: LastPage.xml could not be written; the old file is kept");
    }
    const SystemLoad::Counters counters = m_loadPopup ? m_loadPopup->Counters() : SystemLoad::Counters();
    if (counters.memHigh != 0 || counters.cpuHigh != 0 || !ctx->bRecoverPreview.load())
        return;
    PagePersistence::SavedPreview preview;
    preview.screenNumber = -1; // the live page's split window keeps its own layout
    const RunStateInfo run = ctx->GetRunState();
    preview.tour = run.bTourRunning == 1 && run.nTourID != -1;
    if (preview.tour)
        preview.planId = QString::number(run.nTourID);
    {
        auto lock = CAppContext::LockWndStates();
        const int panes = qMin(ctx->nLiveWndCount.load(), CAppContext::kLiveWindows);
        for (int n = 0; n < panes; ++n) {
            const CPlayWndInfo* info = ctx->GetLiveWndState(0, n);
            if (!info || info->nWndKind != WND_KIND_LIVE_USER)
                continue;
            if (info->pLinked && info->strTitle.isEmpty())
                continue;
            PagePersistence::SavedWindow w;
            w.wndNo = n;
            w.streamType = info->nStreamType;
            w.devId = info->lDevID;
            w.channel = info->nChannel;
            w.playStatus = info->nPlayStatus;
            w.neverFocus = info->bNeverFocus;
            preview.windows.push_back(w);
        }
    }
    if (!PagePersistence::WritePreview(DataFile("preview.xml"), preview))
        qWarning("main window: preview.xml could not be written; the old file is kept");
}
