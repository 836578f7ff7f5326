#include "FrameEmitters.h"

#include "CAlarmEventDialog.h"
#include "CAppContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"

namespace {
// Switches a video window's painting on or off while its pane exists.
void EnablePanePainting(CPlayWndInfo* info, bool enable)
{
    if (!info)
        return;
    auto lock = CAppContext::LockWndStates();
    if (info->pWnd)
        info->pWnd->setUpdatesEnabled(enable);
}
} // namespace

FrameEmitters::FrameEmitters(QObject* parent) : QObject(parent)
{
    // The pointer and enum arguments travel queued when an emitter runs on the pump thread.
    qRegisterMetaType<Inner_Msg_t>("Inner_Msg_t");
    qRegisterMetaType<CPlayWndInfo*>("CPlayWndInfo*");
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    // The notice is built where widgets may be: a call from the pump thread arrives queued.
    connect(this, &FrameEmitters::sig_showTipMessage, this, &FrameEmitters::slot_showTipMessage);
    connect(this, &FrameEmitters::sig_CFGEnableRefresWnd, this, &FrameEmitters::slot_CFGEnableRefresWnd);
    connect(this, &FrameEmitters::sig_EmapEnableRefresWnd, this, &FrameEmitters::slot_EmapEnableRefresWnd);
}

void FrameEmitters::SetNoticeParent(QWidget* parent)
{
    m_noticeParent = parent;
}

void FrameEmitters::SetAlarmBadge(CAlarmEventDialog* badge, QWidget* window)
{
    m_badge = badge;
    m_badgeWindow = window;
}

void FrameEmitters::RefreshEventDialog()
{
    if (m_badge)
        m_badge->setVisible(CAppContext::GetInstance()->bEventDialog);
}

void FrameEmitters::RefreshAlarmCount()
{
    if (m_badge)
        m_badge->RefreshCount();
    if (m_badgeWindow)
        m_badgeWindow->update();
}

void FrameEmitters::startReconnectTimer()
{
    emit sig_startReconnectTimer();
}

void FrameEmitters::SetWndMessage(int wnd, int wndType, const QString& text)
{
    emit sig_SetWndMessage(wnd, wndType, text);
}

void FrameEmitters::SetWndTitle(int wnd, int wndType, const QString& text)
{
    emit sig_SetWndTitle(wnd, wndType, text);
}

void FrameEmitters::OnLogicMsgNotify(Inner_Msg_t& msg)
{
    emit sig_OnLogicMsgNotify(msg);
}

void FrameEmitters::setActiceWnd(int wnd)
{
    emit sig_setActiceWnd(wnd);
}

void FrameEmitters::SetFunctionParam(int wnd, int value)
{
    emit sig_SetFunctionParam(wnd, value);
}

void FrameEmitters::resetWnd(int wnd, int wndType)
{
    if (wndType == kLiveWnd)
        emit sig_resetWnd(wnd);
    else if (wndType == kAlarmWnd)
        emit sig_resetAlarmWnd(wnd);
}

void FrameEmitters::freshRtMonitor(int wnd)
{
    emit sig_freshRtMonitor(wnd);
}

void FrameEmitters::RefreshWndBtnStatus(CPlayWndInfo* info)
{
    emit sig_RefreshWndBtnStatus(info);
}

void FrameEmitters::SetWndBtnState(int wnd, Btn_type_EX button, int state)
{
    emit sig_SetWndBtnState(wnd, button, state);
}

void FrameEmitters::EnableRefresWnd(int wnd, bool enable, int wndType)
{
    switch (wndType) {
    case kLiveWnd:
        emit sig_EnableRefresWnd(wnd, enable);
        break;
    case kPlaybackWnd:
        emit sig_PlaybackEnableRefresWnd(wnd, enable);
        break;
    case kConfigWnd:
        emit sig_CFGEnableRefresWnd(wnd, enable);
        break;
    case kEmapWnd:
        emit sig_EmapEnableRefresWnd(wnd, enable);
        break;
    default:
        break;
    }
}

void FrameEmitters::ChangeShowWnd(int count)
{
    emit sig_ChangeShowWnd(count);
}

void FrameEmitters::showAlarmVideoDlg()
{
    emit sig_showAlarmVideoDlg(true);
}

void FrameEmitters::ShowEmap()
{
    emit sig_ShowEmap();
}

void FrameEmitters::SetToolBtnEnable(bool a, bool b)
{
    emit sig_SetToolBtnEnable(a, b);
}

void FrameEmitters::updateCmbTourPlan()
{
    emit sig_updateCmbTourPlan();
}

void FrameEmitters::showTipMessage(const QString& text, bool show, int type)
{
    if (show)
        emit sig_showTipMessage(text, type);
}

void FrameEmitters::slot_showTipMessage(const QString& text, int type)
{
    auto* notice = new CHintDialog(m_noticeParent.data());
    notice->addHint(CInitLanguage::GetInstance()->Translate(text), type);
    notice->myShow();
}

void FrameEmitters::slot_CFGEnableRefresWnd(int, bool enable)
{
    EnablePanePainting(CAppContext::GetInstance()->GetSingleWndState(), enable);
}

void FrameEmitters::slot_EmapEnableRefresWnd(int wnd, bool enable)
{
    EnablePanePainting(CAppContext::GetInstance()->GetEmapWndState(wnd), enable);
}
