/*
 * Builds the library's configuration window and runs every exchange with the page through Get and
 * Set, which both go through Call. Call sets m_busy around each callback, so only one runs at a
 * time; it also disables the controls and logs each call with its result. A Refresh that arrives
 * while a call is busy sets m_refreshPending and runs from a zero timer once that call has
 * returned. The records live in the static s_login and s_net, so an answer the page writes after
 * the window has been deleted still lands in memory that stays valid.
 */
#include "SetwrightWindow.h"

#include "SetwrightRecords.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

namespace setwright {

namespace {
// Channels the preview list offers at most (a device reporting more is damaged).
constexpr int kMaxPreviewChannels = 256;
// The smallest preview area: a CIF picture.
constexpr int kPreviewMinWidth = 352;
constexpr int kPreviewMinHeight = 288;
} // namespace

// These are static members, shared by every window and outliving each one; they are the buffers
// Get and Set hand to the callbacks.
SETWRIGHT_LOGIN_RECORD SetwrightWindow::s_login{};
SETWRIGHT_NET_SETTINGS SetwrightWindow::s_net{};

// The window starts hidden with its controls disabled: m_get and m_set are null until
// SetCallbacks, and nothing has been read yet.
SetwrightWindow::SetwrightWindow(QWidget* page, Translator translate, Logger log)
    : QWidget(page), m_tr(std::move(translate)), m_log(std::move(log))
{
    setObjectName(QStringLiteral("SetwrightWindow"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    Build();
    hide();
    UpdateControls();
}

SetwrightWindow::~SetwrightWindow() = default;

void SetwrightWindow::Build()
{
    auto* title = new QLabel(m_tr("RemoteCfg.Remote Configuration"), this);
    title->setObjectName(QStringLiteral("labTitle"));
    m_labDevice = new QLabel(this);
    m_labDevice->setObjectName(QStringLiteral("labDevice"));
    m_labDevice->setWordWrap(true);

    // Network settings.
    auto* net = new QFrame(this);
    net->setObjectName(QStringLiteral("frameNetwork"));
    auto* netTitle = new QLabel(m_tr("RemoteCfg.Network"), net);
    netTitle->setObjectName(QStringLiteral("labSection"));
    auto makeEdit = [net](const char* name) {
        auto* edit = new QLineEdit(net);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(15);
        edit->setMinimumWidth(150);
        return edit;
    };
    m_editIp = makeEdit("editIp");
    m_editMask = makeEdit("editMask");
    m_editGateway = makeEdit("editGateway");
    m_editPort = makeEdit("editPort");
    m_editPort->setMaxLength(5);
    m_labMac = new QLabel(net);
    m_labMac->setObjectName(QStringLiteral("labMac"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // The order of these rows sets the grid rows: each label goes in column 0 and its field in
    // column 1.
    const std::pair<const char*, QWidget*> rows[] = {
        {"RemoteCfg.IP address", m_editIp},   {"RemoteCfg.Subnet mask", m_editMask},
        {"RemoteCfg.Gateway", m_editGateway}, {"RemoteCfg.Port", m_editPort},
        {"RemoteCfg.MAC address", m_labMac},
    };
    int row = 0;
    for (const auto& [key, field] : rows) {
        grid->addWidget(new QLabel(m_tr(key), net), row, 0);
        grid->addWidget(field, row++, 1);
    }
    m_btnRead = new QPushButton(m_tr("RemoteCfg.Read"), net);
    m_btnRead->setObjectName(QStringLiteral("btnRead"));
    m_btnSave = new QPushButton(m_tr("RemoteCfg.Save"), net);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    for (QPushButton* b : {m_btnRead, m_btnSave})
        b->setMinimumSize(80, 26);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnRead);
    buttons->addWidget(m_btnSave);
    m_labStatus = new QLabel(net);
    m_labStatus->setObjectName(QStringLiteral("labStatus"));
    m_labStatus->setWordWrap(true);
    auto* netLayout = new QVBoxLayout(net);
    netLayout->setContentsMargins(12, 10, 12, 12);
    netLayout->setSpacing(10);
    netLayout->addWidget(netTitle);
    netLayout->addLayout(grid);
    netLayout->addLayout(buttons);
    netLayout->addWidget(m_labStatus);
    netLayout->addStretch();

    // Preview.
    auto* view = new QFrame(this);
    view->setObjectName(QStringLiteral("framePreview"));
    auto* viewTitle = new QLabel(m_tr("RemoteCfg.Preview"), view);
    viewTitle->setObjectName(QStringLiteral("labSection"));
    m_cmbChannel = new QComboBox(view);
    m_cmbChannel->setObjectName(QStringLiteral("cmbChannel"));
    m_cmbChannel->setMinimumWidth(120);
    m_btnPreview = new QPushButton(view);
    m_btnPreview->setObjectName(QStringLiteral("btnPreview"));
    m_btnPreview->setMinimumSize(120, 26);
    m_preview = new QWidget(view);
    m_preview->setObjectName(QStringLiteral("widPreview"));
    // The styled-background attribute lets a stylesheet paint this plain widget; TogglePreview
    // hands it to the page as the area to play in.
    m_preview->setAttribute(Qt::WA_StyledBackground);
    m_preview->setMinimumSize(kPreviewMinWidth, kPreviewMinHeight);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* choose = new QHBoxLayout;
    choose->addWidget(new QLabel(m_tr("RemoteCfg.Channel"), view));
    choose->addWidget(m_cmbChannel);
    choose->addWidget(m_btnPreview);
    choose->addStretch();
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(12, 10, 12, 12);
    viewLayout->setSpacing(10);
    viewLayout->addWidget(viewTitle);
    viewLayout->addLayout(choose);
    viewLayout->addWidget(m_preview, 1);

    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    // With stretch 0 the network column keeps its natural width, and the preview column takes all
    // the extra width.
    body->addWidget(net, 0);
    body->addWidget(view, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_labDevice);
    layout->addLayout(body, 1);

    connect(m_btnRead, &QPushButton::clicked, this, &SetwrightWindow::ReadNetwork);
    connect(m_btnSave, &QPushButton::clicked, this, &SetwrightWindow::SaveNetwork);
    connect(m_btnPreview, &QPushButton::clicked, this, &SetwrightWindow::TogglePreview);
}

void SetwrightWindow::SetCallbacks(SetwrightGetCallback get, SetwrightSetCallback set, uintptr_t user)
{
    m_get = get;
    m_set = set;
    m_user = user;
    // This only re-evaluates which controls are enabled; the device is first read by Refresh.
    UpdateControls();
}

void SetwrightWindow::Refresh()
{
    // A Refresh that arrives during a callback's nested event loop is remembered here; Call
    // schedules it once that callback returns.
    if (m_busy) {
        m_refreshPending = true;
        return;
    }
    // The preview is stopped first because the channel list is rebuilt from the new login record.
    StopPreview();
    m_haveLogin = m_haveNet = false;
    // Both records are zeroed and m_haveNet is false, so ShowNetwork empties the fields before the
    // new read.
    std::memset(&s_login, 0, sizeof s_login);
    std::memset(&s_net, 0, sizeof s_net);
    ShowNetwork();
    // Get returns -1 without calling the page when no get callback is set, so the status then
    // shows "(-1)".
    const int r = Get(SETWRIGHT_CMD_LOGIN, 0, 0, &s_login, 0);
    m_haveLogin = r == 0;
    ShowLogin(m_haveLogin);
    if (!m_haveLogin) {
        SetStatus(m_tr("RemoteCfg.The device is not available (%1).").arg(r), true);
        UpdateControls();
        return;
    }
    // On success ReadNetwork fills the form and enables the controls.
    ReadNetwork();
}

void SetwrightWindow::RunPendingRefresh()
{
    // This is checked again because another call may have started between scheduling and running.
    if (!m_refreshPending || m_busy)
        return;
    m_refreshPending = false;
    Refresh();
}

void SetwrightWindow::ShowLogin(bool ok)
{
    m_cmbChannel->clear();
    if (!ok) {
        m_labDevice->clear();
        return;
    }
    const SETWRIGHT_LOGIN_RECORD& r = s_login;
    m_labDevice->setText(
        m_tr("RemoteCfg.%1: %2 channels (%3 video, %4 digital), %5 alarm inputs, %6 alarm outputs")
            .arg(m_tr(DeviceTypeKey(r.nDevType)))
            .arg(r.nTotalChannel)
            .arg(r.nVideoChannel)
            .arg(r.nDigitalChannel)
            .arg(r.nAlarmIn)
            .arg(r.nAlarmOut));
    // The count is clamped: nTotalChannel 300 gives 256 entries, and a negative count gives an
    // empty list, which disables the preview button.
    const int channels = qBound(0, r.nTotalChannel, kMaxPreviewChannels);
    for (int ch = 0; ch < channels; ++ch)
        m_cmbChannel->addItem(m_tr("RemoteCfg.Channel %1").arg(ch + 1), ch);
}

void SetwrightWindow::ShowNetwork()
{
    const NetForm form = FormOf(s_net);
    // The fields stay blank until a network read has succeeded, whatever s_net holds.
    const bool have = m_haveNet;
    m_editIp->setText(have ? form.ip : QString());
    m_editMask->setText(have ? form.mask : QString());
    m_editGateway->setText(have ? form.gateway : QString());
    m_editPort->setText(have ? form.port : QString());
    m_labMac->setText(have ? FieldText(s_net.szMac, sizeof s_net.szMac) : QString());
}

void SetwrightWindow::ReadNetwork()
{
    SetStatus(m_tr("RemoteCfg.Reading..."), false);
    // On failure m_haveNet keeps its previous value, so a failed read from the button leaves the
    // earlier values in the form.
    const int r = Get(SETWRIGHT_CMD_NETWORK, -1, 0, &s_net, 0);
    if (r != 0) {
        SetStatus(m_tr("RemoteCfg.Reading the settings failed (%1).").arg(r), true);
        UpdateControls();
        return;
    }
    m_haveNet = true;
    ShowNetwork();
    SetStatus(m_tr("RemoteCfg.Settings read."), false);
    UpdateControls();
}

void SetwrightWindow::SaveNetwork()
{
    NetForm form{m_editIp->text(), m_editMask->text(), m_editGateway->text(), m_editPort->text()};
    // A staged copy is used so a rejected form leaves s_net unchanged; the fields TakeForm does
    // not touch, such as the MAC, come from the last read.
    SETWRIGHT_NET_SETTINGS staged = s_net;
    if (const char* fault = TakeForm(form, &staged)) {
        SetStatus(m_tr(fault), true);
        return;
    }
    // The change is committed to the static record before Set, so the buffer handed to the page is
    // s_net itself.
    s_net = staged;
    SetStatus(m_tr("RemoteCfg.Saving..."), false);
    const int r = Set(SETWRIGHT_CMD_NETWORK, -1, &s_net, 1);
    if (r != 0)
        SetStatus(m_tr("RemoteCfg.Saving the settings failed (%1).").arg(r), true);
    else
        SetStatus(m_tr("RemoteCfg.Settings saved."), false);
}

void SetwrightWindow::TogglePreview()
{
    if (m_previewOn) {
        StopPreview();
        return;
    }
    // An empty channel list means there is nothing to start.
    if (m_cmbChannel->currentIndex() < 0)
        return;
    const int channel = m_cmbChannel->currentData().toInt();
    // The preview widget itself is the buffer; on failure the state stays off and the button still
    // offers Start.
    if (Set(SETWRIGHT_CMD_PREVIEW, channel, m_preview, 1) == 0) {
        m_previewOn = true;
        m_previewChannel = channel;
    }
    UpdateControls();
}

void SetwrightWindow::StopPreview()
{
    if (!m_previewOn)
        return;
    // The result is not checked: the preview counts as stopped whatever the page returns.
    Set(SETWRIGHT_CMD_PREVIEW, m_previewChannel, m_preview, 0);
    m_previewOn = false;
    UpdateControls();
}

void SetwrightWindow::SetStatus(const QString& text, bool error)
{
    m_labStatus->setText(text);
    // The "error" property lets the stylesheet choose the status colour; the unpolish and polish
    // steps are what make the style apply again after the property changes.
    m_labStatus->setProperty("error", error);
    m_labStatus->style()->unpolish(m_labStatus);
    m_labStatus->style()->polish(m_labStatus);
}

void SetwrightWindow::UpdateControls()
{
    // A control counts as idle only when both callbacks are set and no call is running.
    const bool idle = !m_busy && m_get && m_set;
    m_btnRead->setEnabled(idle && m_haveLogin);
    m_btnSave->setEnabled(idle && m_haveNet);
    for (QLineEdit* e : {m_editIp, m_editMask, m_editGateway, m_editPort})
        e->setEnabled(m_haveNet);
    m_cmbChannel->setEnabled(idle && m_haveLogin && !m_previewOn);
    // The button stays enabled while a preview runs, so the same button can stop it.
    m_btnPreview->setEnabled(idle && m_haveLogin && m_cmbChannel->count() > 0);
    m_btnPreview->setText(m_previewOn ? m_tr("RemoteCfg.Stop preview") : m_tr("RemoteCfg.Start preview"));
}

int SetwrightWindow::Get(int command, int channel, int value, void* buffer, int selector)
{
    // The log line lists command, channel, value and selector; the network read logs as "get 41 -1
    // 0 0".
    return Call(QStringLiteral("get %1 %2 %3 %4").arg(command).arg(channel).arg(value).arg(selector),
                m_get != nullptr, [&] { return m_get(command, channel, value, buffer, m_user, selector); });
}

int SetwrightWindow::Set(int command, int channel, void* buffer, int selector)
{
    return Call(QStringLiteral("set %1 %2 %3").arg(command).arg(channel).arg(selector), m_set != nullptr,
                [&] { return m_set(command, channel, buffer, m_user, selector); });
}

int SetwrightWindow::Call(const QString& call, bool available, const std::function<int()>& callback)
{
    // A refused call never reaches the page and returns -1, which callers show as a failure code.
    if (!available || m_busy) {
        m_log(call + QStringLiteral(" refused"));
        return -1;
    }
    m_busy = true;
    UpdateControls();
    // The callback may run a nested event loop, in which the window can be deleted (Setwright_UnInit).
    const QPointer<SetwrightWindow> self(this);
    const int r = callback();
    m_log(call + QStringLiteral(" = %1").arg(r));
    // When the window was deleted during the callback, the function returns without touching any
    // member.
    if (!self)
        return r;
    m_busy = false;
    UpdateControls();
    // The zero timer runs the pending Refresh after the current call chain has unwound, not nested
    // inside the caller that is still handling this result.
    if (m_refreshPending)
        QTimer::singleShot(0, this, &SetwrightWindow::RunPendingRefresh);
    return r;
}

} // namespace setwright
