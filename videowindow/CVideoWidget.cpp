/*
 * Wraps one video surface (QSubWidget) as a numbered pane of a CPaneron. It relays the surface's
 * mouse, PTZ and drag signals to the CPaneron tagged with this pane's number, and keeps the pane's
 * button toggles and title text. The floating title bar is shared: enter, resize and the first
 * picture ask for it for this number, while leave and reset hide it only when the pointer has
 * really left or this pane owns it. CPlaybackWidget adds a speed text and a config click;
 * CTourWidget turns the bar off.
 */
#include "CVideoWidget.h"

#include "CPaneron.h"
#include "LibrarySettings.h"
#include "QMyLabel.h"
#include "QSubWidget.h"
#include "TextKey.h"

#include <QCursor>
#include <QVBoxLayout>

CVideoWidget::CVideoWidget(CPaneron* parent, int number) : QFrame(parent), m_paneron(parent), m_number(number)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("CVideoWidget"));
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_surface = new QSubWidget(this, number);
    m_surface->setObjectName(QStringLiteral("SubWidget"));
    m_layout->addWidget(m_surface);

    // Surface signals that need the pane number pass through a slot here that adds m_number; those
    // connected straight to the parent below keep the surface's own arguments.
    connect(m_surface, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_surface, &QSubWidget::sig_sendPtzCommand, this, &CVideoWidget::slot_sendPtzCommand);
    connect(m_surface, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(m_surface, &QSubWidget::DoubleClickVideoWidget, this, &CVideoWidget::slot_dbVideoWidget);
    connect(m_surface, &QSubWidget::sig_DragEvent, this, &CVideoWidget::sig_DragEvent);
    connect(m_surface, &QSubWidget::sig_RectanglePoint, parent, &CPaneron::sig_RectanglePoint);
    connect(m_surface, &QSubWidget::sig_selectRegion, parent, &CPaneron::sig_SelectRegion);
    connect(m_surface, &QSubWidget::sig_sendMouseMsg, parent, &CPaneron::sig_sendMouseMsg);
    connect(this, &CVideoWidget::sig_activWnd, parent, &CPaneron::slot_setActiveWnd);
    connect(this, &CVideoWidget::sig_OnBtnClick, parent,
            qOverload<int, Btn_type_EX>(&CPaneron::slot_OnWndBtnClicked));
    connect(this, &CVideoWidget::sig_dbWndclick, parent, &CPaneron::slot_dbWndClick);
    // Setters emit these signals instead of acting directly; with the default automatic
    // connection, an emit from another thread runs the slot in this widget's thread.
    connect(this, &CVideoWidget::sig_setBtnCheck, this, &CVideoWidget::slot_setBtnCheck);
    connect(this, &CVideoWidget::sig_resetWnd, this, &CVideoWidget::slot_resetWnd);
    connect(this, &CVideoWidget::sig_wndMesInfo, this, &CVideoWidget::slot_wndMesInfo);
    connect(this, &CVideoWidget::sig_sendPtzCommand, parent, &CPaneron::sig_SendPtzCommand);
    connect(this, &CVideoWidget::sig_OnMouseRightBtnClick, parent, &CPaneron::slot_OnRightMouseClick);
    connect(this, &CVideoWidget::sig_RectanglePoint, parent, &CPaneron::sig_RectanglePoint);
    connect(this, &CVideoWidget::sig_DragEvent, parent, &CPaneron::sig_DragEvent);
    connect(GetSurfaceLabel(), &QMyLabel::sig_sendClose, this, &CVideoWidget::slot_SendClose);
    // A pointer that rests on the pane when its first picture comes brings no enter: the bar shows then.
    connect(GetSurfaceLabel(), &QMyLabel::sig_firstPicture, this, &CVideoWidget::ShowTitleIfPointed,
            Qt::QueuedConnection);
    connect(this, &CVideoWidget::sig_hideTit, this, &CVideoWidget::slot_hideTit);
}

void CVideoWidget::SetActive(bool on)
{
    m_active = on;
    m_surface->SetActive(on);
    m_surface->update();
}

void CVideoWidget::SetBtnCheck(Btn_type_EX button, bool checked)
{
    emit sig_setBtnCheck(button, checked);
}

void CVideoWidget::ToggleBtn(Btn_type_EX button)
{
    // Only record, audio and zoom have a flag; any other button returns without effect.
    bool* toggle = button == BTN_LOCAL_RECORD ? &m_record
                   : button == BTN_AUDIO      ? &m_audio
                   : button == BTN_ZOOM       ? &m_zoom
                                              : nullptr;
    if (!toggle)
        return;
    *toggle = !*toggle;
    m_paneron->setChecked(button, *toggle, m_number);
}

