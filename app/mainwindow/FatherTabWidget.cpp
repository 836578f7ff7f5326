#include "FatherTabWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "CAlarmHandle.h"
#include "CAppContext.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CLogicMdl.h"
#include "CRecordIndex.h"
#include "LogicDispatcher.h"
#include "LogicMessages.h"
#include "SdkRegistry.h"

FatherTabWidget::FatherTabWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FatherTabWidget"));
    SdkRegistry::GetInstance()->LoadAll();
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->LoadImages();
    auto router = std::make_unique<CLogicMdl>();
    router->SetGuiCallback(&FatherTabWidget::OnLogicGuiMessage, this);
    ctx->SetLogicMdl(std::move(router));
    SetMainFrame(this);
    CRecordIndex::GetInstance(); // opens StoryageInfo.db

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("labTitle"));
    const QImage& banner = ctx->GetTabImage(4); // title.png
    if (!banner.isNull())
        title->setPixmap(QPixmap::fromImage(banner));
    auto* user = new QLabel(Translate("Main.Logged in as %1").arg(ctx->strUserName), this);
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("labPage"));
    m_page->setAlignment(Qt::AlignCenter);
    m_notices = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(user);
    layout->addWidget(m_page, 1);
    layout->addWidget(m_notices);

    qRegisterMetaType<Inner_Msg_t>("Inner_Msg_t");
    connect(
        this, &FatherTabWidget::sig_OnLogicMsgNotify, this,
        [this](Inner_Msg_t msg) { m_notices->setText(Translate("Main.Last notice: %1").arg(msg.id)); },
        Qt::QueuedConnection);

    m_dispatcher = new LogicDispatcher(this, this);
    m_dispatcher->Start();
}

FatherTabWidget::~FatherTabWidget()
{
    m_dispatcher->Stop();
    delete m_dispatcher;
    CAlarmHandle::DestroyInstance();
    CConfigureHandle::DestroyInstance();
    SetMainFrame(nullptr);
    CAppContext::GetInstance()->DeleteLogicMdl();
    CRecordIndex::DestroyInstance();
    // Last: stops the data.xml saver (writing pending changes) and the log purger.
    CDataManager::DestroyInstance();
}

void FatherTabWidget::RestoreStartPage()
{
    switch (CAppContext::GetInstance()->nInitPage.load()) {
    case 1:
        m_page->setText(Translate("NewTab.Live View"));
        break;
    case 2:
        m_page->setText(Translate("Main.The pages of the last session"));
        break;
    default:
        m_page->setText(Translate("NewTab.Home"));
        break;
    }
}

int FatherTabWidget::PostLogicMsg(Inner_Msg_t* msg)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (msg->kind == MSG_KIND_REQUEST)
        ctx->RegisterRequest(msg);
    return ctx->GetLogicMdl()->PostMsg(*msg);
}

void FatherTabWidget::SetChannelImage(int, int, int, int, int) {}

int FatherTabWidget::OnLogicGuiMessage(const Inner_Msg_Ex_t* env, void* self)
{
    if (self)
        CAppContext::GetInstance()->PostGuiMessage(env->msg);
    return 0;
}

void FatherTabWidget::RealPlayNotify(const Inner_Msg_t& msg)
{
    emit sig_OnLogicMsgNotify(msg);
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

void FatherTabWidget::ShowTip(const QString& text)
{
    m_notices->setText(text);
}