bool CVideoWidget::btncheck(Btn_type_EX button) const
{
    // Any other button reads as false.
    return button == BTN_LOCAL_RECORD ? m_record
           : button == BTN_AUDIO      ? m_audio
                                      : button == BTN_ZOOM && m_zoom;
}

void CVideoWidget::EmitResetWnd()
{
    emit sig_resetWnd();
}

void CVideoWidget::EmitWndMesInfo(WndMessage_type type, int param, const QString& text)
{
    emit sig_wndMesInfo(type, param, text);
}

void CVideoWidget::SetFunction(int mode)
{
    m_surface->SetFunction(mode);
}

int CVideoWidget::Function() const
{
    // PTZ is tested first, so 1 wins if both modes report true; 0 means neither.
    return m_surface->IsPtzMode() ? 1 : m_surface->IsSelectMode() ? 2 : 0;
}

void CVideoWidget::SetMouseMsg(bool on)
{
    m_surface->SetMouseMsg(on);
    m_paneron->setTitleMousMsg(on, m_number);
}

bool CVideoWidget::IsMouseMsg() const
{
    return m_surface->IsMouseMsg();
}

void CVideoWidget::SetScaseType(WndScase mode)
{
    m_surface->SetScaseType(mode);
}

WndScase CVideoWidget::GetScaseType() const
{
    return m_surface->GetScaseType();
}

void CVideoWidget::GetVideoSize(int& width, int& height) const
{
    m_surface->GetVideoSize(width, height);
}

void CVideoWidget::SetVideoSize(int width, int height)
{
    m_surface->SetVideoSize(width, height);
}

bool CVideoWidget::surfaceUpdatesEnabled() const
{
    return m_surface->updatesEnabled();
}

void CVideoWidget::setSurfaceUpdatesEnabled(bool on)
{
    m_surface->setUpdatesEnabled(on);
}

void CVideoWidget::SetOverlayText(const QString& text)
{
    m_surface->SetOverlayText(text);
}

void CVideoWidget::setTour(int count)
{
    // Example: count 3 gives "3 " followed by the plural text; only 1 takes the singular key, and
    // 0 takes the plural.
    SetOverlayText(QString::number(count) + QLatin1Char(' ') +
                   (count == 1 ? LangText(TEXT_KEY("channel")) : LangText(TEXT_KEY("channels"))));
}

void CVideoWidget::SetCursorType(int code)
{
    m_surface->SetCursorType(code);
}

QMyLabel* CVideoWidget::GetSurfaceLabel() const
{
    return m_surface->GetLabel();
}

bool CVideoWidget::CursorInside() const
{
    // Both sides are in the parent's coordinates, because geometry() is relative to the parent; a
    // pane without a parent counts as not pointed at.
    return parentWidget() && geometry().contains(parentWidget()->mapFromGlobal(QCursor::pos()));
}

void CVideoWidget::HideTitleIfLeft()
{
    // A leave also comes when the pointer moves onto the title bar over the pane's top; the
    // geometry test keeps the bar then.
    if (!CursorInside())
        emit sig_hideTit();
}

bool CVideoWidget::TitleWanted() const
{
    // Tour panes never get the bar. Alarm panes and panes with surface updates off get it at once;
    // other panes wait until the label holds a frame, so an empty pane shows no bar.
    if (!m_titleAllowed)
        return false;
    if (m_kind == WND_TYPE_ALARM || !m_surface->updatesEnabled())
        return true;
    return !GetSurfaceLabel()->Frame().isNull();
}

void CVideoWidget::slot_wndBtnClick(Btn_type_EX btnType)
{
    // Remote control only switches this pane's mouse messages off and is not forwarded.
    if (btnType == BTN_REMOTE_CONTROL) {
        btnRemoteControlClick();
        return;
    }
    ToggleBtn(btnType);
    // Close also switches mouse messages off before the click is forwarded; ToggleBtn ignores it.
    if (btnType == BTN_CLOSE)
        btnRemoteControlClick();
    emit sig_OnBtnClick(m_number, btnType);
}

void CVideoWidget::slot_onMousePress(QSubWidget* surface)
{
    // Uses the surface's own number when one is given, else this pane's.
    emit sig_activWnd(surface ? surface->GetNumber() : m_number);
}

void CVideoWidget::slot_OnMouseRightClick()
{
    emit sig_activWnd(m_number);
    emit sig_OnMouseRightBtnClick(m_number);
}

void CVideoWidget::slot_dbVideoWidget(int, int nParam)
{
    emit sig_dbWndclick(m_number, nParam);
}

void CVideoWidget::slot_sendPtzCommand(int nCommand, int nType)
{
    emit sig_sendPtzCommand(m_number, nCommand, nType);
}

void CVideoWidget::slot_RectanglePoint(QPoint start, QPoint cur)
{
    emit sig_RectanglePoint(m_number, start, cur);
}

void CVideoWidget::slot_SendClose()
{
    emit sig_OnBtnClick(m_number, BTN_STOP);
}

void CVideoWidget::btnRemoteControlClick()
{
    m_paneron->setMousMsg(m_number, false);
}

void CVideoWidget::slot_hideTit()
{
    // Only the current owner hides the bar, so a late leave from one pane does not take the bar
    // from a pane the pointer has since entered.
    if (m_paneron->TitleOwner() == m_number)
        m_paneron->hideTitle(m_number);
}

void CVideoWidget::slot_onStopClick()
{
    emit sig_activWnd(m_number);
    emit sig_OnBtnClick(m_number, BTN_STOP);
}

void CVideoWidget::slot_setBtnCheck(Btn_type_EX btnType, bool bCheck)
{
    if (btnType == BTN_LOCAL_RECORD)
        m_record = bCheck;
    else if (btnType == BTN_AUDIO)
        m_audio = bCheck;
    else if (btnType == BTN_ZOOM)
        m_zoom = bCheck;
    m_paneron->setChecked(btnType, bCheck, m_number);
}

void CVideoWidget::slot_resetWnd()
{
    // Updates are turned on again before the reset; all texts, the speed included, go back to
    // empty, and the three toggles go back to off.
    m_surface->setUpdatesEnabled(true);
    m_surface->Reset();
    m_title.clear();
    m_subtitle.clear();
    m_combined.clear();
    m_speed.clear();
    m_record = m_audio = m_zoom = false;
    m_paneron->hideTitle(m_number);
}

void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int, QString text)
{
    switch (type) {
    case WND_MSG_TITLE:
        m_title = text;
        break;
    case WND_MSG_SUBTITLE:
        m_subtitle = text;
        break;
    case WND_MSG_MESSAGE:
        m_surface->SetOverlayText(text);
        return;
    default:
        return;
    }
    // Title and subtitle are joined without a separator: "Gate" and "-2" give "Gate-2". A message
    // only changes the overlay and leaves the title alone.
    m_combined = m_title + m_subtitle;
    m_paneron->setText(m_combined, m_number);
}

void CVideoWidget::enterEvent(QEnterEvent* event)
{
    // Skips the call when this pane already owns the bar.
    if (TitleWanted() && m_paneron->TitleOwner() != m_number)
        m_paneron->showTitle(m_number);
    QFrame::enterEvent(event);
}

void CVideoWidget::leaveEvent(QEvent* event)
{
    HideTitleIfLeft();
    QFrame::leaveEvent(event);
}

void CVideoWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Runs after the base, so a pane that grows under a resting pointer shows the bar even though
    // no enter comes.
    ShowTitleIfPointed();
}

void CVideoWidget::ShowTitleIfPointed()
{
    if (isVisible() && CursorInside() && TitleWanted())
        m_paneron->showTitle(m_number);
}

CPlaybackWidget::CPlaybackWidget(CPaneron* parent, int number) : CVideoWidget(parent, number)
{
    // Playback panes start at "1X" rather than an empty speed.
    m_speed = QStringLiteral("1X");
}

QString CPlaybackWidget::SpeedText(int speed)
{
    // 1024 is normal speed, and each doubling or halving is the next step: 2048 gives "2X" and 256
    // gives "1/4X". 0 also reads as 1X, and any other value gives an empty text.
    switch (speed) {
    case 128:
        return tr("1/8X");
    case 256:
        return tr("1/4X");
    case 512:
        return tr("1/2X");
    case 0:
    case 1024:
        return tr("1X");
    case 2048:
        return tr("2X");
    case 4096:
        return tr("4X");
    case 8192:
        return tr("8X");
    default:
        return {};
    }
}

void CPlaybackWidget::slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2)
{
    // Speed is only stored, not added to the title; other types take the base path.
    if (type == WND_MSG_SPEED) {
        m_speed = SpeedText(nParam1);
        return;
    }
    CVideoWidget::slot_wndMesInfo(type, nParam1, strParam2);
}

void CPlaybackWidget::slot_configClicked()
{
    // sig_activWnd is emitted before the click, in the same order as slot_onStopClick.
    emit sig_activWnd(m_number);
    emit sig_OnBtnClick(m_number, BTN_PLAYBACK_CONFIG);
}

CTourWidget::CTourWidget(CPaneron* parent, int number) : CVideoWidget(parent, number)
{
    // With m_titleAllowed false, TitleWanted always returns false, so tour panes never show the
    // title bar.
    m_titleAllowed = false;
    m_surface->MarkTourLabel();
}
